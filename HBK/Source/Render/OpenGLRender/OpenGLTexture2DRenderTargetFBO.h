#pragma once

#include "Render/OpenGLRender/OpenGLTexture2D.h"
#include "Render/OpenGLRender/OpenGLTexture2DDepthBuffer.h"

namespace VARO {

class OpenGLTextureFactory;

// One colour texture in a framebuffer object, with the shared depth buffer of
// its storage size when asked for.
class OpenGLTexture2DRenderTargetFBO : public OpenGLTexture2D
{
public:
    explicit OpenGLTexture2DRenderTargetFBO(OpenGLRender* render);

    bool Create(const RenderTargetCreateArgs2D& args, OpenGLTextureFactory& factory);

    void Update(u32 face) override { NotifyChanged(face); }
    void ReleaseResources() override;

    // Anything but a depth buffer is ignored.
    void SetDepthBuffer(Texture* texture);
    OpenGLTexture2DDepthBuffer* GetDepthBuffer() const { return depthBuffer.Get(); }
    GLuint GetFramebuffer() const { return framebuffer; }

private:
    GLuint framebuffer = 0;
    RefPointer<OpenGLTexture2DDepthBuffer> depthBuffer;
};

} // namespace VARO
