#pragma once

#include "Render/OpenGLRender/OpenGLFramebufferTexture2D.h"

namespace VARO {

// Up to four colour textures in one framebuffer object; the first is the
// texture's own name.
class OpenGLTexture2DMultipleRenderTargetFBO : public OpenGLFramebufferTexture2D
{
public:
    static constexpr u32 kMaximumCount = 4;

    explicit OpenGLTexture2DMultipleRenderTargetFBO(OpenGLRender* render);

    bool Create(const MultipleRenderTargetCreateArgs2D& args, OpenGLTextureFactory& factory);

    // The index-th colour texture.
    u32 GetHandle(u32 index) const override;
    void ReleaseResources() override;

    u32 GetCount() const { return count; }

private:
    GLuint colorTextures[kMaximumCount] = {0, 0, 0, 0};
    u32 count = 0;
};

} // namespace VARO
