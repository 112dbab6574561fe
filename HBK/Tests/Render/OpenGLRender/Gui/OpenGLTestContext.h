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
    QOpenGLContext& GetContext() { return context; }

    // Current again, drawing into the bound framebuffer, as the window's view makes
    // its context current.
    bool MakeCurrent()
    {
        if (!context.makeCurrent(&surface))
            return false;
        if (framebuffer)
            framebuffer->bind();
        return true;
    }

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

// Another context that shares the objects of a test context but not its framebuffers,
// like the one the desktop's compositing leaves current after it shows a window.
class SharingTestContext
{
public:
    explicit SharingTestContext(OpenGLTestContext& shared)
    {
        const QSurfaceFormat format = shared.GetContext().format();
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        context.setShareContext(&shared.GetContext());
        created = context.create() && QOpenGLContext::areSharing(&context, &shared.GetContext());
    }
    SharingTestContext(const SharingTestContext&) = delete;
    SharingTestContext& operator=(const SharingTestContext&) = delete;

    bool MakeCurrent() { return created && context.makeCurrent(&surface); }

private:
    QOffscreenSurface surface;
    QOpenGLContext context;
    bool created = false;
};

} // namespace VARO::Testing
