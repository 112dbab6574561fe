#include "Physics/Kit/KitUniverse.h"

#include "Physics/Kit/KitCollisionGeometry.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace VARO {

namespace {

class IntersectionCollector : public btCollisionWorld::ContactResultCallback
{
public:
    KitIntersection result;

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        ++result.contactCount;
        result.deepestPenetration = std::max(result.deepestPenetration, -point.getDistance());
        return 0;
    }
};

} // namespace

KitUniverse::KitUniverse()
    : configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get()))
{
}

KitUniverse::~KitUniverse() = default;

void KitUniverse::SetGravity(double x, double y, double z)
{
    world->setGravity(btVector3(x, y, z));
}

void KitUniverse::GetGravity(double& x, double& y, double& z) const
{
    const btVector3 gravity = world->getGravity();
    x = gravity.x();
    y = gravity.y();
    z = gravity.z();
}

KitIntersection KitUniverse::Intersect(const KitCollisionGeometry& first, const KitCollisionGeometry& second) const
{
    if (first.GetState() != KitGeometryState::Enabled || second.GetState() != KitGeometryState::Enabled)
        return {};
    IntersectionCollector collector;
    world->contactPairTest(first.GetCollisionObject(), second.GetCollisionObject(), collector);
    return collector.result;
}

} // namespace VARO
