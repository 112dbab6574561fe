#pragma once

#include "PhysicsInterfaces/BaseBrickPhysicsConnection.h"
#include "PhysicsInterfaces/PhysicsFreeConnection.h"

namespace VARO {

class BaseBrickPhysicsConnectionFree
    : public BaseBrickPhysicsConnection<PhysicsFreeConnection, PhysicsConnectionType::Free>
{
public:
    using BaseBrickPhysicsConnection::BaseBrickPhysicsConnection;

    // Free connections carry no springs or limits.
    u32 AddAttributes(const ConnectionFieldAttributes&) override { return 0; }
    void RemoveAttributes(u32) override {}
    bool BuildConstraint() override { return true; }
    void DestroyConstraint() override {}

    // Joins the two elements with zero frames on both sides.
    BaseBrickPhysicsConnectionFree(BaseBrickPhysicsRigidElement* first, BaseBrickPhysicsRigidElement* second)
        : BaseBrickPhysicsConnection(first, Vector3(), Vector3(), Vector3(), second, Vector3(), Vector3(),
                                     Vector3())
    {
    }
};

} // namespace VARO
