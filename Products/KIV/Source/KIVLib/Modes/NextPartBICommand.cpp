/*
 * Forwards to the guide mode's NextPart with the stored flag and bases its enabled state on the
 * guide's end.
 */
#include "KIVLib/Modes/NextPartBICommand.h"

#include "KIVLib/Modes/BGMode.h"

namespace VARO {

NextPartBICommand::NextPartBICommand(BGMode* guideMode, bool enterSubsteps)
    : BINavigationCommand(guideMode), flag(enterSubsteps)
{
}

void NextPartBICommand::Do()
{
    mode->NextPart(flag);
}

void NextPartBICommand::UpdateCommandEnable()
{
    EnableUnlessAt(IsAtEnd());
}

} // namespace VARO
