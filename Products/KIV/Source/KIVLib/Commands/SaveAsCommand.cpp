#include "KIVLib/Commands/SaveAsCommand.h"

#include "KIVLib/Core/ApplicationServices.h"
#include "Platform/Qt/Application.h"

namespace VARO {

void SaveAsCommand::Do()
{
    // Refused before the save panel asks for a name.
    if (ApplicationServices* application = ApplicationServices::Get();
        application && application->RefuseWhileModelLoads(application->GetBuildingView()))
        return;
    if (Application* application = Application::Get())
        static_cast<void>(application->SaveDocumentAs());
}

} // namespace VARO
