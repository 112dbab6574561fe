/*
 * Wraps a kit sphere whose radius includes the shared margin: the constructor adds it and
 * GetRadius takes it off again, so callers see the radius they asked for plus any inflation.
 */
#include "Physics/BulletPhysicsGeometrySphere.h"

#include "Physics/BulletSharedMargin.h"
#include "Physics/Kit/KitGeometry.h"

namespace VARO {

BulletPhysicsGeometrySphere::BulletPhysicsGeometrySphere(float askedRadius)
    : radius(askedRadius + BulletSharedMargin::perSide)
{
    kitGeometry = KitGeometry::MakeSphere(radius);
}

float BulletPhysicsGeometrySphere::GetRadius()
{
    return static_cast<float>(kitGeometry->GetRadius() - BulletSharedMargin::perSide);
}

void BulletPhysicsGeometrySphere::Inflate(float delta)
{
    kitGeometry->SetRadius(BulletSharedMargin::Grown(kitGeometry->GetRadius(), delta));
}

void BulletPhysicsGeometrySphere::Restore()
{
    // The stored radius already includes the margin, so nothing is added here.
    kitGeometry->SetRadius(radius);
}

} // namespace VARO
