#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/Types.h"
#include "UI/KeyCode.h"

namespace VARO {

class Control;

// Hears every event of the controls it watches, after the control itself.
// The sending control comes first, then the event's arguments.
class ControlObserver : public ObserverN<Control, ControlObserver>
{
public:
    // Unlike the plain observer's, tells the observer with OnConnected.
    void Connect(Control* control);

    virtual void OnConnected(Control* /*control*/) {}
    virtual void OnDisconnected(Control* /*control*/) {}

    virtual void OnAttached(Control* /*control*/) {}
    virtual void OnDetached(Control* /*control*/) {}
    virtual void OnParentChanged(Control* /*control*/) {}
    virtual void OnSiblingOrderChanged(Control* /*control*/) {}
    virtual void OnRectangleChanged(Control* /*control*/, const Vector2& /*oldPosition*/,
                                    const Vector2& /*oldSize*/)
    {
    }
    virtual void OnScaleChanged(Control* /*control*/, const Vector2& /*oldScale*/) {}
    virtual void OnShown(Control* /*control*/) {}
    virtual void OnHidden(Control* /*control*/) {}
    virtual void OnEnabled(Control* /*control*/) {}
    virtual void OnDisabled(Control* /*control*/) {}
    // False refuses the activity.
    virtual bool OnActivated(Control* /*control*/) { return true; }
    virtual void OnDeactivated(Control* /*control*/) {}
    virtual void OnMouseEnter(Control* /*control*/, const Vector2& /*point*/) {}
    virtual void OnMouseLeave(Control* /*control*/, const Vector2& /*point*/) {}
    virtual void OnMouseMoved(Control* /*control*/, const Vector2& /*point*/) {}
    virtual void OnMousePressed(Control* /*control*/, const Vector2& /*point*/, int /*button*/) {}
    virtual void OnMouseReleased(Control* /*control*/, const Vector2& /*point*/, int /*button*/) {}
    virtual void OnMouseClicked(Control* /*control*/, const Vector2& /*point*/, int /*button*/) {}
    virtual void OnMouseDoubleClicked(Control* /*control*/, const Vector2& /*point*/, int /*button*/) {}
    // Axis 0 is vertical, 1 horizontal.
    virtual void OnMouseWheel(Control* /*control*/, int /*axis*/, float /*delta*/) {}
    virtual void OnMouseCaptured(Control* /*control*/) {}
    virtual void OnMouseCaptureLost(Control* /*control*/) {}
    virtual void OnKeyboardFocusGained(Control* /*control*/, bool /*byMouse*/, Control* /*previousFocus*/,
                                       u32 /*modifiers*/)
    {
    }
    virtual void OnKeyboardFocusLost(Control* /*control*/, Control* /*newFocus*/) {}
    virtual void OnKeyPressed(Control* /*control*/, KeyCode /*key*/, u32 /*modifiers*/, bool /*repeat*/) {}
    virtual void OnKeyReleased(Control* /*control*/, KeyCode /*key*/, u32 /*modifiers*/) {}
    virtual void OnChar(Control* /*control*/, u16 /*character*/, u32 /*modifiers*/, bool /*repeat*/) {}
    // False refuses buffering.
    virtual bool OnBufferingEnabled(Control* /*control*/) { return true; }
    virtual void OnBufferingDisabled(Control* /*control*/) {}

private:
    void OnDisconnect(Control* control) final { OnDisconnected(control); }
};

} // namespace VARO
