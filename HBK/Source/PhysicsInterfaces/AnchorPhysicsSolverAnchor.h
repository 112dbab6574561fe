#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

class BaseBrickPhysicsRigidElement;
class Matrix3D;
struct PhysicsGeometryIdentifier;
struct Vector3;

// One held element of an anchor solver with its holds. Points and axes named local are in
// the held element's frame, the others in the world. Every operation does nothing once the
// anchor was removed. AddRef and Release count in the anchor and answer 0xFFFFFFFF.
class AnchorPhysicsSolverAnchor : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();

    // What GetState answers.
    static constexpr u32 Moving = 0;
    static constexpr u32 AtRest = 1;
    static constexpr u32 Reached = 2;

    virtual void SetUserValue(u32 value) = 0;
    virtual u32 GetUserValue() = 0;
    virtual BaseBrickPhysicsRigidElement* GetElement() = 0;
    virtual const Matrix3D& GetAnchorTransformation() = 0;
    virtual const Matrix3D& GetTargetTransformation() = 0;
    virtual u32 GetElementCount() = 0;
    virtual BaseBrickPhysicsRigidElement* const* GetElements() = 0;
    virtual void SetTargetTransformation(const Matrix3D& transformation) = 0;
    virtual void Remove() = 0;
    virtual void RemovePull() = 0;
    virtual void SetPull(const Vector3& localPoint, const Vector3& target) = 0;
    virtual void RemoveBallJoint() = 0;
    virtual void SetBallJoint(const Vector3& localPoint, const Vector3& target) = 0;
    virtual void RemoveCylindricalJoint() = 0;
    virtual void SetCylindricalJoint(const Vector3& localPoint, const Vector3& localAxis,
                                     const Vector3& targetPoint, const Vector3& targetAxis) = 0;
    virtual void RemoveOrientationHold() = 0;
    virtual void SetOrientationHold(const float* maxTorque) = 0;
    virtual void RemoveLineJoint() = 0;
    virtual void SetLineJoint(const Vector3& localPoint, const Vector3& localAxis, const Vector3& targetPoint,
                              const Vector3& targetAxis, const Vector3& offsetDirection,
                              const float* distance) = 0;
    virtual void RemoveReverseLineJoint() = 0;
    virtual void SetReverseLineJoint(const Vector3& localPoint, const Vector3& localAxis,
                                     const Vector3& targetPoint, const Vector3& targetAxis,
                                     const Vector3& offsetDirection, const float* distance) = 0;
    // Moving, AtRest or Reached.
    virtual u32 GetState() = 0;
    virtual void EnableShapes(const PhysicsGeometryIdentifier* shapes, s32 count) = 0;
    virtual void DisableShapes(const PhysicsGeometryIdentifier* shapes, s32 count) = 0;
    // Turns the held element towards the given world orientation (its translation is not
    // used) and holds it there, with at most the given torque.
    virtual void SetOrientationHoldTo(const Matrix3D& orientation, const float* maxTorque) = 0;
};

} // namespace VARO
