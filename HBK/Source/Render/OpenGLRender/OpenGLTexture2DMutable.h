#pragma once

#include "Render/OpenGLRender/OpenGLBitmapObject.h"
#include "Render/OpenGLRender/OpenGLTexture2D.h"

namespace VARO {

// A two-dimensional texture with a CPU bitmap that the program draws into and
// commits.
class OpenGLTexture2DMutable : public OpenGLTexture2D
{
public:
    explicit OpenGLTexture2DMutable(OpenGLRender* render);

    bool Create(const MutableCreateArgs2D& args);

    bool IsMutable() const override { return true; }
    RefPointer<BitmapObject> GetBitmap(u32 face) override;
    // Uploads the bitmap and tells the observers.
    void Update(u32 face) override;
    void ReleaseResources() override;

private:
    RefPointer<OpenGLBitmapObject> bitmap;
    GLenum pixelFormat = 0;
    GLenum pixelType = 0;
};

} // namespace VARO
