#pragma once

#include "PhysicsInterfaces/BrickPhysics.h"
#include "PhysicsInterfaces/InterfaceCount.h"

namespace VARO {

// The kit-independent part of the physics creator: its count and its one interface.
class BaseBrickPhysics : public BrickPhysics
{
public:
    u32 QueryInterface(const InterfaceId& id, void** out) override;
    u32 AddRef() override;
    u32 Release() override;

    u32 GetReferenceCount() const { return references.Get(); }

    ~BaseBrickPhysics() override = default;

private:
    InterfaceCount references;
};

} // namespace VARO
