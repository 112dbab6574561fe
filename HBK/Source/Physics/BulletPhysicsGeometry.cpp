/*
 * Supplies the id by which QueryInterface finds a geometry's kit side.
 */
#include "Physics/BulletPhysicsGeometry.h"

#include "PhysicsInterfaces/KitInterfaceIds.h"

namespace VARO {

const InterfaceId& BulletPhysicsGeometry::GetInterfaceId()
{
    return GetBulletPhysicsGeometryInterfaceId();
}

} // namespace VARO
