/*
 * Answers overlap, sweep, ray and bounds questions about kit geometries by handing their Bullet
 * shapes to Bullet's single-pair queries. Poses are converted to Bullet transforms, and shapes are
 * wrapped in temporary collision objects that are never added to a world. Overlap tests go through
 * one shared, empty query world, while sweeps and rays use Bullet's static functions. A sweep runs
 * the overlap test first for each convex piece, and casts only the pieces that start free.
 */
#include "Physics/Kit/KitCastOperations.h"

#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitIntersectionCollector.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/Kit/KitTransformConversion.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace VARO {

namespace {

// A collision world without objects: only its dispatcher answers the pairwise questions.
struct QueryWorld
{
    // The order of the members matters: the dispatcher and the world take the addresses of those
    // above them, which must be built earlier and destroyed later.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btSimpleBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
};

// Main thread only, as every cast is.
btCollisionWorld& GetQueryWorld()
{
    // Built on the first call and kept, so later queries don't pay for the configuration and
    // dispatcher again.
    static QueryWorld query;
    return query.world;
}

// A collision object for one query: the geometry's shape at the given place.
struct PlacedObject
{
    PlacedObject(const btCollisionShape* shape, const btTransform& world)
    {
        // Bullet asks for a non-const shape. The object only points at it, so the shape must
        // outlive the query.
        object.setCollisionShape(const_cast<btCollisionShape*>(shape));
        object.setWorldTransform(world);
    }

    btCollisionObject object;
};

const btCollisionShape* ShapeOf(const KitCollisionGeometry& geometry)
{
    return geometry.GetShape();
}

KitIntersection IntersectShapes(const btCollisionShape* first, const btTransform& firstWorld,
                                const btCollisionShape* second, const btTransform& secondWorld)
{
    PlacedObject a(first, firstWorld);
    PlacedObject b(second, secondWorld);
    KitIntersectionCollector collector;
    // Neither object needs to be in the world: the pair test gets its collision algorithm from the
    // dispatcher and passes each contact to the collector.
    GetQueryWorld().contactPairTest(&a.object, &b.object, collector);
    return collector.result;
}

// Every convex piece of a shape with its world transform; composites are opened, concave
// shapes (height fields) left out.
void VisitConvexPieces(const btCollisionShape* shape, const btTransform& world,
                       const std::function<void(const btConvexShape*, const btTransform&)>& visit)
{
    if (shape->isCompound())
    {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        // A child's transform is relative to its compound, so the poses multiply on the way down:
        // without rotation, a child at x = 1 in a compound at x = 5 is visited at x = 6.
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            VisitConvexPieces(compound->getChildShape(i), world * compound->getChildTransform(i), visit);
        return;
    }
    if (shape->isConvex())
        visit(static_cast<const btConvexShape*>(shape), world);
}

} // namespace

bool KitBounds::Overlaps(const KitBounds& other) const
{
    // The comparisons are strict, so boxes that only touch overlap: 0..1 and 1..2 do, on any axis.
    for (int i = 0; i < 3; ++i)
        if (max[i] < other.min[i] || other.max[i] < min[i])
            return false;
    return true;
}

void KitBounds::Sweep(const double displacement[3])
{
    for (int i = 0; i < 3; ++i)
    {
        // Only the side facing the motion moves, so the start stays covered: 0..1 swept by -2
        // becomes -2..1, and by 2 becomes 0..3.
        if (displacement[i] < 0)
            min[i] += displacement[i];
        else
            max[i] += displacement[i];
    }
}

KitTransform KitCastOperations::GetWorldTransform(const KitCollisionGeometry& geometry)
{
    // A part's root composite keeps the identity: the part's pose places it.
    KitTransform world = geometry.GetTransform();
    // Each outer transform multiplies from the left: a geometry in A, itself in B, ends as B * A *
    // geometry.
    for (const KitCollisionGeometry* level = geometry.GetParent(); level; level = level->GetParent())
        world = level->GetTransform() * world;
    // GetPart also looks through the parents, so a nested child finds its body here. The pose is
    // applied once, after all the composites.
    if (KitPart* part = geometry.GetPart())
        world = part->GetTransform() * world;
    return world;
}

KitBounds KitCastOperations::GetBounds(const KitCollisionGeometry& geometry, const KitTransform& world)
{
    btVector3 low, high;
    ShapeOf(geometry)->getAabb(ToBulletTransform(world), low, high);
    KitBounds bounds;
    for (int i = 0; i < 3; ++i)
    {
        bounds.min[i] = low[i];
        bounds.max[i] = high[i];
    }
    return bounds;
}

