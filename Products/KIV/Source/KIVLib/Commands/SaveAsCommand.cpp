#include "KIVLib/Commands/SaveAsCommand.h"

#include "Platform/Qt/Application.h"

namespace VARO {

void SaveAsCommand::Do()
{
    if (Application* application = Application::Get())
        static_cast<void>(application->SaveDocumentAs());
}

} // namespace VARO
