#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

class BaseBrickPhysicsRigidElement;

// The recorded transformations of a set of rigid elements.
class PhysicsSnapshot : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual void Capture() = 0;
    virtual u32 GetCount() = 0;
    virtual BaseBrickPhysicsRigidElement* GetElement(u32 index) = 0;
    virtual void Clear() = 0;
};

} // namespace VARO
