#pragma once

#include "Render/OpenGLRender/OpenGLTexture2D.h"
#include "Render/OpenGLRender/OpenGLTexture2DDepthBuffer.h"

namespace VARO {

class OpenGLTextureFactory;
struct OpenGLDispatch;

// A 2D texture drawn into through a framebuffer object of its own, with the shared depth
// buffer of its storage size when asked for: what the single and the multiple render
// targets have in common.
class OpenGLFramebufferTexture2D : public OpenGLTexture2D
{
public:
    void Update(u32 face) override { NotifyChanged(face); }

    OpenGLTexture2DDepthBuffer* GetDepthBuffer() const { return depthBuffer.Get(); }
    GLuint GetFramebuffer() const { return framebuffer; }

protected:
    explicit OpenGLFramebufferTexture2D(OpenGLRender* render);

    // Leaves the current target and takes the sizes; null when the driver has no
    // framebuffer objects or the format is no render-target format.
    const Format* PrepareTarget(u32 formatCode, u32 requestedAlphaMode, u32 width, u32 height);
    // Run inside a guarded block: the framebuffer is made and bound.
    void MakeFramebuffer(const OpenGLDispatch& gl);
    // Run inside a guarded block, with the framebuffer bound; false when no depth buffer
    // could be had.
    bool AttachSharedDepthBuffer(const OpenGLDispatch& gl, OpenGLTextureFactory& factory);
    // Run inside a guarded block: false when the framebuffer is incomplete; otherwise
    // drawing goes back to the window.
    bool CompleteFramebuffer(const OpenGLDispatch& gl);
    // A refused target leaves drawing on the window, as a made one does.
    void ReturnToWindowAfterRefusal();
    void ReleaseFramebuffer();

    GLuint framebuffer = 0;
    RefPointer<OpenGLTexture2DDepthBuffer> depthBuffer;
};

} // namespace VARO
