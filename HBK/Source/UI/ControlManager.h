#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "UI/ControlManagerObserver.h"

namespace VARO {

class Control;
class Cursor;
struct ControlRenderContext;

// Owns the control tree of one window through its three layer controls and
// keeps what the controls call back into: keyboard focus, modality, the
// control holding the mouse and its capture, the cursor and the bookkeeping
// of redraw and layout. Window input, hit testing and augmentations build on
// this class.
class ControlManager : public NotifierT<ControlManager, ControlManagerObserver>
{
public:
    ControlManager();
    ~ControlManager() override;

    void FinalRelease() override;

    // Builds the layers; called once by the owner right after construction.
    virtual bool Initialize();
    virtual Control* CreateLayerControl(int index);
    // Sizes the three layers directly, without anchors or limits.
    void SetSize(const Vector2& size);

    Control* GetLayer(int index) const;
    Control* GetRootLayer() const { return GetLayer(0); }
    Control* GetBackground() const { return GetLayer(1); }
    Control* GetCursorLayer() const { return GetLayer(2); }
    // Used by the layer control's constructor.
    void StoreLayer(int index, Control* layer);

    bool SetKeyboardFocus(Control* control, bool searchAncestors, bool byMouse);
    bool SetFocus(Control* control) { return SetKeyboardFocus(control, false, false); }
    Control* GetKeyboardFocus() const { return keyboardFocus; }
    bool IsFocusChangeRunning() const { return focusChangeRunning; }

    bool SetModal(bool modal, Control* control);
    Control* GetModalControl() const { return modalControl; }
    // Whether a modal control leaves the control reachable.
    bool IsInsideModal(const Control* control) const;

    bool CaptureMouse(Control* control);
    // Ends a capture held by the control; false when it held none.
    bool EndCapture(Control* control);
    // Re-evaluates the control under the mouse; nested calls become one more pass.
    void UpdateMouseOver();
    Control* GetMouseControl() const { return mouseControl; }
    void SetMouseControl(Control* control) { mouseControl = control; }
    bool IsMouseCaptured() const { return mouseCaptured; }
    const Vector2& GetMousePosition() const { return mousePosition; }
    void SetMousePosition(const Vector2& rootPosition) { mousePosition = rootPosition; }
    Vector2 GetLocalMousePosition(const Control* control) const;

    // One tick: re-evaluates the mouse when something under it changed.
    void Update();
    void SetMouseOverDirty() { mouseOverDirty = true; }
    bool IsMouseOverDirty() const { return mouseOverDirty; }

    Cursor* GetCursor() const { return cursor; }
    bool SetCursor(Cursor* newCursor);
    void RemoveCursor(Cursor* oldCursor);

    u32 GetModifiers() const { return modifiers; }
    // Each anchor resolution takes a fresh mark.
    u32 NextLayoutPass() { return ++layoutPass; }

    // Draws the tree when the root layer is attached, visible and buffered.
    bool Draw(ControlRenderContext& context);
    bool IsDrawing() const { return drawing; }

    // The control per mouse button that got that button's last click.
    Control* GetLastClicked(u32 button) const;
    void SetLastClicked(u32 button, Control* control);
    // Forgets every plain pointer to a control that goes away.
    void ForgetControl(const Control* control);

    void NotifyResized();
    void NotifyMouseEnter(Control* control, const Vector2& localPoint);
    void NotifyMouseLeave(Control* control, const Vector2& localPoint);
    void NotifyMouseOverChanged(Control* oldControl, Control* newControl);
    void NotifyKeyboardFocusChanged(bool byMouse, Control* oldFocus, Control* newFocus);

protected:
    // The control under the mouse position, before the walk to one that takes
    // mouse input; hit testing supplies it.
    virtual Control* FindControlUnderMouse();

private:
    Control* FindMouseCandidate();
    void RunMouseOverPass();

    RefPointer<Control> layers[3];
    Cursor* cursor = nullptr;
    Control* mouseControl = nullptr;
    Control* keyboardFocus = nullptr;
    Control* pendingFocus = nullptr;
    Control* savedFocus = nullptr;
    BasicArray<Control*> lastClicked;
    bool focusChangeRunning = false;
    bool mouseCaptured = false;
    bool cursorVisible = false;
    bool mouseOverUpdateRunning = false;
    bool mouseOverUpdatePending = false;
    bool mouseOverDirty = false;
    bool inMenuLoop = false;
    bool windowFocused = true;
    Vector2 mousePosition;
    u32 modifiers = 0;
    u32 layoutPass = 0;
    Control* modalControl = nullptr;
    bool drawing = false;
};

} // namespace VARO
