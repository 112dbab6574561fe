#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BuildingGuideGenerator;

// Hears a building-guide generation end.
class BuildingGuideGeneratorObserver : public Observer<BuildingGuideGenerator, BuildingGuideGeneratorObserver>
{
public:
    // success: the generation ran to its end; false also after a cancel.
    virtual void OnGenerationFinished(bool success) = 0;
};

} // namespace VARO
