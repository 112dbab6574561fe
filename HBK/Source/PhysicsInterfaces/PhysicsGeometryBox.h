/*
 * Lets holders of a box geometry read its half extents, the measure CreateBox takes.
 */
#pragma once

#include "Base/Geometry/Vector3.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"

namespace VARO {

class PhysicsGeometryBox : public PhysicsGeometry
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual Vector3 GetHalfExtents() = 0;
};

} // namespace VARO
