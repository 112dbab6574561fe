#pragma once

namespace VARO {

// Loads the system's OpenGL driver on a thread of its own while the main thread goes on
// building the window: mapping and relocating the driver's libraries takes a sixth of an
// empty start, and the window's own context then finds them loaded. Only on X11; elsewhere,
// or when the display cannot be opened, nothing is loaded early.
class OpenGLDriverPreload
{
public:
    // Call before the toolkit starts: the driver loads while it connects to the display.
    static void Start();
    // Waits for the loading thread; call once the window's context is made.
    static void Finish();
    // Keeps the loaded driver's libraries mapped until the process ends.
    static void PinLoadedDrivers();
};

} // namespace VARO
