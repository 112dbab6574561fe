#pragma once

#include "Base/Color.h"
#include "Base/Geometry/Vector3.h"
#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

// Records of the debug geometry, all in the scene's world space.
struct PhysicsDebugPoint
{
    Vector3 position;
    Color color;
};

struct PhysicsDebugLine
{
    Vector3 start;
    Vector3 end;
    Color color;
};

struct PhysicsDebugTriangle
{
    Vector3 corners[3];
    Vector3 normals[3];
    Color color;
};

// Coloured world-space points, lines and triangles that show a physics scene.
class PhysicsSceneDebugInfo : public IUnknown
{
public:
    // Its own identifier: sharing the physics scene's would let QueryInterface hand out
    // one type for the other.
    static const InterfaceId& GetInterfaceId();

    virtual u32 GetPointCount() = 0;
    virtual const PhysicsDebugPoint* GetPoints() = 0;
    virtual u32 GetLineCount() = 0;
    virtual const PhysicsDebugLine* GetLines() = 0;
    virtual u32 GetTriangleCount() = 0;
    virtual const PhysicsDebugTriangle* GetTriangles() = 0;
};

} // namespace VARO
