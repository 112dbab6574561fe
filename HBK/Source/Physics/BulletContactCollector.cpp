/*
 * Filters the contacts of an overlap query down to a single verdict. Each contact passes through
 * tests of rising cost: its depth, then the filters of the two shapes, and last the caller's
 * callback. The verdict is never reset, so a collector serves one query.
 */
#include "Physics/BulletContactCollector.h"

#include "Physics/BulletPhysicsBrickPlacedGeometry.h"
#include "Physics/BulletShapeCollisionFilter.h"
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"

namespace VARO {

namespace {

// The kind of the shapes of physics primitive elements: bricks.
constexpr u32 brickShape = 0;

} // namespace

BulletContactCollector::BulletContactCollector(PhysicsCollisionCallback* collisionCallback, float tolerance)
    : callback(collisionCallback), depth(static_cast<double>(tolerance) + roundingSlack)
{
}

bool BulletContactCollector::AreLinked(const BulletPhysicsPlacedGeometry* first,
                                       const BulletPhysicsPlacedGeometry* second)
{
    if (!first || !second || !first->GetFilter() || !second->GetFilter())
        return false;
    return first->GetFilter()->Ignores(second->GetFilter());
}

bool BulletContactCollector::OnContact(const KitContact& contact)
{
    if (collides)
        return false;
    // With a tolerance of 0.014 the depth is about 0.01402: a penetration of 0.01401 still counts
    // as touching, one of 0.0141 goes on to the next tests.
    if (contact.penetration <= depth)
        return true;
    const BulletPhysicsPlacedGeometry* first =
        BulletPhysicsPlacedGeometry::OfCollisionGeometry(contact.probe, contact.probeEntry);
    const BulletPhysicsPlacedGeometry* second =
        BulletPhysicsPlacedGeometry::OfCollisionGeometry(contact.other, contact.otherEntry);
    // Linked shapes are settled first, so the callback is not asked about them. A contact whose
    // shape is not found passes neither test and collides.
    if (AreLinked(first, second) || IsAllowed(first, second))
        return true;
    collides = true;
    return false;
}

bool BulletContactCollector::IsAllowed(const BulletPhysicsPlacedGeometry* first,
                                       const BulletPhysicsPlacedGeometry* second)
{
    if (!callback || !first || !second || first->GetKind() != brickShape || second->GetKind() != brickShape)
        return false;
    const auto* firstBrick = dynamic_cast<const BulletPhysicsBrickPlacedGeometry*>(first);
    const auto* secondBrick = dynamic_cast<const BulletPhysicsBrickPlacedGeometry*>(second);
    if (!firstBrick || !secondBrick)
        return false;
    // The kind checked above is what permits the static casts of the elements here and below.
    const PhysicsCollisionVolume firstVolume{
        static_cast<BaseBrickPhysicsPrimitiveElement*>(firstBrick->GetElement()), firstBrick->GetIndex()};
    const PhysicsCollisionVolume secondVolume{
        static_cast<BaseBrickPhysicsPrimitiveElement*>(secondBrick->GetElement()), secondBrick->GetIndex()};
    return callback->IsAllowed(firstVolume, secondVolume) != 0;
}

} // namespace VARO
