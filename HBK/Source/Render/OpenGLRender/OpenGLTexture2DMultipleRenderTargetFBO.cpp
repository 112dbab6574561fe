/*
 * Renders into one to four colour textures through a single framebuffer object. Create allocates
 * and attaches them in order, adds the shared depth buffer when asked, and then has the
 * framebuffer checked for completeness.
 */
#include "Render/OpenGLRender/OpenGLTexture2DMultipleRenderTargetFBO.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLTextureFactory.h"

namespace VARO {

OpenGLTexture2DMultipleRenderTargetFBO::OpenGLTexture2DMultipleRenderTargetFBO(OpenGLRender* owner)
    : OpenGLFramebufferTexture2D(owner)
{
}

bool OpenGLTexture2DMultipleRenderTargetFBO::Create(const MultipleRenderTargetCreateArgs2D& args,
                                                    OpenGLTextureFactory& factory)
{
    if (args.count < 1 || args.count > kMaximumCount)
        return false;
    const Format* format = PrepareTarget(args.format, args.alphaMode, args.width, args.height);
    if (format == nullptr)
        return false;
    bool created = false;
    // The count rises before the result is tested, because a refused texture still has a name to
    // delete. If the third of four is refused, count is 3 and ReleaseResources deletes three
    // names.
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        MakeFramebuffer(gl);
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
        if (args.depthBuffer && !AttachSharedDepthBuffer(gl, factory))
            return;
        created = CompleteFramebuffer(gl);
    });
    if (!created)
        ReturnToWindowAfterRefusal();
    return created;
}

u32 OpenGLTexture2DMultipleRenderTargetFBO::GetHandle(u32 index) const
{
    // With two textures, index 2 falls back to the first one's name.
    return index < count ? colorTextures[index] : name;
}

void OpenGLTexture2DMultipleRenderTargetFBO::ReleaseResources()
{
    ReleaseFramebuffer();
    if (count > 0)
    {
        const GLsizei doomedCount = static_cast<GLsizei>(count);
        // Zeroed so that a repeated release does not delete the same names again.
        count = 0;
        VARO_OPENGL_GUARDED({ GL().DeleteTextures(doomedCount, colorTextures); });
    }
    // This is the first colour texture's name, already deleted above, so it is just forgotten
    // here.
    name = kNoName;
}

} // namespace VARO
