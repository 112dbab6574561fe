/*
 * Binds the shared connection template to the slide hinge interface and type, inheriting its
 * constructors; building the constraint remains abstract.
 */
#pragma once

#include "PhysicsInterfaces/BaseBrickPhysicsConnection.h"
#include "PhysicsInterfaces/PhysicsSlideHingeConnection.h"

namespace VARO {

class BaseBrickPhysicsConnectionSlideHinge
    : public BaseBrickPhysicsConnection<PhysicsSlideHingeConnection, PhysicsConnectionType::SlideHinge>
{
public:
    using BaseBrickPhysicsConnection::BaseBrickPhysicsConnection;
};

} // namespace VARO
