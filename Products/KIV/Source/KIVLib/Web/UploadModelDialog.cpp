/*
 * Runs one upload as a state machine that Update moves on by at most one state per tick. Show
 * starts it; StartUpload then saves the model under a memory path, and SendUpload draws the
 * picture and starts the request. OnRequestFinished runs twice in a successful upload: first it
 * trades the upload request for the redirect request, then it opens the address that came back,
 * and redirectPhase tells the two apart. Cancelling also goes through the state, so the requests
 * are closed from Update and not from the click.
 */
#include "KIVLib/Web/UploadModelDialog.h"

#include "Base/MainUpdater.h"
#include "Base/Platform.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/KIVThumbnails.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Core/KIVResources.h"
#include "KIVLib/Web/GetRedirectURLCaller.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "KIVLib/Web/UploadModelCaller.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "Render/OpenGLRender/Texture.h"
#include "Resources/LocalizedString.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "UI/ControlManager.h"
#include "UI/RenderControlManager.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

const char* const UploadPopupSheet = "Graphics/General/Popup Final.png";
constexpr float UploadMargin = 10.0f;
// The icon's column: margin 10, icon 59, margin 10.
constexpr float UploadTextLeft = 79.0f;
// The pane's width of 390 less the margin of 10.
constexpr float UploadTextRight = 380.0f;
constexpr float UploadMessageGap = 4.0f;
constexpr float UploadPaneWidth = 390.0f;
// Room for the icon with a margin above and below it: 10 + 59 + 10.
constexpr float UploadMinimumPaneHeight = 79.0f;
constexpr float UploadIconSide = 59.0f;
const Vector2 UploadIconCorner(453.0f, 63.0f);
constexpr u32 UploadTitleFont = 2;
constexpr u32 UploadMessageFont = 6;
constexpr float UploadButtonMinimumTextWidth = 50.0f;
// Packed anchor code of the bottom-right corner: x and y at their far edges.
constexpr u32 UploadBottomRight = 0x33;
constexpr u32 UploadTextStyle = 7;

// Takes null, so callers can pass on an empty request pointer unchecked.
void ReleaseLater(Object* request)
{
    if (request)
        ReleaseAfterUpdate(request);
}

// The message is a localization key, not the text itself. Without application services no alert
// appears.
void ShowUploadAlert(const char* message)
{
    ApplicationServices* application = ApplicationServices::Get();
    if (!application)
        return;
    const String title = LocalizedString::TextOf("UPLOADMODELFAILEDTITLE");
    const String ok = LocalizedString::TextOf("OK");
    const String none;
    application->MessageBox(2, LocalizedString::TextOf(message), &title, &ok, &none, &none);
}

} // namespace

// The view may be null; an upload then ends with the missing-model alert.
UploadModelDialog::UploadModelDialog(ControlManager* owner, BrickConnectSceneControl* view)
    : ModalControl(owner), buildingView(view)
{
}

UploadModelDialog::~UploadModelDialog()
{
    cancelButton = nullptr;
    messageText = nullptr;
    iconImage = nullptr;
    titleText = nullptr;
}

void UploadModelDialog::FinalRelease()
{
    // Polling ends first, so that no tick reaches a dialog that is partly taken apart.
    StopPolling();
    waitingListener = nullptr;
    ModalControl::FinalRelease();
    // Disconnect shortens the list, so the loop takes the last subject until none is left instead
    // of iterating.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    uploadRequest = nullptr;
    redirectRequest = nullptr;
    buildingView = nullptr;
}

void UploadModelDialog::ReleaseParts()
{
    StopPolling();
    waitingListener = nullptr;
    // The requests are closed while the dialog still points to them; once the pointers are cleared
    // it could no longer stop them.
    if (uploadRequest)
        uploadRequest->Cancel();
    if (redirectRequest)
        redirectRequest->Close();
    uploadRequest = nullptr;
    redirectRequest = nullptr;
    if (GetParent())
        Close();
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    // The casts give the list a single element type. A part is null when OnCreate failed before
    // making it.
    for (Control* part : {static_cast<Control*>(cancelButton.Get()), static_cast<Control*>(messageText.Get()),
                                static_cast<Control*>(iconImage.Get()), static_cast<Control*>(titleText.Get())})
    {
        if (part)
            part->SetParent(nullptr, nullptr);
    }
    cancelButton = nullptr;
    messageText = nullptr;
    iconImage = nullptr;
    titleText = nullptr;
    buildingView = nullptr;
}

