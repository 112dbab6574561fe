#pragma once

#include "Physics/BulletPhysicsGeometryCommon.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"

namespace VARO {

// A sphere 0.007 larger in radius than asked; the getter reports the radius asked.
class BulletPhysicsGeometrySphere : public BulletPhysicsGeometryCommon<PhysicsGeometrySphere>
{
public:
    explicit BulletPhysicsGeometrySphere(float radius);

    u32 GetType() override { return PhysicsGeometryType::Sphere; }
    float GetRadius() override;
    void Inflate(float delta) override;
    void Restore() override;

private:
    float radius;
};

} // namespace VARO
