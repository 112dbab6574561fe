#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Less.h"
#include "Base/Notifier.h"
#include "Base/ObjectFactory.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "Base/Updater.h"
#include "Platform/Qt/Window.h"
#include "Platform/Qt/WindowObserver.h"
#include "UI/ControlManagerAugmentation.h"
#include "UI/ControlManagerObserver.h"
#include "UI/KeyCode.h"

namespace VARO {

class Control;
class Cursor;
class NativeControlHitTester;
struct ControlRenderContext;

// Owns the user interface of one window: the control tree under three layer
// controls, and which control gets each of the window's events. It keeps the
// keyboard focus, the modal controls, the control holding the mouse and its
// capture, the cursor and the manager-wide augmentations, and tells its
// observers about all of it. Main thread only.
class ControlManager : public WindowObserver,
                       public NotifierT<ControlManager, ControlManagerObserver>,
                       public UpdateObserver,
                       public Updater
{
    using ManagerObservers = NotifierT<ControlManager, ControlManagerObserver>;
    using UpdateObservers = NotifierT<Updater, UpdateObserver>;

public:
    // Observes the window and its heartbeat; Initialize builds the tree.
    explicit ControlManager(Window* window);
    ~ControlManager() override;

    using ManagerObservers::AddObserver;
    using ManagerObservers::GetObserverCount;
    using ManagerObservers::GetObservers;
    using ManagerObservers::RemoveObserver;
    using UpdateObservers::AddObserver;
    using UpdateObservers::RemoveObserver;

    // The last reference runs Shutdown too.
    void FinalRelease() override;
    // Detaches focus, augmentations, observers and layers while the window and the
    // renderer are still there. Safe to repeat.
    virtual void Shutdown();

    // Window input.
    void OnMouseMove(const Vector2& position) override;
    void OnMouseDown(const Vector2& position, u32 button) override;
    void OnMouseUp(const Vector2& position, u32 button) override;
    void OnMouseDoubleClick(const Vector2& position, u32 button) override;
    void OnMouseWheel(u32 axis, float delta) override;
    void OnKeyDown(KeyCode key, u32 modifiers, bool repeat) override;
    void OnKeyUp(KeyCode key, u32 modifiers) override;
    void OnCharacter(u16 character, u32 modifiers, bool repeat) override;
    void OnResize(const Vector2& windowSize, const Vector2& contentSize) override;
    void OnFocusChanged(bool focused) override;
    void OnActivate(bool active, u32 modifiers, u32 third) override;
    bool OnCloseRequest() override;
    bool OnRenderContextReset() override;
    void OnRedrawAll() override;
    void OnRedraw(u32 code) override;
    void OnHide(bool hidden) override;
    void OnEnterMenuLoop() override;
    void OnExitMenuLoop() override;

    // Builds the layers, sizes them and hands the window its hit tester and
    // native focus observer; called once by the owner right after construction.
    virtual bool Initialize();
    virtual Control* CreateLayerControl(int index);
    // Sizes the three layers directly, without anchors or limits.
    void SetSize(const Vector2& size);

    Window* GetWindow() const { return window.Get(); }
    ObjectFactory* GetObjectFactory() const { return objectFactory.Get(); }
    // The hit tester handed to the window by Initialize.
    NativeControlHitTester* GetNativeHitTester() const { return hitTester.Get(); }
    Control* GetLayer(int index) const;
    Control* GetRootLayer() const { return GetLayer(0); }
    Control* GetBackground() const { return GetLayer(1); }
    Control* GetCursorLayer() const { return GetLayer(2); }
    // Used by the layer control's constructor.
    void StoreLayer(int index, Control* layer);

    // The top-most control that takes a point in root coordinates, or null.
    Control* GetControlAt(const Vector2& rootPoint) const;
    // The same below `control`, the point in the coordinates of its parent.
    static Control* FindControlAt(Control* control, const Vector2& point);

    bool SetKeyboardFocus(Control* control, bool searchAncestors, bool byMouse);
    bool SetFocus(Control* control) { return SetKeyboardFocus(control, false, false); }
    Control* GetKeyboardFocus() const { return keyboardFocus; }
    bool IsFocusChangeRunning() const { return focusChangeRunning; }

    // Modal controls stack: a second one waits above the first, and ending
    // it makes the first modal again.
    bool SetModal(bool modal, Control* control);
    Control* GetModalControl() const { return modalControl; }
    u32 GetModalDepth() const { return modalControls.GetSize(); }
    bool IsModal(const Control* control) const
    {
        return modalControls.Contains(const_cast<Control*>(control));
    }
    // Whether a modal control leaves the control reachable.
    bool IsInsideModal(const Control* control) const;

    // Mouse routing.
    void HandleMouseMove(const Vector2& position);
    void HandleMouseButton(const Vector2& position, u32 button, bool press, bool doubleClick);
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
    u32 GetPressedButtons() const { return pressedButtons; }
    bool IsWindowFocused() const { return windowFocused; }
    bool IsInMenuLoop() const { return inMenuLoop; }

    // One tick: the manager's own update observers, then the mouse when
    // something under it changed.
    void Update() override;
    void SetMouseOverDirty() { mouseOverDirty = true; }
    bool IsMouseOverDirty() const { return mouseOverDirty; }

    Cursor* GetCursor() const { return cursor; }
    void SelectCursor(Cursor* newCursor);
    bool SetCursor(Cursor* newCursor);
    void RemoveCursor(Cursor* oldCursor);
    void SetCursorVisible(bool visible);
    bool IsCursorVisible() const { return cursorVisible; }

    bool AddAugmentation(ControlManagerAugmentation* augmentation);
    void RemoveAugmentation(ControlManagerAugmentation* augmentation);
    ControlManagerAugmentation* GetAugmentation(const String& name) const;
    u32 GetAugmentationCount() const { return augmentations.GetSize(); }

    u32 GetModifiers() const { return modifiers; }
    bool IsKeyPressed(KeyCode key) const;
    // Each anchor resolution takes a fresh mark.
    u32 NextLayoutPass() { return ++layoutPass; }

    // Every buffered control below and including `control` renders its buffer again.
    void InvalidateBuffered(Control* control);
    // Draws the tree when the root layer is attached, visible and buffered.
    bool Draw(ControlRenderContext& context);
    bool IsDrawing() const { return drawing; }

    // The control per mouse button that got that button's last click.
    Control* GetLastClicked(u32 button) const;
    void SetLastClicked(u32 button, Control* control);
    // Forgets every plain pointer to a control that goes away.
    void ForgetControl(Control* control);

    void NotifyResized();
    void NotifyMouseEnter(Control* control, const Vector2& localPoint);
    void NotifyMouseLeave(Control* control, const Vector2& localPoint);
    void NotifyMouseOverChanged(Control* oldControl, Control* newControl);
    void NotifyKeyboardFocusChanged(bool byMouse, Control* oldFocus, Control* newFocus);

private:
    using ManagerObservers::ForEachObserver;
    using ManagerObservers::Notify;

    Control* FindMouseCandidate();
    void RunMouseOverPass();
    void ReleaseButton(u32 button);
    void PressButton(u32 button, bool doubleClick);
    // Takes the mouse and the focus away from what lies outside the modal control.
    void KeepInsideModal();
    void CancelCapture();
    void SaveAndClearFocus();
    void RestoreSavedFocus();
    void DetachAugmentations();

    RefPointer<Window> window;
    RefPointer<Control> layers[3];
    Cursor* cursor = nullptr;
    Control* mouseControl = nullptr;
    Control* keyboardFocus = nullptr;
    Control* pendingFocus = nullptr;
    Control* savedFocus = nullptr;
    // The target of the running focus change.
    Control* focusTarget = nullptr;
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
    u32 pressedButtons = 0;
    u32 modifiers = 0;
    u32 layoutPass = 0;
    Control* modalControl = nullptr;
    // Earliest first; the last one is the modal control.
    BasicArray<Control*> modalControls;
    RefPointer<ObjectFactory> objectFactory;
    BasicMap<String, RefPointer<ControlManagerAugmentation>, Less<String>> augmentations;
    // Kept so that a window outliving the manager finds no manager through it.
    RefPointer<NativeControlHitTester> hitTester;
    bool drawing = false;
};

} // namespace VARO
