#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsPrimitiveElement.h"

namespace VARO {

class BaseBrickPhysicsRigidElement;

// The kit-independent part of a physics primitive element; the kit adds the volumes.
class BaseBrickPhysicsPrimitiveElement : public PhysicsPrimitiveElement
{
public:
    explicit BaseBrickPhysicsPrimitiveElement(const Matrix3D& placement);

    u32 QueryInterface(const InterfaceId& id, void** out) override;
    u32 AddRef() override;
    u32 Release() override;
    const Matrix3D* GetPlacement() override { return &placement; }
    void* GetOwner() override { return owner; }
    void SetOwner(void* newOwner) override { owner = newOwner; }

    ~BaseBrickPhysicsPrimitiveElement() override = default;

    u32 GetReferenceCount() const { return references.Get(); }
    BaseBrickPhysicsRigidElement* GetRigidElement() const { return rigidElement; }
    // Only the rigid element's AddPrimitiveElement and RemovePrimitiveElement call this.
    void SetRigidElement(BaseBrickPhysicsRigidElement* element) { rigidElement = element; }

private:
    InterfaceCount references;
    BaseBrickPhysicsRigidElement* rigidElement = nullptr;
    void* owner = nullptr;
    Matrix3D placement;
};

} // namespace VARO
