#pragma once

#include "PhysicsInterfaces/PhysicsGeometry.h"
#include "PhysicsInterfaces/PhysicsShape.h"

namespace VARO {

// A geometry that shows one of several numbered sets of placed geometries; id 0 is none.
class PhysicsGeometryConfigable : public PhysicsGeometry
{
public:
    static const InterfaceId& GetInterfaceId();

    // False for id 0 and for a configuration that already has entries.
    virtual bool SetConfiguration(u32 id, const PhysicsPlacedGeometry* entries, u32 count) = 0;
    // Slots including id 0.
    virtual u32 GetConfigurationCount() = 0;
    virtual u32 GetGeometryCount(u32 id) = 0;
    // False when id or index is out of range; no reference is added.
    virtual bool GetGeometry(u32 id, u32 index, PhysicsPlacedGeometry& out) = 0;
};

} // namespace VARO
