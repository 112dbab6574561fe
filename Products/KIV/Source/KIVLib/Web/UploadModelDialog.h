#pragma once

#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "UI/ControlObserver.h"
#include "UI/KIVButtonControl.h"
#include "UI/ModalControl.h"
#include "UI/RenderControl.h"

namespace VARO {

class BrickConnectSceneControl;
class GetRedirectURLCaller;
class Path;
class UploadModelCaller;

// The small modal dialog that uploads the saved model with a picture of it, asks the web
// service for the page of the upload and opens that page in the browser. One step per
// main-updater tick while it works; only its Cancel button and its own steps end it.
class UploadModelDialog : public ModalControl, public UpdateObserver, public ControlObserver
{
public:
    // The largest side of the uploaded picture.
    static constexpr u32 LargestPictureSide = 2048;

    enum State : s32
    {
        StateShown = 0,
        StateStartUpload = 1,
        StateWaiting = 2,
        StateRequestFinished = 3,
        StateCancelling = 4,
    };

    // Hears that the user gave up while the dialog was shown idle.
    class WaitingListener
    {
    public:
        virtual void OnWaitingCancelled() = 0;

    protected:
        ~WaitingListener() = default;
    };

    UploadModelDialog(ControlManager* owner, BrickConnectSceneControl* view);
    ~UploadModelDialog() override;

    // The side of the square picture for a window: its smaller side in whole pixels, at most
    // the largest; 0 for a window without pixels.
    static u32 PictureSide(const Vector2& window);

    void FinalRelease() override;
    // Ends any run and lets go of the view, the requests and the dialog's own controls; the
    // dialog shows nothing afterwards.
    void ReleaseParts();
    bool OnCreate() override;
    // Shows the dialog and uploads from the next ticks on.
    bool Show() override;
    // Shows the dialog without work while its owner waits.
    bool ShowWaiting();
    void Update() override;
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    using ModalControl::OnMouseClicked;

    // Not owned; null for none.
    void SetWaitingListener(WaitingListener* listener) { waitingListener = listener; }
    BrickConnectSceneControl* GetBuildingView() const { return buildingView.Get(); }
    State GetState() const { return state; }
    bool IsPolling() const { return polling; }
    UploadModelCaller* GetUploadRequest() const { return uploadRequest.Get(); }
    GetRedirectURLCaller* GetRedirectRequest() const { return redirectRequest.Get(); }
    KIVButtonControl* GetCancelButton() const { return cancelButton.Get(); }
    RenderControl* GetIcon() const { return iconImage.Get(); }

protected:
    // The requests the dialog drives; tests give their own.
    virtual RefPointer<UploadModelCaller> MakeUploadRequest();
    virtual RefPointer<GetRedirectURLCaller> MakeRedirectRequest();

private:
    bool CreateTexts(Control* pane);
    void StartPolling();
    void StopPolling();
    void StartUpload();
    bool SendUpload(const Path& target);
    void OnRequestFinished();
    void Cancel();
    void CloseAndStop();

    RefPointer<RenderControl> titleText;
    RefPointer<RenderControl> iconImage;
    RefPointer<RenderControl> messageText;
    RefPointer<KIVButtonControl> cancelButton;
    RefPointer<BrickConnectSceneControl> buildingView;
    RefPointer<UploadModelCaller> uploadRequest;
    RefPointer<GetRedirectURLCaller> redirectRequest;
    State state = StateRequestFinished;
    bool cancelling = false;
    bool redirectPhase = false;
    bool polling = false;
    WaitingListener* waitingListener = nullptr;
};

} // namespace VARO
