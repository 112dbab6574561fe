/*
 * Describes a volume texture that adds a depth to the width and height kept by its base.
 */
#pragma once

#include "Render/OpenGLRender/OpenGLTexture.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

// A three-dimensional texture given at creation.
class OpenGLTexture3D : public OpenGLTexture
{
public:
    explicit OpenGLTexture3D(OpenGLRender* render);

    bool Create(const CreateArgs3D& args);

    s32 GetType() const override { return kThreeDimensional; }
    float GetDepth() const { return depth; }
    float GetStorageDepth() const { return storageDepth; }

private:
    // For 5 slices this is 5 and storageDepth is 8; both stay 0 until Create fills them.
    float depth = 0.0f;
    float storageDepth = 0.0f;
};

} // namespace VARO
