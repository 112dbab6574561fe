/*
 * Links the upload commands to the web communicator, the new-content checker and a single dialog
 * that is found in the object registry under "BUMD". GetDialog makes and registers that dialog
 * when first needed and names this object as its waiting listener, so a cancelled wait comes back
 * through OnWaitingCancelled and goes on to the listeners. These are held as plain pointers, so
 * each must remove itself before it is destroyed.
 */
#include "KIVLib/Web/UploadWebServices.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Web/KIVWebCommunicator.h"

#include <algorithm>

namespace VARO {

UploadWebServices::UploadWebServices()
{
    if (NewContentChecker* checker = NewContentChecker::Get())
        NewContentCheckerObserver::Connect(checker);
}

void UploadWebServices::FinalRelease()
{
    // Cleared first, so that nothing set off by the teardown below reaches a listener.
    listeners.clear();
    // The reference keeps the dialog alive while its parts are released.
    const RefPointer<Object> registered = ObjectRegistry::Get()->Find(FourCharCode("BUMD"));
    if (auto* dialog = dynamic_cast<UploadModelDialog*>(registered.Get()))
        dialog->ReleaseParts();
    if (NewContentChecker* checker = NewContentChecker::Get())
        NewContentCheckerObserver::Disconnect(checker);
    UploadServices::FinalRelease();
}

bool UploadWebServices::HasUploadAddress()
{
    KIVWebCommunicator* communicator = KIVWebCommunicator::Get();
    return communicator && !communicator->GetUploadModelURL().IsEmpty();
}

bool UploadWebServices::GetGenerateGuideBeforeUpload()
{
    KIVWebCommunicator* communicator = KIVWebCommunicator::Get();
    return communicator && communicator->GetGenerateBGBeforeUpload();
}

void UploadWebServices::AddNewContentListener(UploadNewContentListener* listener)
{
    // A listener added twice is kept once, so it hears each answer once.
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void UploadWebServices::RemoveNewContentListener(UploadNewContentListener* listener)
{
    std::erase(listeners, listener);
}

void UploadWebServices::CheckForNewContent(const Version& installedBrickSetVersion)
{
    if (NewContentChecker* checker = NewContentChecker::Get())
        checker->CheckForNewContent(installedBrickSetVersion);
}

RefPointer<UploadModelDialog> UploadWebServices::MakeDialog(BrickConnectSceneControl* view)
{
    RefPointer<UploadModelDialog> dialog = Make<UploadModelDialog>(view->GetManager(), view);
    // A dialog whose parts could not all be made still shows and ends.
    static_cast<void>(dialog->OnCreate());
    return dialog;
}

// The view is used only to make a dialog; one already registered is returned with the view it has.
RefPointer<UploadModelDialog> UploadWebServices::GetDialog(BrickConnectSceneControl* view)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    const u32 code = FourCharCode("BUMD");
    RefPointer<UploadModelDialog> dialog = dynamic_cast<UploadModelDialog*>(registry->Find(code).Get());
    if (!dialog && view)
    {
        dialog = MakeDialog(view);
        // A dialog the registry refuses is dropped, since later calls could not find it.
        if (!dialog || !registry->Register(code, dialog.Get()))
            return nullptr;
    }
    if (dialog)
        dialog->SetWaitingListener(this);
    return dialog;
}

void UploadWebServices::ShowWaitingDialog(BrickConnectSceneControl* view)
{
    if (const RefPointer<UploadModelDialog> dialog = GetDialog(view))
        dialog->ShowWaiting();
}

// Only looks the dialog up, so closing never creates one.
void UploadWebServices::CloseDialog(BrickConnectSceneControl*)
{
    const RefPointer<Object> registered = ObjectRegistry::Get()->Find(FourCharCode("BUMD"));
    if (auto* dialog = dynamic_cast<UploadModelDialog*>(registered.Get()))
        dialog->Close();
}

void UploadWebServices::ShowUploadDialog(BrickConnectSceneControl* view)
{
    if (const RefPointer<UploadModelDialog> dialog = GetDialog(view))
        dialog->Show();
}

// Walks a copy, because a listener may change the list while it is called. If the first of two
// removes the second, the second is still in the copy but fails the search and is skipped; one
// added meanwhile waits for the next round.
void UploadWebServices::OnWaitingCancelled()
{
    const std::vector<UploadNewContentListener*> hearing = listeners;
    for (UploadNewContentListener* listener : hearing)
    {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->OnUploadCancelled();
    }
}

void UploadWebServices::OnNewContentStatus(u32 status)
{
    // A listener may leave while it hears the answer.
    const std::vector<UploadNewContentListener*> hearing = listeners;
    for (UploadNewContentListener* listener : hearing)
    {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->OnNewContentResult(static_cast<int>(status));
    }
}

} // namespace VARO
