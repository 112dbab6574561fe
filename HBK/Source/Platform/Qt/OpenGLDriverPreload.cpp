#include "Platform/Qt/OpenGLDriverPreload.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace VARO {

namespace {

std::thread loading;

bool IsDriverLibrary(const char* name)
{
    return name != nullptr && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                               std::strstr(name, "libGLX_mesa") || std::strstr(name, "libLLVM"));
}

// Whether the toolkit will draw on an X display: it does unless told to use another platform
// first.
bool WillUseX11()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return std::getenv("DISPLAY") != nullptr &&
           (platform == nullptr || *platform == '\0' || std::strncmp(platform, "xcb", 3) == 0);
}

// On a display of its own: asking for a screen's GLX extensions loads and starts the driver
// of that screen. Closing the display stops it again, but its libraries stay.
void LoadDriver()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    glXQueryExtensionsString(display, DefaultScreen(display));
    OpenGLDriverPreload::PinLoadedDrivers();
    XCloseDisplay(display);
}

} // namespace

void OpenGLDriverPreload::Start()
{
    if (!loading.joinable() && WillUseX11())
        loading = std::thread(&LoadDriver);
}

void OpenGLDriverPreload::Finish()
{
    if (loading.joinable())
        loading.join();
}

void OpenGLDriverPreload::PinLoadedDrivers()
{
    // Named while the list of loaded libraries is held, opened after: opening a library
    // inside the walk waits for a lock that another thread's opening may hold while it
    // waits for the walk.
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* names) {
            if (IsDriverLibrary(info->dlpi_name))
                static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string& name : drivers)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace VARO
