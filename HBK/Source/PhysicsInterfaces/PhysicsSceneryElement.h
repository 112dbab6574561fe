#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "PhysicsInterfaces/PhysicsSceneElement.h"

namespace VARO {

// A body of the environment (terrain, obstacles) that bricks collide with.
class PhysicsSceneryElement : public PhysicsSceneElement
{
public:
    static const InterfaceId& GetInterfaceId();

    // Where the body stands now; the simulation moves it while it is enabled.
    virtual void GetTransformation(Matrix3D& out) const = 0;
    // An enabled body is moved by the simulation; only one made with a mass can be enabled.
    virtual void SetEnabled(bool enable) = 0;
    // Metres per second in world space; only a body in a scene moves.
    virtual void SetLinearVelocity(const Vector3& velocity) = 0;
};

} // namespace VARO
