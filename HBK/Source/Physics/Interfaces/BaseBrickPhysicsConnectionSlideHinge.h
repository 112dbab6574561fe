/*
 * Binds the brick connection template to the slide hinge interface and type, inheriting its
 * constructors and adding nothing else.
 */
#pragma once

#include "Physics/Interfaces/BaseBrickPhysicsConnection.h"
#include "Physics/Interfaces/PhysicsSlideHingeConnection.h"

namespace VARO {

class BaseBrickPhysicsConnectionSlideHinge
    : public BaseBrickPhysicsConnection<PhysicsSlideHingeConnection, PhysicsConnectionType::SlideHinge>
{
public:
    using BaseBrickPhysicsConnection::BaseBrickPhysicsConnection;
};

} // namespace VARO
