#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

namespace VARO {

class Brick;
class Material;
class Part;
class Render;
class SelectableMesh;
class VertexBuffer;

// Boxes and rings the building view and its tools draw round bricks.
class KIVSceneGeometry
{
public:
    // Box matrices (KIVSceneGeometry.cpp): map the unit cube onto the brick's or the part's
    // box in world space, grown by 0.025 on every side when asked.
    static void GetBoundingBoxMatrix(Brick* brick, Matrix3D& matrix, bool grow);
    static void GetPartBoundingBoxMatrix(Part* part, Matrix3D& matrix, bool grow);

    // Rotation handles (KIVSceneGeometryRings.cpp): a ring of radius 1 round the y axis whose
    // texture repeats four times, drawn from one half of the texture.
    static RefPointer<VertexBuffer> CreateCircleMesh(Render* render, bool firstTextureHalf, float height,
                                                     u32 segments);
    static RefPointer<SelectableMesh> CreateRotationHandle(Render* render, Material* material,
                                                           bool firstTextureHalf, float height, u32 segments);
};

} // namespace VARO
