/*
 * Forwards the command to the edit mode's start help, doing nothing without an edit mode.
 */
#include "KIVLib/Modes/ShowStartHelpCommand.h"

#include "KIVLib/Modes/EditMode.h"

namespace VARO {

ShowStartHelpCommand::ShowStartHelpCommand(EditMode* mode) : Command(true, false), editMode(mode) {}

void ShowStartHelpCommand::Do()
{
    if (editMode)
        editMode->ShowStartHelp();
}

} // namespace VARO
