/*
 * Gives the guide's navigation commands a common enable rule, based on where the mode's
 * application stands in the guide.
 */
#include "KIVLib/Modes/BINavigationCommand.h"

#include "KIVLib/BuildingInstructions/BGApplication.h"
#include "KIVLib/Modes/BGMode.h"

namespace VARO {

BINavigationCommand::BINavigationCommand(BGMode* guideMode) : Command(false, false), mode(guideMode)
{
}

void BINavigationCommand::EnableUnlessAt(bool atEnd)
{
    SetEnable(!atEnd && !mode->IsPreviewShown());
}

bool BINavigationCommand::IsAtStart()
{
    BGApplication* application = mode->GetApplication();
    // Without an application the guide counts as being at both ends, which keeps a command
    // disabled whichever end it tests.
    return !application || application->IsAtStart();
}

bool BINavigationCommand::IsAtEnd()
{
    BGApplication* application = mode->GetApplication();
    return !application || application->IsAtEnd();
}

} // namespace VARO
