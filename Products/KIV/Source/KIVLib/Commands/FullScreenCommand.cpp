/*
 * Toggles a window between full screen and its windowed style, and mirrors the window's actual
 * state in the command's toggle mark.
 */
#include "KIVLib/Commands/FullScreenCommand.h"

#include "Platform/Qt/DisplayProvider.h"
#include "Platform/Qt/Window.h"

namespace VARO {

FullScreenCommand::FullScreenCommand(Window* mainWindow) : Command(mainWindow != nullptr, true), window(mainWindow)
{
}

void FullScreenCommand::Do()
{
    if (!window)
        return;
    if (window->GetStyle().fullScreen)
    {
        const WindowStyle windowed = window->GetWindowedStyle();
        window->SetStyle(windowed);
    }
    else
    {
        const DisplayMode screen = DisplayProvider::Get().GetCurrentMode();
        // Starting from the current style carries over the settings that are not replaced below.
        WindowStyle full = window->GetStyle();
        full.fullScreen = true;
        full.size = Vector2(static_cast<float>(screen.width), static_cast<float>(screen.height));
        full.bitsPerPixel = 0;
        window->SetStyle(full);
    }
    // Read back from the window rather than assumed, so the mark follows what SetStyle really
    // achieved.
    SetToggled(window->GetStyle().fullScreen);
}

void FullScreenCommand::UpdateCommandEnable()
{
    SetEnable(window != nullptr);
    if (window)
        SetToggled(window->GetStyle().fullScreen);
}

} // namespace VARO
