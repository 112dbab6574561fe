#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

// What the renderer needs of a texture to bind it on a unit and to draw into it.
class Texture : public virtual Object
{
public:
    enum Type
    {
        kTwoDimensional = 1,
        kThreeDimensional = 2,
        kCube = 3,
    };

    virtual s32 GetType() const = 0;
    // The OpenGL name of one frame's image.
    virtual u32 GetHandle(u32 frame) const = 0;
    // The size of the image as stored (render targets: the drawing size).
    virtual Vector2 GetStorageSize() const = 0;
    // Drops the OpenGL objects while the context still exists.
    virtual void ReleaseResources() = 0;
};

} // namespace VARO
