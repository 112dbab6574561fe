#pragma once

#include <string>

namespace VARO {

// A file left behind when the process dies of a fatal signal (segmentation
// fault, bus error, illegal instruction, arithmetic fault, abort) while a
// stretch of OpenGL calls runs, that is inside the graphics driver. The next
// start finds it and runs on the simplest graphics path. The signal handler
// uses only async-signal-safe calls.
class GraphicsCrashMarker
{
public:
    // Installs the handlers; the marker goes to `nativePath`. False, nothing
    // installed, when the path is empty or too long.
    static bool Install(const std::string& nativePath);
    // Puts the previous handlers back.
    static void Uninstall();
    // Removes the marker; whether there was one.
    static bool Take(const std::string& nativePath);
};

} // namespace VARO
