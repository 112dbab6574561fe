#pragma once

#include "Render/OpenGLRender/OpenGLFramebufferTexture2D.h"

namespace VARO {

// One colour texture in a framebuffer object, with the shared depth buffer of
// its storage size when asked for.
class OpenGLTexture2DRenderTargetFBO : public OpenGLFramebufferTexture2D
{
public:
    explicit OpenGLTexture2DRenderTargetFBO(OpenGLRender* render);

    bool Create(const RenderTargetCreateArgs2D& args, OpenGLTextureFactory& factory);
    void ReleaseResources() override;

    // Anything but a depth buffer is ignored.
    void SetDepthBuffer(Texture* texture);
};

} // namespace VARO
