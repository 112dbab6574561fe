#include "KIVLib/Modes/NextStepBICommand.h"

#include "KIVLib/Modes/BGMode.h"

namespace VARO {

NextStepBICommand::NextStepBICommand(BGMode* guideMode) : BINavigationCommand(guideMode)
{
}

void NextStepBICommand::Do()
{
    BasicArray<BIBrick*> shown;
    mode->NextStep(true, true, shown, false);
}

void NextStepBICommand::UpdateCommandEnable()
{
    EnableUnlessAt(IsAtEnd());
}

} // namespace VARO
