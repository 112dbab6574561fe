#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/IUnknown.h"
#include "PhysicsInterfaces/PhysicsShape.h"

namespace VARO {

class BaseBrickPhysicsPrimitiveElement;
class Matrix3D;

// The collision volumes of one placed primitive; belongs to at most one rigid element.
class PhysicsPrimitiveElement : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual void SetShapeConfiguration(u32 index, u32 configuration) = 0;
    // Several configurations at once: the same as setting each in turn, for an element that
    // can show them together.
    virtual void SetShapeConfigurations(const u32* indices, const u32* configurations, u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            SetShapeConfiguration(indices[i], configurations[i]);
    }
    virtual u32 GetShapeCount() = 0;
    // False when the index is out of range; otherwise out.geometry carries a reference
    // for the caller.
    virtual bool GetShape(u32 index, PhysicsShape& out) = 0;
    virtual const Matrix3D* GetPlacement() = 0;
    virtual void* GetOwner() = 0;
    virtual void SetOwner(void* owner) = 0;
    // Both elements ignore each other's shapes until Unlink.
    virtual void Link(BaseBrickPhysicsPrimitiveElement* other) = 0;
    virtual void Unlink(BaseBrickPhysicsPrimitiveElement* other) = 0;
    // The placement within the rigid element.
    virtual void SetTransformation(const Matrix3D& transformation) = 0;
};

} // namespace VARO
