/*
 * Passes a capsule's size to a kit shape and keeps the original radius, so that Restore can undo
 * any number of inflations.
 */
#include "Physics/BulletPhysicsGeometryCapsule.h"

#include "Physics/BulletSharedMargin.h"
#include "Physics/Kit/KitGeometry.h"

namespace VARO {

BulletPhysicsGeometryCapsule::BulletPhysicsGeometryCapsule(float capsuleRadius, float capsuleHeight)
    : radius(capsuleRadius), height(capsuleHeight)
{
    kitGeometry = KitGeometry::MakeCapsule(radius, height);
}

float BulletPhysicsGeometryCapsule::GetRadius()
{
    // Reports the present radius, inflation included.
    return static_cast<float>(kitGeometry->GetRadius());
}

float BulletPhysicsGeometryCapsule::GetHeight()
{
    return static_cast<float>(kitGeometry->GetHeight());
}

void BulletPhysicsGeometryCapsule::Inflate(float delta)
{
    // Starts from the present radius, so successive calls add up.
    kitGeometry->SetRadius(BulletSharedMargin::Grown(kitGeometry->GetRadius(), delta));
}

void BulletPhysicsGeometryCapsule::Restore()
{
    kitGeometry->SetRadius(radius);
}

} // namespace VARO
