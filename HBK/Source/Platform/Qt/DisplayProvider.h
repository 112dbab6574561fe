#pragma once

#include "Platform/Qt/DisplayMode.h"

namespace VARO {

// The displays as full screen sees them: the main display's modes, capture and switching.
// A seam: tests install a scripted provider, the program uses the desktop's.
class DisplayProvider
{
public:
    virtual ~DisplayProvider();

    virtual DisplayMode GetCurrentMode() = 0;
    // The main display's best mode for the depth and size; `exact` tells whether it matches.
    virtual DisplayMode GetBestMode(u32 bitsPerPixel, u32 width, u32 height, bool& exact) = 0;
    virtual bool CaptureAll() = 0;
    virtual bool ReleaseAll() = 0;
    // True when the main display reports no error.
    virtual bool SwitchMode(const DisplayMode& mode) = 0;

    // The installed provider, the desktop's when none is.
    static DisplayProvider& Get();
    // Not owned; must outlive its installation. Null restores the desktop's.
    static void Install(DisplayProvider* provider);
};

} // namespace VARO
