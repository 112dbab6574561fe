/*
 * Gives each cube face its own drawable bitmap, on top of the plain cube map's setup.
 */
#pragma once

#include "Render/OpenGLRender/OpenGLBitmapObject.h"
#include "Render/OpenGLRender/OpenGLTextureCube.h"

namespace VARO {

// A cube map with one CPU bitmap per face.
class OpenGLTextureCubeMutable : public OpenGLTextureCube
{
public:
    explicit OpenGLTextureCubeMutable(OpenGLRender* render);

    bool Create(const MutableCreateArgsCube& args);

    bool IsMutable() const override { return true; }
    RefPointer<BitmapObject> GetBitmap(u32 face) override;
    // Uploads that face alone and tells the observers; faces past 5 are ignored.
    void Update(u32 face) override;
    void ReleaseResources() override;

private:
    // Indexed by face; null where Create did not get that far.
    RefPointer<OpenGLBitmapObject> bitmaps[kFaceCount];
    GLenum pixelFormat = 0;
    GLenum pixelType = 0;
};

} // namespace VARO
