#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BI;

// Hears when the model's building instruction is replaced or cleared.
class BuildingGuideObserver : public Observer<BI, BuildingGuideObserver>
{
public:
    // hasInstruction: the instruction now holds at least one event.
    virtual void OnBuildingGuideChanged(bool hasInstruction) = 0;
};

} // namespace VARO