KitBounds KitCastOperations::GetBounds(const KitPart& part)
{
    const btRigidBody* body = part.GetBody();
    btVector3 low, high;
    // A body has a broadphase handle only while it is in a Bullet world, so the handle is checked
    // before its stored bounds are read.
    if (part.GetUniverse() && body->getBroadphaseHandle())
    {
        low = body->getBroadphaseHandle()->m_aabbMin;
        high = body->getBroadphaseHandle()->m_aabbMax;
    }
    else
    {
        body->getCollisionShape()->getAabb(body->getWorldTransform(), low, high);
    }
    KitBounds bounds;
    for (int i = 0; i < 3; ++i)
    {
        bounds.min[i] = low[i];
        bounds.max[i] = high[i];
    }
    return bounds;
}

KitIntersection KitCastOperations::Intersect(const KitCollisionGeometry& first,
                                             const KitTransform& firstWorld,
                                             const KitCollisionGeometry& second,
                                             const KitTransform& secondWorld)
{
    return IntersectShapes(ShapeOf(first), ToBulletTransform(firstWorld), ShapeOf(second),
                           ToBulletTransform(secondWorld));
}

bool KitCastOperations::Sweep(const KitCollisionGeometry& moving, const KitTransform& movingWorld,
                              const double displacement[3], const KitCollisionGeometry& target,
                              const KitTransform& targetWorld, double& timeOfImpact)
{
    const btTransform targetPose = ToBulletTransform(targetWorld);
    const btCollisionShape* targetShape = ShapeOf(target);
    const btVector3 step(displacement[0], displacement[1], displacement[2]);
    PlacedObject targetObject(targetShape, targetPose);
    bool met = false;
    // 1 stands for the whole displacement. As the comparison below is <=, an impact exactly at the
    // end still counts.
    double earliest = 1.0;
    VisitConvexPieces(ShapeOf(moving), ToBulletTransform(movingWorld),
                      [&](const btConvexShape* piece, const btTransform& from) {
                          // Nothing can come earlier than 0, so the remaining pieces are skipped;
                          // the visit itself has no way to stop.
                          if (met && earliest == 0.0)
                              return;
                          // Overlap at the start is settled here rather than left to the cast. A
                          // piece that merely touches, with no penetration, still goes on to the
                          // cast.
                          const KitIntersection start = IntersectShapes(piece, from, targetShape, targetPose);
                          if (start.contactCount > 0 && start.deepestPenetration > 0.0)
                          {
                              met = true;
                              earliest = 0.0;
                              return;
                          }
                          btTransform to = from;
                          // Only the origin moves: the piece keeps its rotation throughout the
                          // sweep.
                          to.setOrigin(from.getOrigin() + step);
                          btCollisionWorld::ClosestConvexResultCallback closest(from.getOrigin(),
                                                                                to.getOrigin());
                          btCollisionWorld::objectQuerySingle(piece, from, to, &targetObject.object,
                                                              targetShape, targetPose, closest, 0.0);
                          // Keeps the smallest fraction over the pieces: hits at 0.6, 0.3 and 0.8
                          // leave 0.3.
                          if (closest.hasHit() && closest.m_closestHitFraction <= earliest)
                          {
                              met = true;
                              earliest = closest.m_closestHitFraction;
                          }
                      });
    // On a miss the caller's timeOfImpact stays as it was.
    if (met)
        timeOfImpact = earliest;
    return met;
}

bool KitCastOperations::CastRay(const double from[3], const double to[3], const KitCollisionGeometry& target,
                                const KitTransform& targetWorld, double& fraction)
{
    const btVector3 start(from[0], from[1], from[2]);
    const btVector3 end(to[0], to[1], to[2]);
    // The ray's ends are passed as poses, of which only the origins matter, hence the identity
    // rotation.
    btTransform startPose;
    startPose.setIdentity();
    startPose.setOrigin(start);
    btTransform endPose;
    endPose.setIdentity();
    endPose.setOrigin(end);
    const btTransform targetPose = ToBulletTransform(targetWorld);
    PlacedObject targetObject(ShapeOf(target), targetPose);
    btCollisionWorld::ClosestRayResultCallback closest(start, end);
    btCollisionWorld::rayTestSingle(startPose, endPose, &targetObject.object, ShapeOf(target), targetPose,
                                    closest);
    if (!closest.hasHit())
        return false;
    // Written only on a hit: a ray from x = 0 to x = 10 that meets the target at x = 4 gives 0.4.
    fraction = closest.m_closestHitFraction;
    return true;
}

} // namespace VARO
