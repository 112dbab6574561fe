#pragma once

#include "Base/Types.h"

#include <memory>

namespace VARO {

class BulletPhysicsGeometry;
class KitCollisionGeometry;
class Matrix3D;

// Makes the kit collision geometry that puts a shared geometry at a placement: a height
// field turned so its samples run along x and z with y up, its first sample at the
// placement; a configurable geometry as the composite of the given configuration, which
// all geometries showing that configuration share.
class BulletCollisionGeometryMaker
{
public:
    static std::unique_ptr<KitCollisionGeometry> Make(BulletPhysicsGeometry& geometry, u32 configuration,
                                                      const Matrix3D& placement);
    // Moves a made geometry to another placement.
    static void Place(KitCollisionGeometry& made, BulletPhysicsGeometry& geometry, const Matrix3D& placement);
    // Shows another configuration in a geometry made from a configurable geometry.
    static void ShowConfiguration(KitCollisionGeometry& made, BulletPhysicsGeometry& geometry,
                                  u32 configuration);
};

} // namespace VARO
