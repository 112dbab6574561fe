#pragma once

#include "PhysicsInterfaces/BaseBrickPhysicsConnection.h"
#include "PhysicsInterfaces/PhysicsHingeConnection.h"

namespace VARO {

class BaseBrickPhysicsConnectionHinge
    : public BaseBrickPhysicsConnection<PhysicsHingeConnection, PhysicsConnectionType::Hinge>
{
public:
    using BaseBrickPhysicsConnection::BaseBrickPhysicsConnection;

    // A turn to an absolute angle is a change by the difference.
    bool SetAngle(bool side, float angle) override { return Change(side, angle - GetAngle()); }
};

} // namespace VARO
