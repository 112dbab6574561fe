/*
 * Leaves a marker file when a fatal signal arrives while the OpenGL stretch depth is nonzero.
 * Install puts the path and the counter's address in globals before registering the handler, which
 * receives only the signal number. Take deletes the file, and the deletion's success is its
 * answer.
 */
#include "Render/OpenGLRender/GraphicsCrashMarker.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace VARO {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);

// Filled before the handlers go in; the handler only reads them.
char markerPath[4096];
std::atomic<u32>* stretchDepth = nullptr;
struct sigaction previous[kSignalCount];
bool installed = false;

void WriteMarkerOnFatalSignal(int signalNumber)
{
    if (stretchDepth != nullptr && stretchDepth->load(std::memory_order_relaxed) != 0)
    {
        const int file = open(markerPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file >= 0)
        {
            const char text[] = "graphics\n";
            [[maybe_unused]] const ssize_t written = write(file, text, sizeof(text) - 1);
            close(file);
        }
    }
    // The handler was reset on entry: the signal now ends the process as it would have.
    raise(signalNumber);
}

} // namespace

bool GraphicsCrashMarker::Install(const std::string& nativePath)
{
    // The terminating null needs a byte too: with 4096 bytes, a path of 4095 characters still
    // fits.
    if (nativePath.empty() || nativePath.size() >= sizeof(markerPath))
        return false;
    // Restores the saved handlers first; otherwise a second Install would save this handler as the
    // previous one, and Uninstall would put it back.
    Uninstall();
    std::memcpy(markerPath, nativePath.c_str(), nativePath.size() + 1);
    stretchDepth = &OpenGLStretchDepth();
    struct sigaction action = {};
    action.sa_handler = &WriteMarkerOnFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER keeps the signal unblocked inside the handler, so the closing raise takes effect
    // there.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &action, &previous[i]);
    installed = true;
    return true;
}

void GraphicsCrashMarker::Uninstall()
{
    if (!installed)
        return;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &previous[i], nullptr);
    installed = false;
}

bool GraphicsCrashMarker::Take(const std::string& nativePath)
{
    return !nativePath.empty() && unlink(nativePath.c_str()) == 0;
}

} // namespace VARO