// Stops at the first part that fails and leaves the earlier ones in place, so a false result can
// mean a dialog without a Cancel button.
bool UploadModelDialog::OnCreate()
{
    if (!ModalControl::OnCreate())
        return false;
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    const RefPointer<Texture> sheet = KIVControlMaking::LoadTexture(
        String(UploadPopupSheet), renderManager ? renderManager->GetRender() : nullptr);
    if (!sheet)
        return false;
    Control* pane = GetContentPane();
    iconImage = Make<RenderControl>(GetManager());
    if (!iconImage->OnCreate() ||
        !iconImage->Create(pane, nullptr, UploadTextStyle, Rect(Vector2(UploadMargin, UploadMargin), 0.0f, 0.0f), 0,
                           true))
        return false;
    iconImage->SetImage(sheet.Get(), nullptr);
    // The icon is a 59 by 59 cut of the sheet, from (453, 63) to (512, 122).
    const Rect iconRect(UploadIconCorner, UploadIconSide, UploadIconSide);
    iconImage->SetImageRectangle(&iconRect);
    if (!CreateTexts(pane))
        return false;

    cancelButton = Make<KIVButtonControl>(GetManager());
    cancelButton->SetMinimumTextWidth(UploadButtonMinimumTextWidth);
    if (!cancelButton->CreateSkin(LocalizedString::TextOf("CANCEL"), pane, Vector2(0.0f, 0.0f)))
        return false;
    // The pane gets its final height only below, so the button is tied to the bottom-right corner
    // instead of being given coordinates.
    cancelButton->SetPositionAnchors(UploadBottomRight, UploadBottomRight, UploadMargin, UploadMargin, pane);
    ControlObserver::Connect(cancelButton.Get());

    // Must come before the height is computed, because until now the message has only the title's
    // height.
    messageText->ResizeHeightToFitText();
    // The button gets a row of its own under the message, which it would cover otherwise.
    const float bottom = messageText->GetPosition().y + messageText->GetSize().y + UploadMargin +
                         cancelButton->GetSize().y + UploadMargin;
    // A message at y 40 that is 60 high, with a button 25 high, gives 40 + 60 + 10 + 25 + 10 =
    // 145. A sum below 79 is raised to 79.
    pane->SetSize(Vector2(UploadPaneWidth, std::max(bottom, UploadMinimumPaneHeight)));
    return true;
}

// The title starts with no height and grows to fit its text, and only then can the message be
// placed. A title fitted to 20 puts the message at 10 + 20 + 4 = 34. The message borrows the
// title's size for now; OnCreate fits its height later.
bool UploadModelDialog::CreateTexts(Control* pane)
{
    titleText = Make<RenderControl>(GetManager());
    if (!titleText->OnCreate() ||
        !titleText->Create(pane, nullptr, UploadTextStyle,
                           Rect(UploadTextLeft, UploadMargin, UploadTextRight, UploadMargin),
                           RenderControl::InteractionWrapText, true))
        return false;
    titleText->SetTransparent(true);
    titleText->SetFont(KIVControlMaking::ApplicationFont(UploadTitleFont));
    titleText->SetText(LocalizedString::TextOf("UPLOADMODELTITLE"));
    titleText->ResizeHeightToFitText();

    const Vector2 titleAt = titleText->GetPosition();
    const Vector2 titleSize = titleText->GetSize();
    const float messageTop = titleAt.y + titleSize.y + UploadMessageGap;
    messageText = Make<RenderControl>(GetManager());
    if (!messageText->OnCreate() ||
        !messageText->Create(pane, nullptr, UploadTextStyle,
                             Rect(titleAt.x, messageTop, titleAt.x + titleSize.x, messageTop + titleSize.y),
                             RenderControl::InteractionWrapText, true))
        return false;
    messageText->SetTransparent(true);
    messageText->SetFont(KIVControlMaking::ApplicationFont(UploadMessageFont));
    messageText->SetText(LocalizedString::TextOf("UPLOADMODEL"));
    return true;
}

