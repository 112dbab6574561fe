/*
 * Passes false to ToggleFirstResponder of the content view, reached through the window and its
 * native window; a null at any step ends the call quietly.
 */
#include "Platform/Mac/NativeControlKeyboardFocusObserver.h"

#include "Platform/Mac/VAROMacContentView.h"
#include "Platform/Mac/VAROMacWindow.h"
#include "Platform/Mac/Window.h"

namespace VARO {

void NativeControlKeyboardFocusObserver::ReleaseNativeFocus()
{
    if (window == nullptr || window->GetNativeWindow() == nullptr)
        return;
    if (VAROMacContentView* content = window->GetNativeWindow()->GetContentView())
        content->ToggleFirstResponder(false);
}

} // namespace VARO
