/*
 * Builds a framebuffer object around a 2D texture in small steps: settle the format and sizes,
 * create and bind the framebuffer, attach the shared depth buffer, then check completeness.
 * Attaching and checking act on whatever framebuffer is bound, so they belong after
 * MakeFramebuffer and before drawing returns to the window. The framebuffer name doubles as state,
 * with zero meaning that there is nothing to unbind or delete.
 */
#include "Render/OpenGLRender/OpenGLFramebufferTexture2D.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLDispatch.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLTextureFactory.h"

namespace VARO {

OpenGLFramebufferTexture2D::OpenGLFramebufferTexture2D(OpenGLRender* owner) : OpenGLTexture2D(owner) {}

const OpenGLTexture::Format* OpenGLFramebufferTexture2D::PrepareTarget(u32 formatCode, u32 requestedAlphaMode,
                                                                       u32 width, u32 height)
{
    if (!render->GetExtensions().framebufferObject)
        return nullptr;
    // MakeFramebuffer binds without telling the renderer, so its recorded target is cleared first.
    // Otherwise a later SetRenderTarget with that same target would return early while the window
    // is really bound.
    if (render->GetRenderTarget() != nullptr)
        render->SetRenderTarget(nullptr);
    const Format* format = FindRenderTargetFormat(formatCode);
    if (format == nullptr)
        return nullptr;
    KeepAlphaMode(*format, requestedAlphaMode);
    target = GL_TEXTURE_2D;
    SetSizes(width, height);
    return format;
}

void OpenGLFramebufferTexture2D::MakeFramebuffer(const OpenGLDispatch& gl)
{
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
}

bool OpenGLFramebufferTexture2D::AttachSharedDepthBuffer(const OpenGLDispatch& gl,
                                                         OpenGLTextureFactory& factory)
{
    depthBuffer = factory.GetSharedDepthBuffer(storageSize);
    if (!depthBuffer)
        return false;
    gl.FramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                            depthBuffer->GetHandle(0), 0);
    return true;
}

bool OpenGLFramebufferTexture2D::CompleteFramebuffer(const OpenGLDispatch& gl)
{
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT)
        return false;
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER_EXT, render->GetWindowFramebuffer());
    return true;
}

void OpenGLFramebufferTexture2D::ReturnToWindowAfterRefusal()
{
    if (framebuffer != 0)
        VARO_OPENGL_GUARDED({ GL().BindFramebuffer(GL_FRAMEBUFFER_EXT, render->GetWindowFramebuffer()); });
}

void OpenGLFramebufferTexture2D::ReleaseFramebuffer()
{
    if (framebuffer == 0)
        return;
    if (render->GetRenderTarget() != nullptr)
        render->SetRenderTarget(nullptr);
    // The member is zeroed before the guarded delete, so a second call returns at once and cannot
    // delete the name twice.
    const GLuint doomed = framebuffer;
    framebuffer = 0;
    VARO_OPENGL_GUARDED({ GL().DeleteFramebuffers(1, &doomed); });
}

} // namespace VARO
