#pragma once

#include "Physics/Kit/KitUniverse.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace VARO {

// Counts the contacts of a pair test and keeps the deepest penetration.
class KitIntersectionCollector : public btCollisionWorld::ContactResultCallback
{
public:
    KitIntersection result;

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        ++result.contactCount;
        result.deepestPenetration = std::max(result.deepestPenetration, -static_cast<double>(point.getDistance()));
        return 0;
    }
};

} // namespace VARO
