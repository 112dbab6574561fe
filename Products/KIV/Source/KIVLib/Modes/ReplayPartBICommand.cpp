/*
 * Replays a part by taking it back and showing it again.
 */
#include "KIVLib/Modes/ReplayPartBICommand.h"

#include "KIVLib/Modes/BGMode.h"

namespace VARO {

ReplayPartBICommand::ReplayPartBICommand(BGMode* guideMode) : BINavigationCommand(guideMode)
{
}

void ReplayPartBICommand::Do()
{
    mode->PreviousPart(false);
    mode->NextPart(false);
}

void ReplayPartBICommand::UpdateCommandEnable()
{
    // At the start there is no part to take back.
    EnableUnlessAt(IsAtStart());
}

} // namespace VARO
