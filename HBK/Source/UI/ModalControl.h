#pragma once

#include "Base/RefPointer.h"
#include "UI/ControlManagerObserver.h"
#include "UI/KIVWindowControl.h"
#include "UI/RenderControl.h"

namespace VARO {

// The base of every dialog drawn inside the window: a translucent veil over
// the whole window that holds the input while shown, and a centred window
// frame whose content pane the dialog fills. Return and Space accept, Escape
// cancels.
class ModalControl : public RenderControl, public ControlManagerObserver
{
public:
    explicit ModalControl(ControlManager* owner);
    ~ModalControl() override;

    void FinalRelease() override;
    // Builds the veil and the frame; a dialog calls it first in its own OnCreate.
    bool OnCreate() override;
    void OnKeyPressed(KeyCode key, u32 modifiers, bool repeat) override;
    void OnManagerKeyPressed(KeyCode key, u32 modifiers, bool repeat) override;

    // Puts the veil over the window and makes it modal; false when the manager refuses.
    virtual bool Show();
    // Ends the modality, takes the veil away and gives the focus back.
    virtual void Close();
    virtual void OnAccept();
    virtual void OnCancel();

    // Null without a frame.
    Control* GetContentPane() const;
    bool SetFrameText(const String& text);
    KIVWindowControl* GetFrame() const { return frame.Get(); }
    Control* GetAcceptControl() const { return acceptControl.Get(); }
    Control* GetCancelControl() const { return cancelControl.Get(); }
    // Null turns the keys of that role off.
    void SetAcceptControl(Control* control) { acceptControl = control; }
    void SetCancelControl(Control* control) { cancelControl = control; }

private:
    void HandleKey(KeyCode key);

    RefPointer<Control> acceptControl;
    RefPointer<Control> cancelControl;
    RefPointer<Control> previousFocus;
    RefPointer<KIVWindowControl> frame;
};

} // namespace VARO
