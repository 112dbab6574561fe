#pragma once

#include "Base/Types.h"
#include "Physics/Kit/KitProbeOperations.h"

namespace VARO {

class BulletPhysicsPlacedGeometry;
class PhysicsCollisionCallback;

// Decides which contacts of an overlap test are collisions: those deeper than the
// tolerance, between shapes that no filter links, that the caller does not allow. Only
// two brick shapes are offered to the caller; a deep contact with anything else collides.
// The first collision ends the query.
class BulletContactCollector : public KitContactSubscriber
{
public:
    // Placement tests and hit tests.
    static constexpr float placementTolerance = 0.014f;
    // The collision check of the solvers.
    static constexpr float checkTolerance = 0.0139f;
    // Sizes and placements come in single precision: two shapes that touch through their
    // margins overlap by the tolerance give or take this much, and that is still touching.
    static constexpr double roundingSlack = 2e-5;

    // Without a callback every deep contact between linked-free shapes collides.
    BulletContactCollector(PhysicsCollisionCallback* callback, float tolerance);

    bool OnContact(const KitContact& contact) override;
    bool Collides() const { return collides; }

    // Whether the shapes' filters keep the pair from being tested at all.
    static bool AreLinked(const BulletPhysicsPlacedGeometry* first,
                          const BulletPhysicsPlacedGeometry* second);

private:
    bool IsAllowed(const BulletPhysicsPlacedGeometry* first, const BulletPhysicsPlacedGeometry* second);

    PhysicsCollisionCallback* callback;
    // The single-precision tolerance widened, with the slack for rounding.
    double depth;
    bool collides = false;
};

} // namespace VARO
