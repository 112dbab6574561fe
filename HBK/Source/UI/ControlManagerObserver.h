#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/Types.h"
#include "UI/KeyCode.h"

namespace VARO {

class Control;
class ControlManager;

// Hears what happens in one control manager, after the controls concerned.
class ControlManagerObserver : public Observer<ControlManager, ControlManagerObserver>
{
public:
    virtual void OnConnected(ControlManager* /*manager*/) {}
    virtual void OnDisconnected(ControlManager* /*manager*/) {}

    virtual void OnManagerResized() {}
    virtual void OnManagerMouseEnter(Control* /*control*/, const Vector2& /*localPoint*/) {}
    virtual void OnManagerMouseLeave(Control* /*control*/, const Vector2& /*localPoint*/) {}
    virtual void OnManagerMouseMoved(const Vector2& /*rootPosition*/) {}
    virtual void OnManagerMousePressed(const Vector2& /*rootPosition*/, u32 /*button*/) {}
    virtual void OnManagerMouseReleased(const Vector2& /*rootPosition*/, u32 /*button*/) {}
    virtual void OnManagerMouseWheel(u32 /*axis*/, float /*delta*/) {}
    virtual void OnManagerMouseOverChanged(Control* /*oldControl*/, Control* /*newControl*/) {}
    virtual void OnManagerKeyboardFocusChanged(bool /*byMouse*/, Control* /*oldFocus*/, Control* /*newFocus*/,
                                               u32 /*modifiers*/)
    {
    }
    virtual void OnManagerKeyPressed(KeyCode /*key*/, u32 /*modifiers*/, bool /*repeat*/) {}
    virtual void OnManagerKeyReleased(KeyCode /*key*/, u32 /*modifiers*/) {}
    virtual void OnManagerChar(u16 /*character*/, u32 /*modifiers*/, bool /*repeat*/) {}
    virtual void OnManagerModalControl(bool /*modal*/, Control* /*control*/) {}
    virtual void OnManagerWindowKeyboardFocusChanged(bool /*hasFocus*/, u32 /*modifiers*/) {}
    virtual void OnManagerWindowEnterMenuLoop() {}
    virtual void OnManagerWindowExitMenuLoop() {}

protected:
    void OnConnect(ControlManager* manager) final { OnConnected(manager); }
    void OnDisconnect(ControlManager* manager) final { OnDisconnected(manager); }
};

} // namespace VARO
