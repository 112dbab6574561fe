#pragma once

#include "Render/OpenGLRender/OpenGLTexture2D.h"

namespace VARO {

class OpenGLTextureFactory;

// A depth-component texture that the render targets of one storage size share
// through the factory's list.
class OpenGLTexture2DDepthBuffer : public OpenGLTexture2D
{
public:
    explicit OpenGLTexture2DDepthBuffer(OpenGLRender* render);

    bool Create(const DepthBufferCreateArgs2D& args);

    // Tells the observers; the pixels are the GPU's.
    void Update(u32 face) override { NotifyChanged(face); }
    // Leaves the factory's list, then deletes the texture.
    void ReleaseResources() override;

    void SetSharingFactory(OpenGLTextureFactory* factory) { sharingFactory = factory; }
    OpenGLTextureFactory* GetSharingFactory() const { return sharingFactory; }

private:
    OpenGLTextureFactory* sharingFactory = nullptr;
};

} // namespace VARO
