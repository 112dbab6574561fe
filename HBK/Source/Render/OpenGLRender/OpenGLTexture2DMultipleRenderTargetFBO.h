#pragma once

#include "Render/OpenGLRender/OpenGLTexture2D.h"
#include "Render/OpenGLRender/OpenGLTexture2DDepthBuffer.h"

namespace VARO {

class OpenGLTextureFactory;

// Up to four colour textures in one framebuffer object; the first is the
// texture's own name.
class OpenGLTexture2DMultipleRenderTargetFBO : public OpenGLTexture2D
{
public:
    static constexpr u32 kMaximumCount = 4;

    explicit OpenGLTexture2DMultipleRenderTargetFBO(OpenGLRender* render);

    bool Create(const MultipleRenderTargetCreateArgs2D& args, OpenGLTextureFactory& factory);

    void Update(u32 face) override { NotifyChanged(face); }
    // The index-th colour texture.
    u32 GetHandle(u32 index) const override;
    void ReleaseResources() override;

    OpenGLTexture2DDepthBuffer* GetDepthBuffer() const { return depthBuffer.Get(); }
    GLuint GetFramebuffer() const { return framebuffer; }
    u32 GetCount() const { return count; }

private:
    GLuint colorTextures[kMaximumCount] = {0, 0, 0, 0};
    u32 count = 0;
    GLuint framebuffer = 0;
    RefPointer<OpenGLTexture2DDepthBuffer> depthBuffer;
};

} // namespace VARO
