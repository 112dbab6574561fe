/*
 * Routes a window's mouse, keyboard, focus and resize events to the controls of three layers and
 * reports them to observers. The mouse control is found by hit testing in UpdateMouseOver and kept
 * while it is captured or pressed; key events go to the keyboard focus. A stack of modal controls
 * limits both. Handlers may call back into the manager, so running flags turn nested focus and
 * mouse-over requests into pending ones that the outer call completes. Controls are kept as plain
 * pointers in most of this state, so ForgetControl must run before one goes away.
 */
#include "UI/ControlManager.h"

#include "Base/Assertions.h"
#include "UI/Control.h"
#include "UI/ControlManagerNativeControlKeyboardFocusObserver.h"
#include "UI/ControlRenderContext.h"
#include "UI/Cursor.h"
#include "UI/NativeControlHitTester.h"

namespace VARO {

namespace {

// Buttons beyond the pressed masks' bits are not routed.
constexpr u32 ButtonCount = 32;

// The button must be below 32, or the shift is undefined; HandleMouseButton turns higher ones away
// before a mask is touched.
u32 ButtonBit(u32 button)
{
    return 1u << button;
}

} // namespace

ControlManager::ControlManager(Window* ownerWindow) : window(ownerWindow)
{
    VARO_ASSERT(ownerWindow != nullptr, "a control manager needs a window");
    lastClicked.Reserve(4);
    UpdateObserver::Connect(ownerWindow);
    Observer<Window, WindowObserver>::Connect(ownerWindow);
}

ControlManager::~ControlManager() = default;

void ControlManager::FinalRelease()
{
    Shutdown();
    Object::FinalRelease();
}

// Everything is detached before the members go.
void ControlManager::Shutdown()
{
    // Focus goes first, while the observers are still attached and can hear of the loss.
    SetKeyboardFocus(nullptr, false, false);
    mouseControl = nullptr;
    DetachAugmentations();
    if (cursor)
        cursor->Deactivate();
    ManagerObservers::DetachAllObservers();
    for (int index = 2; index >= 0; --index)
    {
        // The local reference outlives the clearing of the slot, so if this was the last one, the
        // layer is torn down with its slot already null.
        RefPointer<Control> layer = layers[index];
        layers[index] = nullptr;
    }
    objectFactory = nullptr;
    UpdateObservers::DetachAllObservers();
    UpdateObserver::Disconnect();
    Observer<Window, WindowObserver>::Disconnect();
    if (hitTester)
        hitTester->Detach();
    hitTester = nullptr;
}

void ControlManager::DetachAugmentations()
{
    // Starts from the first entry on each turn, because the callbacks may change the map. The
    // local reference keeps the augmentation alive for OnDetached after its entry is gone.
    while (!augmentations.IsEmpty())
    {
        RefPointer<ControlManagerAugmentation> augmentation = augmentations.begin()->second;
        augmentation->ClearManager();
        RemoveAugmentation(augmentation.Get());
        augmentation->OnDetached(this);
    }
}

bool ControlManager::Initialize()
{
    objectFactory = Make<ObjectFactory>();
    for (int index = 0; index < 3; ++index)
        CreateLayerControl(index);
    // Must follow the creation of the layers: SetSize returns at once without a root layer.
    SetSize(window->GetContentSize());

    hitTester = Make<NativeControlHitTester>(this);
    window->SetHitTester(hitTester.Get());
    RefPointer<ControlManagerNativeControlKeyboardFocusObserver> focusObserver(
        new ControlManagerNativeControlKeyboardFocusObserver());
    focusObserver->Connect(this);
    window->SetNativeControlKeyboardFocusObserver(focusObserver.Get());
    return true;
}

Control* ControlManager::CreateLayerControl(int index)
{
    // The layer stores itself, counted, in its slot.
    return new Control(this, index);
}

void ControlManager::SetSize(const Vector2& newSize)
{
    Control* root = GetRootLayer();
    if (!root || root->GetSize() == newSize)
        return;
    // Two passes: the layers first take the new size together, and then hear of the change with
    // their own old size. A handler that reads another layer thus doesn't meet a stale size.
    Vector2 oldSizes[3];
    for (int index = 0; index < 3; ++index)
    {
        if (Control* layer = GetLayer(index))
        {
            oldSizes[index] = layer->GetSize();
            layer->SetLayerSize(newSize);
            layer->Invalidate(true);
        }
    }
    for (int index = 0; index < 3; ++index)
    {
        if (Control* layer = GetLayer(index))
            layer->OnRectangleChanged(layer->GetPosition(), oldSizes[index]);
    }
    NotifyResized();
}

void ControlManager::Update()
{
    Updater::Update();
    if (!mouseOverDirty)
        return;
    // Cleared before the update, so a handler that marks it dirty again gets another update on the
    // next call.
    mouseOverDirty = false;
    UpdateMouseOver();
}

Control* ControlManager::GetLayer(int index) const
{
    VARO_ASSERT(index >= 0 && index < 3, "a layer index names no layer");
    return layers[index].Get();
}

void ControlManager::StoreLayer(int index, Control* layer)
{
    VARO_ASSERT(index >= 0 && index < 3, "a layer index names no layer");
    layers[index] = layer;
}

// Window events.

void ControlManager::OnResize(const Vector2& /*windowSize*/, const Vector2& contentSize)
{
    SetSize(contentSize);
}

bool ControlManager::OnRenderContextReset()
{
    SetSize(window->GetContentSize());
    return true;
}

// A window with a modal control refuses to close.
bool ControlManager::OnCloseRequest()
{
    return modalControl == nullptr;
}

void ControlManager::OnActivate(bool active, u32 newModifiers, u32 third)
{
    modifiers = newModifiers;
    if (!active)
    {
        // On deactivation a nonzero third value keeps the focus and skips the observers; the
        // modifiers are stored all the same.
        if (third != 0)
            return;
        SaveAndClearFocus();
    }
    else
    {
        if (keyboardFocus)
            return;
        RestoreSavedFocus();
    }
    ForEachObserver([&](ControlManagerObserver* observer) {
        observer->OnManagerWindowKeyboardFocusChanged(active, modifiers);
    });
}

void ControlManager::SaveAndClearFocus()
{
    // Without a focus the saved control stays. If a menu loop saved it and the window is then
    // deactivated, the second call doesn't overwrite it with null.
    if (!keyboardFocus)
        return;
    savedFocus = keyboardFocus;
    SetKeyboardFocus(nullptr, false, false);
}

void ControlManager::RestoreSavedFocus()
{
    if (!savedFocus)
        return;
    Control* saved = savedFocus;
    // Taken out before the attempt: if the control can't take the focus now, for example because
    // it is disabled, it isn't tried again later.
    savedFocus = nullptr;
    SetKeyboardFocus(saved, false, false);
}

void ControlManager::OnEnterMenuLoop()
{
    // Set before the update, since FindMouseCandidate returns null in a menu loop and the hovered
    // control is left. A captured control is not disturbed.
    inMenuLoop = true;
    SaveAndClearFocus();
    if (mouseControl && !mouseCaptured)
        UpdateMouseOver();
    Notify(&ControlManagerObserver::OnManagerWindowEnterMenuLoop);
}

void ControlManager::OnExitMenuLoop()
{
    inMenuLoop = false;
    RestoreSavedFocus();
    UpdateMouseOver();
    Notify(&ControlManagerObserver::OnManagerWindowExitMenuLoop);
}

void ControlManager::OnRedrawAll()
{
    Control* root = GetRootLayer();
    if (!root)
        return;
    root->Invalidate(true);
    InvalidateBuffered(root);
}

void ControlManager::OnRedraw(u32 code)
{
    if (code == 1)
        OnRedrawAll();
}

void ControlManager::OnHide(bool hidden)
{
    SetCursorVisible(!hidden);
}

// Keyboard focus.

bool ControlManager::IsInsideModal(const Control* control) const
{
    // With a modal control present, null counts as outside.
    return !modalControl || control == modalControl || (control && control->IsDescendantOf(modalControl));
}

bool ControlManager::SetKeyboardFocus(Control* control, bool searchAncestors, bool byMouse)
{
    // With a search or a mouse request, the nearest focusable and enabled control upward takes the
    // focus, and the call fails if there is none. Otherwise the control itself must also be
    // visible, and null clears the focus.
    if (control == keyboardFocus)
        return true;
    // A handler asked during a running change: the request is noted and the outer call carries it
    // out, so gain and loss events don't interleave.
    if (focusChangeRunning)
    {
        pendingFocus = control;
        return false;
    }
    Control* target = control;
    if (searchAncestors || byMouse)
    {
        while (target && !((target->GetInteractionFlags() & Control::InteractionKeyboardFocus) &&
                           target->IsEffectivelyEnabled()))
            target = target->GetParent();
        if (!target)
            return false;
    }
    else if (target && !((target->GetInteractionFlags() & Control::InteractionKeyboardFocus) &&
                         target->IsEffectivelyEnabled() && target->IsEffectivelyVisible()))
    {
        return false;
    }
    if (target && !IsInsideModal(target))
        return false;

    focusChangeRunning = true;
    focusTarget = target;
    pendingFocus = target;
    Control* old = keyboardFocus;
    if (old)
    {
        // Cleared before the handler runs, so that the old control no longer sees itself as the
        // focus while losing it.
        keyboardFocus = nullptr;
        old->OnKeyboardFocusLost(target);
    }
    keyboardFocus = target;
    if (target)
        target->OnKeyboardFocusGained(byMouse, old, modifiers);
    NotifyKeyboardFocusChanged(byMouse, old, keyboardFocus);
    focusChangeRunning = false;
    // The two differ if a handler asked for another control. When A's loss handler asks for C
    // during a change to B, B still gains the focus and observers hear of it, and then the focus
    // moves on to C.
    const bool pendingIsTarget = pendingFocus == focusTarget;
    focusTarget = nullptr;
    if (pendingIsTarget)
        return true;
    // A deferred request has lost its search and mouse flags, so its control must be able to take
    // the focus itself.
    return SetKeyboardFocus(pendingFocus, false, false);
}

// Modality.

bool ControlManager::SetModal(bool modal, Control* control)
{
    if (!control)
        return false;
    // modalControls works as a stack whose last entry is the active modal control.
    const u32 position = modalControls.Find(control);
    const bool wasModal = position != BasicArray<Control*>::npos;
    if (!modal)
    {
        if (!wasModal)
            return false;
        modalControls.Erase(position);
        // The window gets one true call when a control enters the stack and one false call when it
        // leaves, so nested modal controls stay balanced.
        window->SetModal(false);
        modalControl = modalControls.IsEmpty() ? nullptr : modalControls.GetLast();
        ForEachObserver(
            [&](ControlManagerObserver* observer) { observer->OnManagerModalControl(false, control); });
        if (modalControl)
            KeepInsideModal();
        // Controls that were shut out may take the mouse again.
        UpdateMouseOver();
        return true;
    }
    // A control that is modal already moves to the top without counting twice.
    if (wasModal)
        modalControls.Erase(position);
    // With A and B on the stack, making A modal again gives B, A, and the window isn't called a
    // second time.
    modalControls.Append(control);
    modalControl = control;
    KeepInsideModal();
    if (!wasModal)
        window->SetModal(true);
    ForEachObserver(
        [&](ControlManagerObserver* observer) { observer->OnManagerModalControl(true, control); });
    return true;
}

void ControlManager::KeepInsideModal()
{
    if (mouseControl && !IsInsideModal(mouseControl))
    {
        // A captured control would keep the mouse through the update, so the capture has to end
        // first.
        if (mouseCaptured)
            CancelCapture();
        UpdateMouseOver();
    }
    if (keyboardFocus && !IsInsideModal(keyboardFocus))
        SetKeyboardFocus(nullptr, false, false);
}

// The handler's requests for a mouse-over update are dropped: the caller runs one.
void ControlManager::CancelCapture()
{
    mouseCaptured = false;
    const bool wasRunning = mouseOverUpdateRunning;
    mouseOverUpdateRunning = true;
    // The handler may lead to ForgetControl, which clears mouseControl; the local reference keeps
    // the object valid for the call.
    RefPointer<Control> held(mouseControl);
    held->OnMouseCaptureLost();
    mouseOverUpdateRunning = wasRunning;
    // If an update was already running, its pending request is left for that outer loop.
    if (!wasRunning)
        mouseOverUpdatePending = false;
}

// Mouse input.

void ControlManager::OnMouseMove(const Vector2& position)
{
    HandleMouseMove(position);
}

void ControlManager::OnMouseDown(const Vector2& position, u32 button)
{
    // Observers hear of the button after the controls, even for one that HandleMouseButton doesn't
    // route.
    HandleMouseButton(position, button, true, false);
    ForEachObserver(
        [&](ControlManagerObserver* observer) { observer->OnManagerMousePressed(position, button); });
}

void ControlManager::OnMouseUp(const Vector2& position, u32 button)
{
    HandleMouseButton(position, button, false, false);
    ForEachObserver(
        [&](ControlManagerObserver* observer) { observer->OnManagerMouseReleased(position, button); });
}

void ControlManager::OnMouseDoubleClick(const Vector2& position, u32 button)
{
    HandleMouseButton(position, button, true, true);
}

// The wheel goes to the control under the mouse, whether enabled or not.
void ControlManager::OnMouseWheel(u32 axis, float delta)
{
    if (mouseControl)
    {
        RefPointer<Control> held(mouseControl);
        held->OnMouseWheel(static_cast<int>(axis), delta);
    }
    ForEachObserver([&](ControlManagerObserver* observer) { observer->OnManagerMouseWheel(axis, delta); });
}

void ControlManager::HandleMouseMove(const Vector2& position)
{
    if (position == mousePosition)
        return;
    mousePosition = position;
    ForEachObserver([&](ControlManagerObserver* observer) { observer->OnManagerMouseMoved(position); });
    // The control that had the mouse hears of the move before the update, even if the point is now
    // outside it. A captured control can follow a drag this way.
    if (mouseControl)
    {
        RefPointer<Control> held(mouseControl);
        held->OnMouseMoved(GetLocalMousePosition(held.Get()));
    }
    mouseOverDirty = false;
    UpdateMouseOver();
    if (cursor)
        cursor->SetPosition(mousePosition);
}

void ControlManager::HandleMouseButton(const Vector2& position, u32 button, bool press, bool doubleClick)
{
    // Moving first makes the press or release act on the control under this position.
    HandleMouseMove(position);
    // A move to the same position returns early and leaves the flag set, so a changed layout is
    // caught up with here.
    if (mouseOverDirty)
    {
        mouseOverDirty = false;
        UpdateMouseOver();
    }
    if (button >= ButtonCount)
        return;
    if (lastClicked.GetSize() < button + 1)
        lastClicked.Resize(button + 1, nullptr);
    if (press)
    {
        PressButton(button, doubleClick);
        // Cleared after the press, because PressButton compares it to recognise a double click.
        lastClicked[button] = nullptr;
        return;
    }
    // A release without a press seen by this manager isn't passed to a control.
    if (!(pressedButtons & ButtonBit(button)))
    {
        lastClicked[button] = nullptr;
        return;
    }
    ReleaseButton(button);
}

// A click is a release that reaches the pressed control while the mouse is inside it.
void ControlManager::ReleaseButton(u32 button)
{
    const u32 bit = ButtonBit(button);
    pressedButtons &= ~bit;
    Control* control = mouseControl;
    // The control needs its own bit too, so a release doesn't reach one that didn't take the
    // press.
    if (!control || !control->IsEffectivelyEnabled() || !(control->GetPressedButtons() & bit))
    {
        lastClicked[button] = nullptr;
    }
    else
    {
        control->SetPressedButtons(control->GetPressedButtons() & ~bit);
        RefPointer<Control> held(control);
        // Read before the release handler, which may change it, so the click depends on the state
        // at release.
        const bool inside = control->IsMouseInside();
        const Vector2 local = GetLocalMousePosition(control);
        control->OnMouseReleased(local, static_cast<int>(button));
        if (inside)
        {
            // Stored before the click handler: if that removes the control, ForgetControl can
            // still clear the entry.
            lastClicked[button] = control;
            control->OnMouseClicked(local, static_cast<int>(button));
        }
        else
        {
            lastClicked[button] = nullptr;
        }
        if (mouseControl != control)
            return;
    }
    // With its button bit gone the control may no longer keep the mouse, so the control now under
    // it gets its turn.
    mouseOverDirty = false;
    UpdateMouseOver();
}

void ControlManager::PressButton(u32 button, bool doubleClick)
{
    const u32 bit = ButtonBit(button);
    // Recorded even if no control takes the press, so the matching release still passes the check
    // in HandleMouseButton.
    pressedButtons |= bit;
    Control* control = mouseControl;
    if (!control || !control->IsEffectivelyEnabled())
        return;
    RefPointer<Control> held(control);
    if (!(control->GetPressedButtons() & bit))
    {
        control->SetPressedButtons(control->GetPressedButtons() | bit);
        const Vector2 local = GetLocalMousePosition(control);
        control->OnMousePressed(local, static_cast<int>(button));
        // A double click also needs the last click of this button on the same control; two quick
        // clicks on neighbours give two plain presses.
        if (doubleClick && GetLastClicked(button) == control)
            control->OnMouseDoubleClicked(local, static_cast<int>(button));
    }
    // If the press handler moved the mouse to another control, the focus is left alone.
    if (mouseControl != control)
        return;
    SetKeyboardFocus(control, true, true);
}

void ControlManager::OnFocusChanged(bool focused)
{
    if (focused == windowFocused)
        return;
    windowFocused = focused;
    if (mouseControl)
    {
        // Without pressed buttons or capture the control can't hold on to the mouse, and the
        // update below takes it away when the focus is lost.
        mouseControl->SetPressedButtons(0);
        if (mouseCaptured)
            EndCapture(mouseControl);
    }
    UpdateMouseOver();
}

bool ControlManager::CaptureMouse(Control* control)
{
    if (!control || !control->IsAttached() || !control->IsEffectivelyVisible() ||
        !(control->GetInteractionFlags() & Control::InteractionMouse) || !IsInsideModal(control))
        return false;
    Control* old = mouseControl;
    if (mouseCaptured && old == control)
        return true;
    RefPointer<Control> heldOld(old);
    RefPointer<Control> heldNew(control);
    const bool wasRunning = mouseOverUpdateRunning;
    // While mouseControl is in transition, updates asked for by handlers are just noted as pending
    // and run at the end.
    mouseOverUpdateRunning = true;
    mouseControl = nullptr;
    if (mouseCaptured)
    {
        mouseCaptured = false;
        if (old)
            old->OnMouseCaptureLost();
    }
    if (old && old != control && old->IsMouseInside())
    {
        old->SetMouseInside(false);
        const Vector2 local = GetLocalMousePosition(old);
        NotifyMouseLeave(old, local);
        old->OnMouseLeave(local);
    }
    // No enter event is sent here; a captured control outside the mouse position gets one when a
    // later pass finds the mouse over it.
    mouseControl = control;
    mouseCaptured = true;
    control->OnMouseCaptured();
    if (mouseControl != old)
        NotifyMouseOverChanged(old, mouseControl);
    mouseOverUpdateRunning = wasRunning;
    if (!wasRunning && mouseOverUpdatePending)
    {
        mouseOverUpdatePending = false;
        UpdateMouseOver();
    }
    return true;
}

bool ControlManager::EndCapture(Control* control)
{
    if (!control || control != mouseControl || !mouseCaptured)
        return false;
    RefPointer<Control> held(control);
    mouseCaptured = false;
    const bool wasRunning = mouseOverUpdateRunning;
    mouseOverUpdateRunning = true;
    control->OnMouseCaptureLost();
    mouseOverUpdateRunning = wasRunning;
    // An update is needed if the mouse has left the control during the capture or a handler asked
    // for one.
    if (!control->IsMouseInside() || mouseOverUpdatePending)
    {
        // Inside a running update this only asks for one more pass.
        if (!wasRunning)
            mouseOverUpdatePending = false;
        UpdateMouseOver();
    }
    return true;
}

void ControlManager::UpdateMouseOver()
{
    if (mouseOverUpdateRunning)
    {
        mouseOverUpdatePending = true;
        return;
    }
    // Repeats as long as a handler or observer asked for an update during the pass, so nested
    // changes settle without recursion.
    do
    {
        mouseOverUpdateRunning = true;
        mouseOverUpdatePending = false;
        RunMouseOverPass();
        mouseOverUpdateRunning = false;
    } while (mouseOverUpdatePending);
}

void ControlManager::RunMouseOverPass()
{
    Control* candidate = FindMouseCandidate();
    Control* old = mouseControl;
    // The handlers below may release either control, so both are held to the end of the pass.
    RefPointer<Control> heldOld(old);
    RefPointer<Control> heldCandidate(candidate);
    if (old == candidate)
    {
        // A control that kept the mouse while outside gets its enter event on return, without a
        // change of mouse control.
        if (old && !old->IsMouseInside())
        {
            old->SetMouseInside(true);
            const Vector2 local = GetLocalMousePosition(old);
            NotifyMouseEnter(old, local);
            old->OnMouseEnter(local);
        }
        return;
    }
    if (old)
    {
        // A captured or pressed control hears the leave as well, although it keeps the mouse. That
        // is how ReleaseButton can tell a click from a release outside.
        if (old->IsMouseInside())
        {
            old->SetMouseInside(false);
            const Vector2 local = GetLocalMousePosition(old);
            NotifyMouseLeave(old, local);
            old->OnMouseLeave(local);
        }
        // A captured or pressed control keeps the mouse, and so does one a handler set meanwhile.
        if (mouseControl != old || mouseCaptured || old->GetPressedButtons() != 0)
            return;
    }
    mouseControl = nullptr;
    if (!candidate)
    {
        if (cursor)
            cursor->SetShape(1, 0);
    }
    else
    {
        mouseControl = candidate;
        candidate->SetMouseInside(true);
        const Vector2 local = GetLocalMousePosition(candidate);
        NotifyMouseEnter(candidate, local);
        candidate->OnMouseEnter(local);
        if (mouseControl != candidate)
            return;
        if (cursor)
        {
            if (candidate->GetCursorFlag())
                cursor->SetShape(candidate->GetCursorShape());
            else
                cursor->SetShape(candidate->GetCursorShape(), 0);
        }
    }
    NotifyMouseOverChanged(old, mouseControl);
}

Control* ControlManager::FindMouseCandidate()
{
    if (inMenuLoop || !windowFocused)
        return nullptr;
    Control* candidate = GetControlAt(mousePosition);
    // A control that takes no mouse input passes the point up to the nearest ancestor that does.
    // Enabled or not makes no difference here.
    while (candidate && !(candidate->GetInteractionFlags() & Control::InteractionMouse))
        candidate = candidate->GetParent();
    return IsInsideModal(candidate) ? candidate : nullptr;
}

Vector2 ControlManager::GetLocalMousePosition(const Control* control) const
{
    Vector2 local = mousePosition;
    control->ConvertPointFromRoot(local);
    return local;
}

// Hit testing.

Control* ControlManager::GetControlAt(const Vector2& rootPoint) const
{
    Control* background = GetBackground();
    return background ? FindControlAt(background, rootPoint) : nullptr;
}

// Nothing outside a control's rectangle is hit through it; a control whose
// own hit test fails is transparent while its children still take points.
Control* ControlManager::FindControlAt(Control* control, const Vector2& point)
{
    const Vector2& scale = control->GetScale();
    // Position and scale are undone in this order: x 110 in a control at 10 with scale 2 becomes
    // 50, the coordinate its children are placed in.
    const Vector2 local((point.x - control->GetPosition().x) / scale.x,
                        (point.y - control->GetPosition().y) / scale.y);
    if (!Rect(control->GetSize()).Contains(local))
        return nullptr;
    // Goes from the last child back, so where siblings overlap the later one is hit.
    for (Control* child = control->GetLastChild(); child; child = child->GetPreviousSibling())
    {
        if (!child->IsEffectivelyVisible())
            continue;
        if (Control* found = FindControlAt(child, local))
            return found;
    }
    return control->HitTest(local) ? control : nullptr;
}

// Keys.

void ControlManager::OnKeyDown(KeyCode key, u32 newModifiers, bool repeat)
{
    // Stored before the handler, so a focus change made by it reports the new modifiers.
    modifiers = newModifiers;
    if (keyboardFocus)
    {
        RefPointer<Control> held(keyboardFocus);
        held->OnKeyPressed(key, newModifiers, repeat);
    }
    ForEachObserver(
        [&](ControlManagerObserver* observer) { observer->OnManagerKeyPressed(key, newModifiers, repeat); });
}

void ControlManager::OnKeyUp(KeyCode key, u32 newModifiers)
{
    modifiers = newModifiers;
    if (keyboardFocus)
    {
        RefPointer<Control> held(keyboardFocus);
        held->OnKeyReleased(key, newModifiers);
    }
    ForEachObserver(
        [&](ControlManagerObserver* observer) { observer->OnManagerKeyReleased(key, newModifiers); });
}

void ControlManager::OnCharacter(u16 character, u32 newModifiers, bool repeat)
{
    modifiers = newModifiers;
    if (keyboardFocus)
    {
        RefPointer<Control> held(keyboardFocus);
        held->OnChar(character, newModifiers, repeat);
    }
    ForEachObserver(
        [&](ControlManagerObserver* observer) { observer->OnManagerChar(character, modifiers, repeat); });
}

bool ControlManager::IsKeyPressed(KeyCode key) const
{
    return window->IsKeyPressed(key);
}

// Cursor.

void ControlManager::SelectCursor(Cursor* newCursor)
{
    if (newCursor)
        newCursor->Activate();
    else if (cursor)
        cursor->Deactivate();
}

bool ControlManager::SetCursor(Cursor* newCursor)
{
    if (newCursor == cursor)
        return true;
    // A cursor that is also a control must join the cursor layer first; if that fails, the old
    // cursor stays in use.
    if (Control* cursorControl = dynamic_cast<Control*>(newCursor))
    {
        if (!cursorControl->SetParent(GetCursorLayer(), nullptr))
            return false;
    }
    if (cursor)
        cursor->Deactivate();
    cursor = newCursor;
    if (!cursor)
        return true;
    // The new cursor takes over position, visibility and shape at once instead of waiting for the
    // next mouse event.
    cursor->SetPosition(mousePosition);
    cursor->SetVisible(cursorVisible);
    cursor->SetShape(mouseControl ? mouseControl->GetCursorShape() : 1, 0);
    return true;
}

void ControlManager::RemoveCursor(Cursor* oldCursor)
{
    if (!oldCursor || oldCursor != cursor)
        return;
    if (Control* cursorControl = dynamic_cast<Control*>(oldCursor))
        cursorControl->SetParent(nullptr, nullptr);
    cursor = nullptr;
}

void ControlManager::SetCursorVisible(bool visible)
{
    if (visible == cursorVisible)
        return;
    cursorVisible = visible;
    if (cursor)
        cursor->SetVisible(visible);
}

// Augmentations.

bool ControlManager::AddAugmentation(ControlManagerAugmentation* augmentation)
{
    if (!augmentation || augmentations.Contains(augmentation->GetName()))
        return false;
    augmentations.Insert(augmentation->GetName(), RefPointer<ControlManagerAugmentation>(augmentation));
    return true;
}

void ControlManager::RemoveAugmentation(ControlManagerAugmentation* augmentation)
{
    if (!augmentation)
        return;
    // The entry's release may end the augmentation, which may ask again.
    const String name = augmentation->GetName();
    auto found = augmentations.Find(name);
    if (found == augmentations.end())
        return;
    // Holds the augmentation until the map entry is erased, so its end can't run in the middle of
    // the erase.
    RefPointer<ControlManagerAugmentation> removed = found->second;
    augmentations.Erase(found);
}

ControlManagerAugmentation* ControlManager::GetAugmentation(const String& name) const
{
    const RefPointer<ControlManagerAugmentation>* found = augmentations.Lookup(name);
    return found ? found->Get() : nullptr;
}

// Drawing.

void ControlManager::InvalidateBuffered(Control* control)
{
    // While drawing, the buffers aren't invalidated, but the walk still visits the children.
    if (control->IsBufferActive() && !drawing)
        control->Invalidate(false);
    for (Control* child = control->GetFirstChild(); child; child = child->GetNextSibling())
        InvalidateBuffered(child);
}

bool ControlManager::Draw(ControlRenderContext& context)
{
    Control* root = GetRootLayer();
    if (!root || !root->IsAttached() || !root->IsEffectivelyVisible() || !root->IsBufferActive())
        return false;
    drawing = true;
    // Drawing starts in the root's own coordinates, unscaled and clipped to its size.
    context.offset = Vector2(0.0f, 0.0f);
    context.scale = Vector2(1.0f, 1.0f);
    context.clip = Rect(root->GetSize());
    root->RenderBuffers(context);
    drawing = false;
    return true;
}

// Bookkeeping.

Control* ControlManager::GetLastClicked(u32 button) const
{
    return button < lastClicked.GetSize() ? lastClicked[button] : nullptr;
}

void ControlManager::SetLastClicked(u32 button, Control* control)
{
    if (button >= lastClicked.GetSize())
        lastClicked.Resize(button + 1, nullptr);
    lastClicked[button] = control;
}

// A control that goes away must never be restored as focus, tested as
// modal or reached as the mouse control.
void ControlManager::ForgetControl(Control* control)
{
    for (Control*& entry : lastClicked)
    {
        if (entry == control)
            entry = nullptr;
    }
    if (savedFocus == control)
        savedFocus = nullptr;
    // Falls back to the target of the running change, so SetKeyboardFocus sees no further request.
    // If the target itself goes, both become null, which also compares equal.
    if (pendingFocus == control)
        pendingFocus = focusTarget == control ? nullptr : focusTarget;
    if (focusTarget == control)
        focusTarget = pendingFocus = nullptr;
    if (mouseControl == control)
    {
        mouseControl = nullptr;
        mouseCaptured = false;
    }
    if (keyboardFocus == control)
        keyboardFocus = nullptr;
    // Comes last: by now neither mouse nor focus points to this control, and SetModal does the
    // full removal with window call and observers.
    if (modalControls.Contains(control))
        SetModal(false, control);
}

void ControlManager::NotifyResized()
{
    Notify(&ControlManagerObserver::OnManagerResized);
}

void ControlManager::NotifyMouseEnter(Control* control, const Vector2& localPoint)
{
    ForEachObserver(
        [&](ControlManagerObserver* observer) { observer->OnManagerMouseEnter(control, localPoint); });
}

void ControlManager::NotifyMouseLeave(Control* control, const Vector2& localPoint)
{
    ForEachObserver(
        [&](ControlManagerObserver* observer) { observer->OnManagerMouseLeave(control, localPoint); });
}

// Both callers have the running flag set, so an update requested by an observer becomes one more
// pass.
void ControlManager::NotifyMouseOverChanged(Control* oldControl, Control* newControl)
{
    ForEachObserver([&](ControlManagerObserver* observer) {
        observer->OnManagerMouseOverChanged(oldControl, newControl);
    });
}

// Runs before focusChangeRunning is reset, so a focus request from an observer is deferred like
// one from a handler.
void ControlManager::NotifyKeyboardFocusChanged(bool byMouse, Control* oldFocus, Control* newFocus)
{
    ForEachObserver([&](ControlManagerObserver* observer) {
        observer->OnManagerKeyboardFocusChanged(byMouse, oldFocus, newFocus, modifiers);
    });
}

} // namespace VARO
