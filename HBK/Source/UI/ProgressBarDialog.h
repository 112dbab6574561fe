#pragma once

#include "Base/RefPointer.h"
#include "UI/ControlObserver.h"
#include "UI/ModalControl.h"
#include "UI/ProgressBarControl.h"
#include "UI/RenderControl.h"

namespace VARO {

// A modal dialog with an icon, a message, a progress bar and a "CANCEL"
// button. It never stops the work: it records that the user asked to cancel,
// and the code that drives it asks IsCancelled.
class ProgressBarDialog : public ModalControl, public ControlObserver
{
public:
    explicit ProgressBarDialog(ControlManager* owner);
    ~ProgressBarDialog() override;

    void FinalRelease() override;
    bool OnCreate() override;
    // Mark the dialog cancelled; it stays on screen.
    void OnAccept() override;
    void OnCancel() override;

    // Clears the cancel flag, lays the dialog out around the message and shows it.
    void SetText(const String& message) override;
    virtual void SetProgress(float value, float maximum);
    virtual bool IsCancelled() const { return cancelled; }
    virtual void OnButtonPressed(Control* sender);

    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    using ModalControl::OnMouseClicked;

    RenderControl* GetMessage() const { return text.Get(); }
    RenderControl* GetIcon() const { return icon.Get(); }
    ProgressBarControl* GetProgressBar() const { return progressBar.Get(); }

private:
    RefPointer<RenderControl> text;
    RefPointer<RenderControl> icon;
    RefPointer<ProgressBarControl> progressBar;
    bool cancelled = false;
};

} // namespace VARO
