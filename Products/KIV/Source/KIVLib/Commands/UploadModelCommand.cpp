/*
 * Saves the model, then starts the base command's check for newer content, and opens the upload
 * dialog when the base finds nothing newer waiting. The web service decides two things here:
 * without an address the command is disabled, and its wish for a building guide changes how the
 * save before the upload runs.
 */
#include "KIVLib/Commands/UploadModelCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "Platform/Qt/Application.h"

namespace VARO {

namespace {

// Saving for an upload, for the length of one command run.
class SaveForUploadScope
{
public:
    SaveForUploadScope(ApplicationServices& services, bool generate) : application(services)
    {
        application.SetGenerateBIOnSave(generate);
        application.SetForceSave(generate);
    }
    // Sets both flags false, whatever they were before, so later ordinary saves are not forced.
    ~SaveForUploadScope()
    {
        application.SetGenerateBIOnSave(false);
        application.SetForceSave(false);
    }
    SaveForUploadScope(const SaveForUploadScope&) = delete;
    SaveForUploadScope& operator=(const SaveForUploadScope&) = delete;

private:
    ApplicationServices& application;
};

} // namespace

UploadModelCommand::UploadModelCommand(BrickConnectSceneControl* view, Command* companionCommand)
    : UploadToSempraCommand(view, companionCommand)
{
}

void UploadModelCommand::UpdateCommandEnable()
{
    UploadServices* services = UploadServices::Get();
    if (!services || !services->HasUploadAddress())
    {
        // Returns here because the base check knows nothing of the address and could enable the
        // command again.
        SetEnable(false);
        return;
    }
    UploadToSempraCommand::UpdateCommandEnable();
}

void UploadModelCommand::Do()
{
    ApplicationServices* services = ApplicationServices::Get();
    Application* application = Application::Get();
    UploadServices* upload = UploadServices::Get();
    BrickConnectSceneControl* view = GetView();
    if (!services || !application || !upload || !view)
        return;
    // Held across the save question, during which the last outside reference could go.
    const RefPointer<UploadModelCommand> keepAlive(this);
    bool saved = false;
    {
        const SaveForUploadScope scope(*services, upload->GetGenerateGuideBeforeUpload());
        // Declining to save, or a save that did not happen, ends the upload without a word.
        saved = application->AskSaveChanges() && !view->IsModified();
    }
    if (saved)
        BeginUpload();
}

void UploadModelCommand::ShowUploadDialog()
{
    if (UploadServices* services = UploadServices::Get())
        services->ShowUploadDialog(GetView());
}

} // namespace VARO
