#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

class BaseBrickPhysicsRigidElement;
class BaseBrickPhysicsScene;
struct Tolerances;

// The part every physics connection shares: the two elements, each side's frame in its
// element's coordinates, and the pending flag through which the kit constraint is
// rebuilt at the scene's next flush.
class BaseBrickPhysicsConnectionHelper
{
public:
    // Registers with element1's scene (pending and dirty there) and enters both
    // elements' connection lists.
    BaseBrickPhysicsConnectionHelper(BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis,
                                     const Vector3& firstZeroDirection, const Vector3& firstPoint,
                                     BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
                                     const Vector3& secondZeroDirection, const Vector3& secondPoint);
    BaseBrickPhysicsConnectionHelper(const BaseBrickPhysicsConnectionHelper&) = delete;
    BaseBrickPhysicsConnectionHelper& operator=(const BaseBrickPhysicsConnectionHelper&) = delete;

    virtual u32 GetHelperType() = 0;
    // True when a constraint was built.
    virtual bool BuildConstraint() = 0;
    virtual void DestroyConstraint() = 0;
    // Answered as for a connection that holds nothing until a kind says otherwise.
    virtual BaseBrickPhysicsConnectionHelper* GetConstraintOwner() const { return nullptr; }
    virtual bool HasConstraint() const { return false; }
    virtual bool HasSpring() const { return false; }
    // How well the joint holds from the bodies' present poses: 0 fulfilled, 1 near, 2
    // failed (the JointCheck values).
    virtual u32 Check(const Tolerances& /*tolerances*/) { return 0; }
    virtual ~BaseBrickPhysicsConnectionHelper();

    void Reconnect(BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis,
                   const Vector3& firstZeroDirection, const Vector3& firstPoint,
                   BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
                   const Vector3& secondZeroDirection, const Vector3& secondPoint);
    // Leaves the scene and both elements; run by the connection's last Release.
    void Detach();
    void GetLocalFrame(bool first, Vector3* axis, Vector3* zeroDirection, Vector3* point) const;
    void GetWorldFrame(Vector3* axis, Vector3* zeroDirection, Vector3* point) const;

    BaseBrickPhysicsRigidElement* GetFirstElement() const { return sideOne.element; }
    BaseBrickPhysicsRigidElement* GetSecondElement() const { return sideTwo.element; }
    BaseBrickPhysicsScene* GetHelperScene() const { return helperScene; }
    bool IsPending() const { return pending; }
    void SetPending(bool value) { pending = value; }
    u32 GetMark() const { return mark; }
    void SetMark(u32 newMark) { mark = newMark; }
    // Consecutive failed checks of the joint.
    u32 GetMissCount() const { return missCount; }
    void SetMissCount(u32 count) { missCount = count; }

private:
    // One element and its frame, in that element's coordinates.
    struct Side
    {
        BaseBrickPhysicsRigidElement* element = nullptr;
        Vector3 axis;
        Vector3 zeroDirection;
        Vector3 point;
    };

    void Connect(BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis,
                 const Vector3& firstZeroDirection, const Vector3& firstPoint,
                 BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
                 const Vector3& secondZeroDirection, const Vector3& secondPoint);
    void LeaveElements();

    u32 mark = 0;
    u32 missCount = 0;
    Side sideOne;
    Side sideTwo;
    BaseBrickPhysicsScene* helperScene = nullptr;
    bool pending = false;
};

} // namespace VARO
