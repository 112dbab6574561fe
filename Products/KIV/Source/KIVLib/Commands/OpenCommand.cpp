/*
 * Asks the application, if there is one, for a document and discards the result.
 */
#include "KIVLib/Commands/OpenCommand.h"

#include "Platform/Qt/Application.h"

namespace VARO {

void OpenCommand::Do()
{
    if (Application* application = Application::Get())
        static_cast<void>(application->OpenDocument());
}

} // namespace VARO
