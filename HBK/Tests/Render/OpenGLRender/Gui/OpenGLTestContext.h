#pragma once

#include "Render/OpenGLRender/OpenGLDispatch.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <memory>

namespace VARO::Testing {

// Keeps the driver libraries the context loaded in memory until exit, so that
// the leak checker can still name what they keep until then.
inline void PinLoadedOpenGLDrivers()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name != nullptr && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                                    std::strstr(name, "libGLX_mesa") || std::strstr(name, "libLLVM")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// A current compatibility-profile context on an offscreen surface (Mesa's
// llvmpipe under xvfb-run), as the window's view will hand the renderer one.
class OpenGLTestContext
{
public:
    OpenGLTestContext()
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setDepthBufferSize(24);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        if (context.create())
            current = context.makeCurrent(&surface);
        PinLoadedOpenGLDrivers();
    }
    ~OpenGLTestContext()
    {
        framebuffer.reset();
        if (current)
            context.doneCurrent();
    }
    OpenGLTestContext(const OpenGLTestContext&) = delete;
    OpenGLTestContext& operator=(const OpenGLTestContext&) = delete;

    bool IsCurrent() const { return current; }

    OpenGLProcAddressFunction GetProcAddress()
    {
        return [this](const char* name) { return reinterpret_cast<void*>(context.getProcAddress(name)); };
    }

    // A framebuffer object with colour and depth, bound as the drawing destination.
    QOpenGLFramebufferObject& BindFramebuffer(int width, int height)
    {
        framebuffer = std::make_unique<QOpenGLFramebufferObject>(width, height,
                                                                 QOpenGLFramebufferObject::CombinedDepthStencil);
        framebuffer->bind();
        return *framebuffer;
    }

private:
    QOffscreenSurface surface;
    QOpenGLContext context;
    bool current = false;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
};

} // namespace VARO::Testing
