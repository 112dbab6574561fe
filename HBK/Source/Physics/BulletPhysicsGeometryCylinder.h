/*
 * Declares a kit cylinder that can be inflated and put back to the size it was made with.
 */
#pragma once

#include "Physics/BulletPhysicsGeometryCommon.h"
#include "PhysicsInterfaces/PhysicsGeometryCylinder.h"

namespace VARO {

// Along z, centred on the origin; no margin.
class BulletPhysicsGeometryCylinder : public BulletPhysicsGeometryCommon<PhysicsGeometryCylinder>
{
public:
    BulletPhysicsGeometryCylinder(float radius, float height);

    u32 GetType() override { return PhysicsGeometryType::Cylinder; }
    float GetRadius() override;
    float GetHeight() override;
    void Inflate(float delta) override;
    void Restore() override;

private:
    // Set by the constructor and left alone by Inflate, so Restore has a size to return to.
    float radius;
    float height;
};

} // namespace VARO
