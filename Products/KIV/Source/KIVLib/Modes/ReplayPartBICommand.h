#pragma once

#include "KIVLib/Modes/BINavigationCommand.h"

namespace VARO {

// Shows the last part fly in again, never stepping into substeps.
class ReplayPartBICommand : public BINavigationCommand
{
public:
    explicit ReplayPartBICommand(BGMode* guideMode);

    void Do() override;
    void UpdateCommandEnable() override;
};

} // namespace VARO
