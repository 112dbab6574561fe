#include "Render/OpenGLRender/OpenGLTexture2DMultipleRenderTargetFBO.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLTextureFactory.h"

namespace VARO {

OpenGLTexture2DMultipleRenderTargetFBO::OpenGLTexture2DMultipleRenderTargetFBO(OpenGLRender* owner)
    : OpenGLTexture2D(owner)
{
}

bool OpenGLTexture2DMultipleRenderTargetFBO::Create(const MultipleRenderTargetCreateArgs2D& args,
                                                    OpenGLTextureFactory& factory)
{
    if (!render->GetExtensions().framebufferObject || args.count < 1 || args.count > kMaximumCount)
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
        for (u32 index = 0; index < args.count; ++index)
        {
            const bool allocated = MakeRenderTexture(args.wrap, *format, colorTextures[index]);
            count = index + 1;
            if (!allocated)
                return;
            gl.FramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + index, GL_TEXTURE_2D,
                                    colorTextures[index], 0);
        }
        name = colorTextures[0];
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

u32 OpenGLTexture2DMultipleRenderTargetFBO::GetHandle(u32 index) const
{
    return index < count ? colorTextures[index] : name;
}

void OpenGLTexture2DMultipleRenderTargetFBO::ReleaseResources()
{
    if (framebuffer != 0)
    {
        if (render->GetRenderTarget() != nullptr)
            render->SetRenderTarget(nullptr);
        const GLuint doomed = framebuffer;
        framebuffer = 0;
        VARO_OPENGL_GUARDED({ GL().DeleteFramebuffers(1, &doomed); });
    }
    if (count > 0)
    {
        const GLsizei doomedCount = static_cast<GLsizei>(count);
        count = 0;
        VARO_OPENGL_GUARDED({ GL().DeleteTextures(doomedCount, colorTextures); });
    }
    name = kNoName;
}

} // namespace VARO
