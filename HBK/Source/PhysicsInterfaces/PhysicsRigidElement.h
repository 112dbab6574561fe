#pragma once

#include "PhysicsInterfaces/PhysicsSceneElement.h"

namespace VARO {

class BaseBrickPhysicsPrimitiveElement;
class Matrix3D;

// One body of the physics: the physics side of a rigid element of bricks.
class PhysicsRigidElement : public PhysicsSceneElement
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual void GetTransformation(Matrix3D& out) = 0;
    virtual Matrix3D* GetFrame() = 0;
    virtual void* GetOwner() = 0;
    virtual void SetOwner(void* owner) = 0;
    virtual void AddPrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive, const Matrix3D& placement) = 0;
    virtual void RemovePrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive) = 0;
    // The body's present pose.
    virtual void ReadTransformation(Matrix3D* out) = 0;
    // Moves the body and stores the transformation.
    virtual void SetTransformation(const Matrix3D& transformation) = 0;
    virtual bool IsMoving() = 0;
    virtual void ClearDamping() = 0;
};

} // namespace VARO
