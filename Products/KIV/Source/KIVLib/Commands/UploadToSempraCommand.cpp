/*
 * Runs the part of an upload that follows the save: a check for newer content, a waiting dialog
 * meanwhile, then either a warning or the derived class's upload dialog. The pending flag joins
 * the two halves, since the check answers through a listener: BeginUpload raises it, and the
 * answer or a cancel lowers it. View, brand and online notices just recompute the enabled flag.
 */
#include "KIVLib/Commands/UploadToSempraCommand.h"

#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "Resources/LocalizedString.h"

namespace VARO {

namespace {

const char* WarningFor(int result)
{
    switch (result)
    {
    case 1:
        return "NEWAPPLICATION";
    case 2:
        return "NEWPALETTES";
    case 3:
        return "NEWBRICKS";
    // Covers 4, the failed check, and any unknown result; 0 does not get here, as the caller sorts
    // it out first.
    default:
        return "NEWCONTENTCHECKERROR";
    }
}

} // namespace

UploadToSempraCommand::UploadToSempraCommand(BrickConnectSceneControl* view, Command* companionCommand)
    : Command(false, false), companion(companionCommand)
{
    if (view)
        BrickConnectSceneControlObserver::Connect(view);
    if (ApplicationServices* application = ApplicationServices::Get())
        KIVApplicationObserver::Connect(application);
    if (UploadServices* services = UploadServices::Get())
        services->AddNewContentListener(this);
    // Named with its class because a derived override is out of reach while the base is being
    // constructed.
    UploadToSempraCommand::UpdateCommandEnable();
}

void UploadToSempraCommand::FinalRelease()
{
    // The listener interface has no Disconnect of its own, so the command must take itself off the
    // list before it goes.
    if (UploadServices* services = UploadServices::Get())
        services->RemoveNewContentListener(this);
    KIVApplicationObserver::Disconnect();
    BrickConnectSceneControlObserver::Disconnect();
    Command::FinalRelease();
}

BrickConnectSceneControl* UploadToSempraCommand::GetView() const
{
    return BrickConnectSceneControlObserver::GetSubject();
}

void UploadToSempraCommand::UpdateCommandEnable()
{
    const ApplicationServices* application = ApplicationServices::Get();
    const BrickConnectSceneControl* view = GetView();
    SetEnable(application && application->IsOnline() && view && !view->Empty());
}

void UploadToSempraCommand::OnElementsChanged()
{
    UpdateCommandEnable();
}

void UploadToSempraCommand::OnBrandChanged(KIVBrands)
{
    UpdateCommandEnable();
}

void UploadToSempraCommand::OnOnlineStatusChanged(bool)
{
    UpdateCommandEnable();
}

void UploadToSempraCommand::BeginUpload()
{
    UploadServices* services = UploadServices::Get();
    BrickConnectSceneControl* view = GetView();
    if (!services || !view)
        return;
    // Raised before the check, since the answer may arrive inside CheckForNewContent; raised
    // later, it would leave that answer ignored and the command waiting.
    pending = true;
    Version installed{0, 0, 0, 0};
    if (BrickConnectSceneManager* manager = view->GetSceneManager())
    {
        if (BrickDatabase* database = manager->GetBrickDatabase())
            installed = database->GetBrickSetVersion();
    }
    const RefPointer<UploadToSempraCommand> keepAlive(this);
    services->CheckForNewContent(installed);
    // A check that failed at once has answered already.
    if (pending)
        services->ShowWaitingDialog(view);
}

void UploadToSempraCommand::OnUploadCancelled()
{
    pending = false;
}

void UploadToSempraCommand::OnNewContentResult(int result)
{
    // The checker is shared: answers to checks this command did not ask for are not its own.
    if (!pending)
        return;
    // Lowered before any dialog opens, so a second answer arriving meanwhile is ignored.
    pending = false;
    if (UploadServices* services = UploadServices::Get())
        services->CloseDialog(GetView());
    if (result != 0)
    {
        if (ApplicationServices* application = ApplicationServices::Get())
        {
            const String title = LocalizedString::TextOf("DIALOGWARNING");
            const String ok = LocalizedString::TextOf("OK");
            application->MessageBox(1, LocalizedString::TextOf(WarningFor(result)), &title, &ok, nullptr, nullptr);
        }
        return;
    }
    ShowUploadDialog();
}

} // namespace VARO
