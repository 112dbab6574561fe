/*
 * Ends the program through the application object, when there is one.
 */
#include "KIVLib/Application/ExitCommand.h"

#include "Platform/Qt/Application.h"

namespace VARO {

void ExitCommand::Do()
{
    if (Application* application = Application::Get())
        application->Terminate();
}

} // namespace VARO
