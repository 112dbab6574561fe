/*
 * Lets holders of a cylinder geometry read the radius and height that CreateCylinder takes.
 */
#pragma once

#include "PhysicsInterfaces/PhysicsGeometry.h"

namespace VARO {

class PhysicsGeometryCylinder : public PhysicsGeometry
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual float GetRadius() = 0;
    virtual float GetHeight() = 0;
};

} // namespace VARO
