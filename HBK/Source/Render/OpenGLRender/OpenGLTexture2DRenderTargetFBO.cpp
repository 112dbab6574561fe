#include "Render/OpenGLRender/OpenGLTexture2DRenderTargetFBO.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLTextureFactory.h"

namespace VARO {

OpenGLTexture2DRenderTargetFBO::OpenGLTexture2DRenderTargetFBO(OpenGLRender* owner) : OpenGLTexture2D(owner) {}

bool OpenGLTexture2DRenderTargetFBO::Create(const RenderTargetCreateArgs2D& args, OpenGLTextureFactory& factory)
{
    if (!render->GetExtensions().framebufferObject)
        return false;
    if (render->GetRenderTarget() != nullptr)
        render->SetRenderTarget(nullptr);
    const Format* format = FindRenderTargetFormat(args.format);
    if (format == nullptr)
        return false;
    KeepAlphaMode(*format, args.alphaMode);
    target = GL_TEXTURE_2D;
    SetSizes(args.width, args.height);
    bool created = false;
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        gl.GenFramebuffers(1, &framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
        GLuint texture = 0;
        const bool allocated = MakeRenderTexture(args.wrap, *format, texture);
        name = texture;
        if (!allocated)
            return;
        gl.FramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, name, 0);
        if (args.depthBuffer)
        {
            depthBuffer = factory.GetSharedDepthBuffer(storageSize);
            if (!depthBuffer)
                return;
            gl.FramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                    depthBuffer->GetHandle(0), 0);
        }
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT)
            return;
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.BindFramebuffer(GL_FRAMEBUFFER_EXT, render->GetWindowFramebuffer());
        created = true;
    });
    // A refused target leaves drawing on the window, as a made one does.
    if (!created && framebuffer != 0)
        VARO_OPENGL_GUARDED({ GL().BindFramebuffer(GL_FRAMEBUFFER_EXT, render->GetWindowFramebuffer()); });
    return created;
}

void OpenGLTexture2DRenderTargetFBO::ReleaseResources()
{
    if (framebuffer != 0)
    {
        if (render->GetRenderTarget() != nullptr)
            render->SetRenderTarget(nullptr);
        const GLuint doomed = framebuffer;
        framebuffer = 0;
        VARO_OPENGL_GUARDED({ GL().DeleteFramebuffers(1, &doomed); });
    }
    DeleteTextureName();
}

void OpenGLTexture2DRenderTargetFBO::SetDepthBuffer(Texture* texture)
{
    auto* newDepthBuffer = dynamic_cast<OpenGLTexture2DDepthBuffer*>(texture);
    if (newDepthBuffer == nullptr)
        return;
    depthBuffer = newDepthBuffer;
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        const bool current = render->GetRenderTarget() == this;
        if (!current)
            gl.BindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                newDepthBuffer->GetHandle(0), 0);
        gl.CheckFramebufferStatus(GL_FRAMEBUFFER_EXT);
        if (!current)
            gl.BindFramebuffer(GL_FRAMEBUFFER_EXT, render->GetFramebufferOf(render->GetRenderTarget()));
    });
}

} // namespace VARO
