#pragma once

#include "Base/Command.h"

namespace VARO {

class BGMode;

// A step through the guide a building-guide mode shows. Starts disabled until the mode
// first evaluates it; never runs on its own while the mode plays the preview.
class BINavigationCommand : public Command
{
public:
    explicit BINavigationCommand(BGMode* guideMode);

protected:
    // Enabled when the guide is not at the given end and no preview plays.
    void EnableUnlessAt(bool atEnd);
    bool IsAtStart();
    bool IsAtEnd();

    BGMode* mode;
};

} // namespace VARO
