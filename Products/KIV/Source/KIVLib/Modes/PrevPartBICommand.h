#pragma once

#include "KIVLib/Modes/BINavigationCommand.h"

namespace VARO {

// Takes back the last single part of the guide.
class PrevPartBICommand : public BINavigationCommand
{
public:
    PrevPartBICommand(BGMode* guideMode, bool enterSubsteps);

    void Do() override;
    void UpdateCommandEnable() override;
    void SetFlag(bool value) { flag = value; }

private:
    // Handed to the mode's part operation unchanged.
    bool flag;
};

} // namespace VARO
