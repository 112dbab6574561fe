#pragma once

#include "Physics/Kit/KitTransform.h"
#include "Physics/Kit/KitUniverse.h"

namespace VARO {

class KitCollisionGeometry;
class KitPart;

// An axis-aligned box in world coordinates.
struct KitBounds
{
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};

    bool Overlaps(const KitBounds& other) const;
    // Grown to hold the same box moved by displacement.
    void Sweep(const double displacement[3]);
};

// The queries of the hit test and the casts, one geometry against one other, each at a
// world transform the caller gives: the probe and the shapes it meets need not stand in
// the universe, and the caller knows which shape each geometry is.
class KitCastOperations
{
public:
    // Where a geometry stands: its transform, through the composites above it, under its
    // part's pose when it belongs to one.
    static KitTransform GetWorldTransform(const KitCollisionGeometry& geometry);
    static KitBounds GetBounds(const KitCollisionGeometry& geometry, const KitTransform& world);
    // The bounds of all the part's geometries where it stands: those the universe keeps for
    // it when it is in one (a little larger), else computed.
    static KitBounds GetBounds(const KitPart& part);
    // Touching contacts count; penetrating ones deepen the answer.
    static KitIntersection Intersect(const KitCollisionGeometry& first, const KitTransform& firstWorld,
                                     const KitCollisionGeometry& second, const KitTransform& secondWorld);
    // The earliest time of impact (0 to 1) of moving, carried from movingWorld by
    // displacement, against the resting target; false when they never meet. Bullet sweeps
    // convex shapes only, so every convex piece of a composite is swept and the earliest
    // impact counts. Pieces that already overlap the target at the start meet it at 0.
    static bool Sweep(const KitCollisionGeometry& moving, const KitTransform& movingWorld,
                      const double displacement[3], const KitCollisionGeometry& target,
                      const KitTransform& targetWorld, double& timeOfImpact);
    // The fraction of the segment from..to at which it first meets target; false when it
    // misses.
    static bool CastRay(const double from[3], const double to[3], const KitCollisionGeometry& target,
                        const KitTransform& targetWorld, double& fraction);
};

} // namespace VARO
