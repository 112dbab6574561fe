#pragma once

#include "Platform/Qt/HumanInput.h"

namespace VARO {

// What happens to a window besides input. The two handlers that answer a
// request return bool; the first false answer ends the request.
class WindowInput : public HumanInput
{
public:
    // The top-left corner of the window frame on the desktop, y downwards.
    virtual void OnMove(const Vector2& /*position*/) {}
    virtual void OnResize(const Vector2& /*frameSize*/, const Vector2& /*contentSize*/) {}
    virtual void OnFocusChanged(bool /*focused*/) {}
    // `third` is always 0.
    virtual void OnActivate(bool /*active*/, u32 /*modifiers*/, u32 /*third*/) {}
    // Nothing sends it; the window passes it on like the others.
    virtual void OnStateFlag(bool /*flag*/) {}
    virtual bool OnCloseRequest() { return true; }
    virtual void OnClose() {}
    // The drawing context was made anew; false when the receiver could not
    // follow.
    virtual bool OnRenderContextReset() { return true; }
    // No receiver reads the context.
    virtual void OnPaint(void* /*paintContext*/) {}
    virtual void OnRedrawAll() {}
    virtual void OnRedraw(u32 /*code*/) {}
    virtual void OnHide(bool /*hidden*/) {}
    // Around a menu loop; this platform's window never sends them.
    virtual void OnEnterMenuLoop() {}
    virtual void OnExitMenuLoop() {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
};

} // namespace VARO
