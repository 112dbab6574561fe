/*
 * Forwards to the guide mode's PreviousPart with the stored flag and bases its enabled state on
 * the guide's start.
 */
#include "KIVLib/Modes/PrevPartBICommand.h"

#include "KIVLib/Modes/BGMode.h"

namespace VARO {

PrevPartBICommand::PrevPartBICommand(BGMode* guideMode, bool enterSubsteps)
    : BINavigationCommand(guideMode), flag(enterSubsteps)
{
}

void PrevPartBICommand::Do()
{
    mode->PreviousPart(flag);
}

void PrevPartBICommand::UpdateCommandEnable()
{
    EnableUnlessAt(IsAtStart());
}

} // namespace VARO
