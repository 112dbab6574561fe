#pragma once

#include "KIVLib/Modes/BINavigationCommand.h"

namespace VARO {

// Shows the next step of the guide.
class NextStepBICommand : public BINavigationCommand
{
public:
    explicit NextStepBICommand(BGMode* guideMode);

    void Do() override;
    void UpdateCommandEnable() override;
};

} // namespace VARO
