/*
 * Binds the shared connection template to the ball interface and type, inheriting its
 * constructors; it stays abstract, without constraint code.
 */
#pragma once

#include "PhysicsInterfaces/BaseBrickPhysicsConnection.h"
#include "PhysicsInterfaces/PhysicsBallConnection.h"

namespace VARO {

class BaseBrickPhysicsConnectionBall
    : public BaseBrickPhysicsConnection<PhysicsBallConnection, PhysicsConnectionType::Ball>
{
public:
    using BaseBrickPhysicsConnection::BaseBrickPhysicsConnection;
};

} // namespace VARO
