/*
 * Renders into one colour texture attached to a framebuffer object. Create makes the framebuffer,
 * then the texture, then attaches the factory's shared depth buffer when asked; SetDepthBuffer can
 * swap in another one later.
 */
#include "Render/OpenGLRender/OpenGLTexture2DRenderTargetFBO.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLTextureFactory.h"

namespace VARO {

OpenGLTexture2DRenderTargetFBO::OpenGLTexture2DRenderTargetFBO(OpenGLRender* owner)
    : OpenGLFramebufferTexture2D(owner)
{
}

bool OpenGLTexture2DRenderTargetFBO::Create(const RenderTargetCreateArgs2D& args,
                                            OpenGLTextureFactory& factory)
{
    const Format* format = PrepareTarget(args.format, args.alphaMode, args.width, args.height);
    if (format == nullptr)
        return false;
    bool created = false;
    // The name is stored before the allocation result is tested, so that a texture whose storage
    // was refused can still be deleted by ReleaseResources.
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        MakeFramebuffer(gl);
        GLuint texture = 0;
        const bool allocated = MakeRenderTexture(args.wrap, *format, texture);
        name = texture;
        if (!allocated)
            return;
        gl.FramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, name, 0);
        if (args.depthBuffer && !AttachSharedDepthBuffer(gl, factory))
            return;
        created = CompleteFramebuffer(gl);
    });
    if (!created)
        ReturnToWindowAfterRefusal();
    return created;
}

void OpenGLTexture2DRenderTargetFBO::ReleaseResources()
{
    ReleaseFramebuffer();
    DeleteTextureName();
}

void OpenGLTexture2DRenderTargetFBO::SetDepthBuffer(Texture* texture)
{
    // The cast gives null both for a null texture and for another kind, and the present attachment
    // then stays.
    auto* newDepthBuffer = dynamic_cast<OpenGLTexture2DDepthBuffer*>(texture);
    if (newDepthBuffer == nullptr)
        return;
    depthBuffer = newDepthBuffer;
    // Attaching works on the bound framebuffer. When this texture is not the renderer's current
    // target, its framebuffer is bound for the change and the current target's is bound again
    // afterwards, so later drawing still lands where it did.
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