// The first tick only leaves StateShown, so the upload starts on the second tick and not inside
// this call.
bool UploadModelDialog::Show()
{
    const bool shown = ModalControl::Show();
    state = StateShown;
    cancelling = false;
    StartPolling();
    return shown;
}

// With polling off the state set here is not acted on. The stopped polling is also how
// OnMouseClicked recognises an idle dialog.
bool UploadModelDialog::ShowWaiting()
{
    const bool shown = ModalControl::Show();
    state = StateRequestFinished;
    StopPolling();
    return shown;
}

void UploadModelDialog::StartPolling()
{
    if (polling)
        return;
    // Without a main updater polling stays false, and Cancel then treats the dialog as idle.
    if (const RefPointer<Updater> updater = MainUpdater::Get())
    {
        UpdateObserver::Connect(updater.Get());
        polling = true;
    }
}

void UploadModelDialog::StopPolling()
{
    if (!polling)
        return;
    UpdateObserver::Disconnect();
    polling = false;
}

void UploadModelDialog::OnMouseClicked(Control* sender, const Vector2&, int)
{
    // Null is refused separately, since it would equal cancelButton when the button was never
    // made.
    if (!sender || sender != cancelButton.Get())
        return;
    // Shown idle, nothing runs that could end it: its owner hears that the user gave up.
    if (!polling)
    {
        Close();
        if (waitingListener)
            waitingListener->OnWaitingCancelled();
        return;
    }
    // Replaces whatever state was pending, so a request that has just finished is no longer
    // followed up. Update calls Cancel on the next tick.
    state = StateCancelling;
}

void UploadModelDialog::Update()
{
    // A step can close the dialog and drop outside references to it; this one keeps the object
    // alive until the switch is done.
    const RefPointer<UploadModelDialog> keepAlive(this);
    switch (state)
    {
    case StateShown:
        state = StateStartUpload;
        break;
    case StateStartUpload:
        StartUpload();
        break;
    case StateWaiting:
        // The state serves both the upload and the redirect, so either request may end it. The
        // result is handled one tick later.
        if ((uploadRequest && uploadRequest->IsFinished()) || (redirectRequest && redirectRequest->IsFinished()))
            state = StateRequestFinished;
        break;
    case StateRequestFinished:
        OnRequestFinished();
        break;
    case StateCancelling:
        Cancel();
        break;
    }
}

void UploadModelDialog::CloseAndStop()
{
    Close();
    StopPolling();
}

void UploadModelDialog::StartUpload()
{
    ApplicationServices* application = ApplicationServices::Get();
    const Path document = application ? application->GetDocumentPath() : Path();
    // The document must exist as a file, although what gets uploaded is a fresh save of the view.
    if (!application || !buildingView || !document.FileExists())
    {
        CloseAndStop();
        ShowUploadAlert("MISSINGUPLOADMODEL");
        return;
    }
    // A document named Castle is saved to memory/Castle.
    String memoryName("memory/");
    memoryName += document.GetName();
    Path target;
    if (!target.Append(memoryName) ||
        !application->SaveModelForUpload(buildingView.Get(), target, LocalizedString::TextOf("UPLOADMODELFAILED"),
                                         LocalizedString::TextOf("UPLOADMODELFAILEDTITLE"), true, this))
    {
        // The write told the user; nothing else would end the dialog.
        CloseAndStop();
        return;
    }
    // False means that no request could be made; the dialog then closes without an alert.
    if (!SendUpload(target))
        CloseAndStop();
}

// Relies on StartUpload having checked the view. True says only that the request was started;
// OnRequestFinished finds out whether it failed.
bool UploadModelDialog::SendUpload(const Path& target)
{
    Control* root = GetManager() ? GetManager()->GetRootLayer() : nullptr;
    const u32 side = root ? PictureSide(root->GetSize()) : 0;
    BasicArray<u8> pixels;
    KIVResources::Surface surface;
    // Read once, so that the rebuilds before and after the picture stay paired, also when drawing
    // fails.
    const bool presentation = buildingView->IsPresentationMode();
    if (presentation)
        buildingView->RebuildSceneMeshes();
    // A model goes up also when its picture cannot be drawn.
    if (!KIVThumbnails::RenderPicture(buildingView.Get(), side, side, true, false, nullptr, pixels, surface))
        surface = KIVResources::Surface();
    if (presentation)
        buildingView->RebuildPlacedMeshes();
    ApplicationServices* application = ApplicationServices::Get();
    const AString brand = KIVWebCommunicator::GetBrandName(application ? application->GetBrand() : KIVBrand);
    ReleaseLater(uploadRequest.Get());
    uploadRequest = MakeUploadRequest();
    if (!uploadRequest)
        return false;
    // Set before the call, so a request that ends at once is simply found finished on the next
    // tick.
    state = StateWaiting;
    uploadRequest->Call(target, surface, brand);
    // The form holds the model now.
    if (const RefPointer<Directory> folder = target.GetDirectory())
        folder->Remove(target.GetName(), false);
    return true;
}

