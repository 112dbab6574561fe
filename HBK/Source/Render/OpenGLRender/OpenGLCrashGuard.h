#pragma once

#include "Base/Types.h"

#include <atomic>
#include <functional>

namespace VARO {

// What the application does after the first OpenGL failure of a run (tell the
// user, offer to quit); it may return, and must not end the process.
using GraphicsFailureHandler = std::function<void(const char* file, u32 line)>;

// Installs the handler; an empty one removes it.
void SetGraphicsFailureHandler(GraphicsFailureHandler handler);

// Called by every guard that caught a failure. Only the first call of a run
// acts: it traces where the failure happened, calls the application's
// handler, and makes sure the preference "CompatibilityModeLevel" is at least
// 100 for the next start. Never throws.
void HandleOpenGLCrash(const char* file, u32 line);

// Whether a failure was reported in this run; tests start a new "run" with the reset.
bool HasReportedOpenGLCrash();
void ResetOpenGLCrashReport();

// How many stretches of OpenGL calls run now, on any thread. Read by the
// fatal-signal handler, so a process that dies inside the driver is known as
// such at the next start.
std::atomic<u32>& OpenGLStretchDepth();

// Counts one running stretch for its lifetime.
class OpenGLStretchScope
{
public:
    OpenGLStretchScope() noexcept { OpenGLStretchDepth().fetch_add(1, std::memory_order_relaxed); }
    ~OpenGLStretchScope() { OpenGLStretchDepth().fetch_sub(1, std::memory_order_relaxed); }
    OpenGLStretchScope(const OpenGLStretchScope&) = delete;
    OpenGLStretchScope& operator=(const OpenGLStretchScope&) = delete;
};

// Runs a stretch of OpenGL calls. A failure thrown out of it (by the driver's
// entry points or by a callee) is reported and the rest of the stretch is
// skipped; the answer is false then.
template <class Stretch> bool RunGuardedOpenGL(const char* file, u32 line, Stretch&& stretch) noexcept
{
    try
    {
        const OpenGLStretchScope running;
        stretch();
        return true;
    }
    catch (...)
    {
        HandleOpenGLCrash(file, line);
        return false;
    }
}

} // namespace VARO

// VARO_OPENGL_GUARDED({ gl.Enable(GL_BLEND); }) -> bool
#define VARO_OPENGL_GUARDED(...) ::VARO::RunGuardedOpenGL(__FILE__, __LINE__, [&]() __VA_ARGS__)
