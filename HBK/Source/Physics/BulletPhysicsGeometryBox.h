#pragma once

#include "Physics/BulletPhysicsGeometryCommon.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"

namespace VARO {

// A box 0.007 larger on every side than asked; the getter reports the size asked.
class BulletPhysicsGeometryBox : public BulletPhysicsGeometryCommon<PhysicsGeometryBox>
{
public:
    explicit BulletPhysicsGeometryBox(const Vector3& halfExtents);

    u32 GetType() override { return PhysicsGeometryType::Box; }
    Vector3 GetHalfExtents() override;
    void Inflate(float delta) override;
    void Restore() override;

private:
    Vector3 edgeLengths;
};

} // namespace VARO
