#include "UI/ControlManager.h"

#include "Base/Assertions.h"
#include "UI/Control.h"
#include "UI/ControlRenderContext.h"
#include "UI/Cursor.h"

namespace VARO {

ControlManager::ControlManager()
{
    lastClicked.Reserve(4);
}

ControlManager::~ControlManager() = default;

void ControlManager::FinalRelease()
{
    SetKeyboardFocus(nullptr, false, false);
    mouseControl = nullptr;
    if (cursor)
        RemoveCursor(cursor);
    DetachAllObservers();
    for (int index = 2; index >= 0; --index)
    {
        RefPointer<Control> layer = layers[index];
        layers[index] = nullptr;
    }
    NotifierT::FinalRelease();
}

bool ControlManager::Initialize()
{
    for (int index = 0; index < 3; ++index)
        CreateLayerControl(index);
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
    if (!mouseOverDirty)
        return;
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

bool ControlManager::IsInsideModal(const Control* control) const
{
    return !modalControl || control == modalControl || (control && control->IsDescendantOf(modalControl));
}

bool ControlManager::SetKeyboardFocus(Control* control, bool searchAncestors, bool byMouse)
{
    if (control == keyboardFocus)
        return true;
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
    pendingFocus = target;
    Control* old = keyboardFocus;
    if (old)
    {
        keyboardFocus = nullptr;
        old->OnKeyboardFocusLost(target);
    }
    keyboardFocus = target;
    if (target)
        target->OnKeyboardFocusGained(byMouse, old, modifiers);
    NotifyKeyboardFocusChanged(byMouse, old, keyboardFocus);
    focusChangeRunning = false;
    if (pendingFocus == target)
        return true;
    return SetKeyboardFocus(pendingFocus, false, false);
}

bool ControlManager::SetModal(bool modal, Control* control)
{
    if (!modal)
    {
        if (!control || control != modalControl)
            return false;
        modalControl = nullptr;
        ForEachObserver(
            [&](ControlManagerObserver* observer) { observer->OnManagerModalControl(false, control); });
        UpdateMouseOver();
        return true;
    }
    if (!control)
        return false;
    modalControl = control;
    if (mouseControl && !IsInsideModal(mouseControl))
    {
        if (mouseCaptured)
        {
            mouseCaptured = false;
            mouseOverUpdateRunning = true;
            mouseControl->OnMouseCaptureLost();
            mouseOverUpdateRunning = false;
            mouseOverUpdatePending = false;
        }
        UpdateMouseOver();
    }
    if (keyboardFocus && !IsInsideModal(keyboardFocus))
        SetKeyboardFocus(nullptr, false, false);
    ForEachObserver(
        [&](ControlManagerObserver* observer) { observer->OnManagerModalControl(true, control); });
    return true;
}

bool ControlManager::CaptureMouse(Control* control)
{
    if (!control || !control->IsAttached() || !control->IsEffectivelyVisible() ||
        !(control->GetInteractionFlags() & Control::InteractionMouse) || !IsInsideModal(control))
        return false;
    Control* old = mouseControl;
    if (mouseCaptured)
    {
        if (old == control)
            return true;
        mouseControl = nullptr;
        mouseCaptured = false;
        if (old)
            old->OnMouseCaptureLost();
    }
    else
    {
        mouseControl = nullptr;
    }
    if (old && old != control && old->IsMouseInside())
    {
        old->SetMouseInside(false);
        const Vector2 local = GetLocalMousePosition(old);
        NotifyMouseLeave(old, local);
        old->OnMouseLeave(local);
    }
    mouseControl = control;
    mouseCaptured = true;
    control->OnMouseCaptured();
    if (mouseControl != old)
        NotifyMouseOverChanged(old, mouseControl);
    return true;
}

bool ControlManager::EndCapture(Control* control)
{
    if (!control || control != mouseControl || !mouseCaptured)
        return false;
    const bool wasInside = control->IsMouseInside();
    mouseCaptured = false;
    mouseOverUpdateRunning = true;
    control->OnMouseCaptureLost();
    mouseOverUpdateRunning = false;
    if (!wasInside || mouseOverUpdatePending)
    {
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
    if (old == candidate)
    {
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
    Control* candidate = FindControlUnderMouse();
    while (candidate && !(candidate->GetInteractionFlags() & Control::InteractionMouse))
        candidate = candidate->GetParent();
    return IsInsideModal(candidate) ? candidate : nullptr;
}

Control* ControlManager::FindControlUnderMouse()
{
    return nullptr;
}

Vector2 ControlManager::GetLocalMousePosition(const Control* control) const
{
    Vector2 local = mousePosition;
    control->ConvertPointFromRoot(local);
    return local;
}

bool ControlManager::SetCursor(Cursor* newCursor)
{
    if (newCursor == cursor)
        return true;
    if (Control* cursorControl = dynamic_cast<Control*>(newCursor))
    {
        if (!cursorControl->SetParent(GetCursorLayer(), nullptr))
            return false;
    }
    if (cursor)
        RemoveCursor(cursor);
    cursor = newCursor;
    if (!cursor)
        return true;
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

bool ControlManager::Draw(ControlRenderContext& context)
{
    Control* root = GetRootLayer();
    if (!root || !root->IsAttached() || !root->IsEffectivelyVisible() ||
        !(root->GetInteractionFlags() & Control::InteractionBuffered))
        return false;
    drawing = true;
    context.offset = Vector2(0.0f, 0.0f);
    context.scale = Vector2(1.0f, 1.0f);
    context.clip = Rect(root->GetSize());
    root->RenderBuffers(context);
    drawing = false;
    return true;
}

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

void ControlManager::ForgetControl(const Control* control)
{
    for (Control*& entry : lastClicked)
    {
        if (entry == control)
            entry = nullptr;
    }
    if (pendingFocus == control)
        pendingFocus = nullptr;
    if (savedFocus == control)
        savedFocus = nullptr;
    if (modalControl == control)
        modalControl = nullptr;
    if (mouseControl == control)
    {
        mouseControl = nullptr;
        mouseCaptured = false;
    }
    if (keyboardFocus == control)
        keyboardFocus = nullptr;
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

void ControlManager::NotifyMouseOverChanged(Control* oldControl, Control* newControl)
{
    ForEachObserver([&](ControlManagerObserver* observer) {
        observer->OnManagerMouseOverChanged(oldControl, newControl);
    });
}

void ControlManager::NotifyKeyboardFocusChanged(bool byMouse, Control* oldFocus, Control* newFocus)
{
    ForEachObserver([&](ControlManagerObserver* observer) {
        observer->OnManagerKeyboardFocusChanged(byMouse, oldFocus, newFocus, modifiers);
    });
}

} // namespace VARO
