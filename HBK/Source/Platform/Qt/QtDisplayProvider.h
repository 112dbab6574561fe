#pragma once

#include "Platform/Qt/DisplayProvider.h"

namespace VARO {

// Linux desktops keep their mode: full screen is the desktop's full-screen window in the
// current mode, the only mode offered, and nothing is captured or switched.
class QtDisplayProvider : public DisplayProvider
{
public:
    DisplayMode GetCurrentMode() override;
    DisplayMode GetBestMode(u32 bitsPerPixel, u32 width, u32 height, bool& exact) override;
    bool CaptureAll() override { return true; }
    bool ReleaseAll() override { return true; }
    bool SwitchMode(const DisplayMode& mode) override;
};

} // namespace VARO
