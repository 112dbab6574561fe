#pragma once

#include "KIVLib/Modes/BINavigationCommand.h"

namespace VARO {

// Shows the next single part of the guide.
class NextPartBICommand : public BINavigationCommand
{
public:
    NextPartBICommand(BGMode* guideMode, bool enterSubsteps);

    void Do() override;
    void UpdateCommandEnable() override;
    void SetFlag(bool value) { flag = value; }

private:
    // Handed to the mode's part operation unchanged.
    bool flag;
};

} // namespace VARO
