/*
 * Forwards to the guide mode's PreviousStep and bases its enabled state on the guide's start.
 */
#include "KIVLib/Modes/PrevStepBICommand.h"

#include "KIVLib/Modes/BGMode.h"

namespace VARO {

PrevStepBICommand::PrevStepBICommand(BGMode* guideMode) : BINavigationCommand(guideMode)
{
}

void PrevStepBICommand::Do()
{
    mode->PreviousStep(true, true);
}

void PrevStepBICommand::UpdateCommandEnable()
{
    EnableUnlessAt(IsAtStart());
}

} // namespace VARO
