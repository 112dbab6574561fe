#pragma once

#include "Base/Object.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"

namespace VARO {

// The interface part of an anchor: it counts in the anchor's Object and answers 0xFFFFFFFF.
class BulletAnchorInterfacePart : public AnchorPhysicsSolverAnchor
{
public:
    u32 QueryInterface(const InterfaceId& id, void** out) final;
    u32 AddRef() final;
    u32 Release() final;

protected:
    virtual Object& GetAnchorObject() = 0;
};

} // namespace VARO
