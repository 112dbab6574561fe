#pragma once

#include "Physics/BulletPhysicsGeometryCommon.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"

namespace VARO {

// Runs along x from the origin to (height, 0, 0); no margin, and inflation changes only
// its radius.
class BulletPhysicsGeometryCapsule : public BulletPhysicsGeometryCommon<PhysicsGeometryCapsule>
{
public:
    BulletPhysicsGeometryCapsule(float radius, float height);

    u32 GetType() override { return PhysicsGeometryType::Capsule; }
    float GetRadius() override;
    float GetHeight() override;
    void Inflate(float delta) override;
    void Restore() override;

private:
    float radius;
    float height;
};

} // namespace VARO
