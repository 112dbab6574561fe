/*
 * Takes the first-responder state from the native window's content view, and does nothing while
 * the window, its native window or that view is absent.
 */
#include "Platform/Qt/NativeControlKeyboardFocusObserver.h"

#include "Platform/Qt/VAROMacContentView.h"
#include "Platform/Qt/VAROMacWindow.h"
#include "Platform/Qt/Window.h"

namespace VARO {

void NativeControlKeyboardFocusObserver::ReleaseNativeFocus()
{
    if (window == nullptr || window->GetNativeWindow() == nullptr)
        return;
    if (VAROMacContentView* content = window->GetNativeWindow()->GetContentView())
        content->ToggleFirstResponder(false);
}

} // namespace VARO
