/*
 * Stores the abort choice in the start mode and only then quits, so the choice is in place when
 * the loop ends.
 */
#include "KIVLib/Modes/TerminateCommand.h"

#include "KIVLib/Modes/StartMode.h"
#include "Platform/Qt/Application.h"

namespace VARO {

TerminateCommand::TerminateCommand(StartMode* startMode, bool abortStart)
    : Command(true, false), target(startMode), abort(abortStart)
{
}

void TerminateCommand::Do()
{
    target->SetAborted(abort);
    if (Application* application = Application::Get())
        application->Quit(1);
}

} // namespace VARO
