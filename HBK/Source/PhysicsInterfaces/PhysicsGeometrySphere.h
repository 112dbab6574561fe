/*
 * Lets holders of a sphere geometry read the radius CreateSphere takes.
 */
#pragma once

#include "PhysicsInterfaces/PhysicsGeometry.h"

namespace VARO {

class PhysicsGeometrySphere : public PhysicsGeometry
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual float GetRadius() = 0;
};

} // namespace VARO
