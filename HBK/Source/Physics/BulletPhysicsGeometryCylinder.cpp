/*
 * Builds a kit cylinder and keeps two sizes apart: the members hold the size asked for, while the
 * kit geometry holds the present one, which the getters report and Inflate and Restore change.
 */
#include "Physics/BulletPhysicsGeometryCylinder.h"

#include "Physics/BulletSharedMargin.h"
#include "Physics/Kit/KitGeometry.h"

namespace VARO {

BulletPhysicsGeometryCylinder::BulletPhysicsGeometryCylinder(float cylinderRadius, float cylinderHeight)
    : radius(cylinderRadius), height(cylinderHeight)
{
    kitGeometry = KitGeometry::MakeCylinder(radius, height);
}

float BulletPhysicsGeometryCylinder::GetRadius()
{
    return static_cast<float>(kitGeometry->GetRadius());
}

float BulletPhysicsGeometryCylinder::GetHeight()
{
    return static_cast<float>(kitGeometry->GetHeight());
}

void BulletPhysicsGeometryCylinder::Inflate(float delta)
{
    // Growth starts from the present size, so repeated calls build on each other until Restore.
    kitGeometry->SetRadius(BulletSharedMargin::Grown(kitGeometry->GetRadius(), delta));
    kitGeometry->SetHeight(BulletSharedMargin::Grown(kitGeometry->GetHeight(), delta));
}

void BulletPhysicsGeometryCylinder::Restore()
{
    kitGeometry->SetRadius(radius);
    kitGeometry->SetHeight(height);
}

} // namespace VARO
