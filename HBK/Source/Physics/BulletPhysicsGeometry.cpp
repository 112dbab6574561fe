#include "Physics/BulletPhysicsGeometry.h"

#include "Physics/Interfaces/KitInterfaceIds.h"

namespace VARO {

const InterfaceId& BulletPhysicsGeometry::GetInterfaceId()
{
    return GetBulletPhysicsGeometryInterfaceId();
}

} // namespace VARO
