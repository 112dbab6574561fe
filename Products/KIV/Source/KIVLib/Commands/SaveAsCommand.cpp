#include "KIVLib/Commands/SaveAsCommand.h"

#include "KIVLib/Application/KIVApplication.h"
#include "Platform/Qt/Application.h"

namespace VARO {

void SaveAsCommand::Do()
{
    // Refused before the save panel asks for a name.
    if (KIVApplication* application = KIVApplication::Get();
        application && application->RefuseWhileModelLoads(application->GetBuildingView()))
        return;
    if (Application* application = Application::Get())
        static_cast<void>(application->SaveDocumentAs());
}

} // namespace VARO
