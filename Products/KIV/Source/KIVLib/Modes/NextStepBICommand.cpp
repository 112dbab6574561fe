#include "KIVLib/Modes/NextStepBICommand.h"

#include "KIVLib/Modes/BGMode.h"

namespace VARO {

NextStepBICommand::NextStepBICommand(BGMode* guideMode) : BINavigationCommand(guideMode)
{
}

void NextStepBICommand::Do()
{
    BasicArray<BIBrick*> shown;
    // The step is seen through the camera chosen for it, framed on the model; without it
    // the view kept whatever the edit mode last showed.
    mode->NextStep(true, true, shown, true);
}

void NextStepBICommand::UpdateCommandEnable()
{
    EnableUnlessAt(IsAtEnd());
}

} // namespace VARO
