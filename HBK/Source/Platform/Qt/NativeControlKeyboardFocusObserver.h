#pragma once

#include "Base/Object.h"

namespace VARO {

class Window;

// Gives the keyboard focus back from a native text field to the drawing
// view. The window it is installed in sets `window` (not counted).
class NativeControlKeyboardFocusObserver : public virtual Object
{
public:
    ~NativeControlKeyboardFocusObserver() override = default;

    virtual void ReleaseNativeFocus();

    void SetWindow(Window* newWindow) { window = newWindow; }
    Window* GetWindow() const { return window; }

private:
    Window* window = nullptr;
};

} // namespace VARO
