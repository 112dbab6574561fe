/*
 * Binds the brick connection template to the ball interface and type, inheriting its constructors
 * and adding nothing else.
 */
#pragma once

#include "Physics/Interfaces/BaseBrickPhysicsConnection.h"
#include "Physics/Interfaces/PhysicsBallConnection.h"

namespace VARO {

class BaseBrickPhysicsConnectionBall
    : public BaseBrickPhysicsConnection<PhysicsBallConnection, PhysicsConnectionType::Ball>
{
public:
    using BaseBrickPhysicsConnection::BaseBrickPhysicsConnection;
};

} // namespace VARO
