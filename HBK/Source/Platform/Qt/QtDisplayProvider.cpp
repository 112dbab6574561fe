#include "Platform/Qt/QtDisplayProvider.h"

#include <QGuiApplication>
#include <QScreen>

namespace VARO {

DisplayMode QtDisplayProvider::GetCurrentMode()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return DisplayMode();
    const QSize size = screen->size();
    return DisplayMode{static_cast<u32>(size.width()), static_cast<u32>(size.height()),
                       static_cast<u32>(screen->depth())};
}

DisplayMode QtDisplayProvider::GetBestMode(u32 bitsPerPixel, u32 width, u32 height, bool& exact)
{
    const DisplayMode current = GetCurrentMode();
    exact = current == DisplayMode{width, height, bitsPerPixel} && width > 0 && height > 0;
    return current;
}

// Only the current mode is offered, so a switch is only asked for to restore the mode the
// window started in; the desktop owns its mode (the user may have changed it meanwhile),
// and there is nothing of ours to restore.
bool QtDisplayProvider::SwitchMode(const DisplayMode& /*mode*/)
{
    return true;
}

} // namespace VARO
