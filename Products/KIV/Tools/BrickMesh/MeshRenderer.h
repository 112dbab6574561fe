#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"
#include "BrickMesh/BrickMesh.h"

namespace VARO {

// A perspective camera looking from eye at target.
struct MeshCamera
{
    Vector3 eye = Vector3(3.0f, 2.5f, 4.0f);
    Vector3 target;
    Vector3 up = Vector3(0.0f, 1.0f, 0.0f);
    float fieldOfViewY = 0.6f; // radians

    // A camera looking along viewDirection (from eye towards the box) placed so that the
    // whole box fits the picture.
    static MeshCamera MakeFitting(const BoundingBox& box,
                                  const Vector3& viewDirection = Vector3(-1.0f, -0.8f, -1.3f));
};

// One mesh to draw, placed by transform, in an RGB colour (0xRRGGBB).
struct MeshRenderItem
{
    const BrickMesh* mesh = nullptr;
    Matrix3D transform;
    u32 colour = 0xC91A09;
};

// Pixels top row first, four bytes a pixel in R, G, B, A order.
struct MeshImage
{
    u32 width = 0;
    u32 height = 0;
    BasicArray<u8> rgba;

    u32 GetPixel(u32 x, u32 y) const; // 0xRRGGBB
};

// A small software renderer for previews: z-buffer, Lambert shading with a headlight and a
// key light, outlines where depth jumps, two-by-two supersampling. Back faces are drawn
// magenta, so a wrong winding or a hole in a closed surface shows at once.
class MeshRenderer
{
public:
    static constexpr u32 BackgroundColour = 0xF0F0F0;

    static MeshImage Render(const BasicArray<MeshRenderItem>& items, const MeshCamera& camera, u32 width,
                            u32 height);
};

} // namespace VARO