void UploadModelDialog::OnRequestFinished()
{
    if (redirectPhase)
    {
        // The local reference keeps the request readable after the member is cleared and the
        // dialog closed. A failed redirect shows no alert, as the model itself has been uploaded.
        const RefPointer<GetRedirectURLCaller> finished = redirectRequest;
        redirectRequest = nullptr;
        redirectPhase = false;
        CloseAndStop();
        // A failed request has no page to show.
        if (finished && !finished->HasFailed() && !finished->GetRedirectURL().IsEmpty())
            Platform::Get().OpenURL(finished->GetRedirectURL());
        ReleaseLater(finished.Get());
        return;
    }
    // Held to the end of the method, because the result address is read from it after the member
    // has been cleared.
    const RefPointer<UploadModelCaller> finished = uploadRequest;
    uploadRequest = nullptr;
    ReleaseLater(finished.Get());
    // A missing request counts as a failed one.
    if (!finished || finished->HasFailed())
    {
        CloseAndStop();
        ShowUploadAlert("UPLOADMODELFAILED");
        return;
    }
    redirectPhase = true;
    state = StateWaiting;
    ReleaseLater(redirectRequest.Get());
    redirectRequest = MakeRedirectRequest();
    if (!redirectRequest)
    {
        // Show does not clear this flag; left set, it would make the next upload's end look like
        // the end of a redirect.
        redirectPhase = false;
        CloseAndStop();
        return;
    }
    redirectRequest->Call(finished->GetResultURL());
}

// Works over several ticks. The first call closes the running request and sets cancelling; the
// state stays StateCancelling, so Update calls again each tick until the request reports that it
// is finished, and only then does the dialog close.
void UploadModelDialog::Cancel()
{
    if (!cancelling)
    {
        if (uploadRequest)
            uploadRequest->Cancel();
        else if (redirectRequest)
            redirectRequest->Close();
        cancelling = uploadRequest || redirectRequest;
        // Nothing was sent yet: there is nothing to wait for.
        if (!cancelling)
            CloseAndStop();
        return;
    }
    if (uploadRequest && uploadRequest->IsFinished())
    {
        ReleaseLater(uploadRequest.Get());
        uploadRequest = nullptr;
    }
    else if (redirectRequest && redirectRequest->IsFinished())
    {
        ReleaseLater(redirectRequest.Get());
        redirectRequest = nullptr;
        // The next run has to begin with the upload phase again.
        redirectPhase = false;
    }
    else
        return;
    CloseAndStop();
    cancelling = false;
}

// A window of 1023.7 by 768.9 gives 768, one of 3000 by 2500 gives 2048, and one 0.9 wide gives 0.
u32 UploadModelDialog::PictureSide(const Vector2& window)
{
    const float smaller = std::min(std::trunc(window.x), std::trunc(window.y));
    // Written as a negation so that a NaN also gives 0; a plain "less than 1" test would let it
    // through to the cast.
    if (!(smaller >= 1.0f))
        return 0;
    // Compared as floats before the cast, so a value too large for u32 is never converted.
    return smaller >= static_cast<float>(LargestPictureSide) ? LargestPictureSide : static_cast<u32>(smaller);
}

RefPointer<UploadModelCaller> UploadModelDialog::MakeUploadRequest()
{
    return Make<UploadModelCaller>();
}

RefPointer<GetRedirectURLCaller> UploadModelDialog::MakeRedirectRequest()
{
    return Make<GetRedirectURLCaller>();
}

} // namespace VARO
