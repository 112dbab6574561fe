#include "Render/OpenGLRender/OpenGLCrashGuard.h"

#include "Base/Preferences.h"
#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Render/OpenGLRender/CompatibilityModeLevel.h"

#include <mutex>
#include <utility>

namespace VARO {

namespace {

struct CrashGuardState
{
    std::mutex mutex;
    GraphicsFailureHandler handler;
    bool reported = false;
};

CrashGuardState& GetState()
{
    static CrashGuardState state;
    return state;
}

// The first caller wins; later ones (also re-entrant ones) learn that it was taken.
bool ClaimReport()
{
    CrashGuardState& state = GetState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return !std::exchange(state.reported, true);
}

GraphicsFailureHandler GetHandler()
{
    CrashGuardState& state = GetState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.handler;
}

void TraceCrash(const char* file, u32 line, u32 level)
{
    String text("Detected OpenGL crash when called from: ");
    text += file != nullptr ? file : "";
    text += ", ";
    text.Append(line);
    text += ", compatibility mode level: ";
    text.Append(level);
    text += ".";
    Trace(text, true);
}

} // namespace

std::atomic<u32>& OpenGLStretchDepth()
{
    static std::atomic<u32> depth{0};
    static_assert(std::atomic<u32>::is_always_lock_free, "read from a signal handler");
    return depth;
}

void SetGraphicsFailureHandler(GraphicsFailureHandler handler)
{
    CrashGuardState& state = GetState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.handler = std::move(handler);
}

void HandleOpenGLCrash(const char* file, u32 line)
{
    if (!ClaimReport())
        return;
    try
    {
        const u32 level = ReadCompatibilityModeLevel();
        TraceCrash(file, line, level);
        // The handler sees the level the run started with, so it can tell the
        // user what happens next; the next start runs on the simplest path
        // whatever the handler did.
        if (const GraphicsFailureHandler handler = GetHandler())
            handler(file, line);
        if (ReadCompatibilityModeLevel() < kCompatibilityModeLevelAfterFailure)
            WriteCompatibilityModeLevel(kCompatibilityModeLevelAfterFailure);
    }
    catch (...)
    {
        // The guard reports; it never becomes a failure of its own.
    }
}

bool HasReportedOpenGLCrash()
{
    CrashGuardState& state = GetState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.reported;
}

void ResetOpenGLCrashReport()
{
    CrashGuardState& state = GetState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.reported = false;
}

} // namespace VARO
