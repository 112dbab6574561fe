#pragma once

#include "KIVLib/Modes/BINavigationCommand.h"

namespace VARO {

// Takes back the last step of the guide.
class PrevStepBICommand : public BINavigationCommand
{
public:
    explicit PrevStepBICommand(BGMode* guideMode);

    void Do() override;
    void UpdateCommandEnable() override;
};

} // namespace VARO
