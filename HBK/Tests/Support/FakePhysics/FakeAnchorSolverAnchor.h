/*
 * Records what a caller does to an anchor instead of acting on it. Each setter and remover goes
 * through Record, which adds the method's name to the call list; the hold methods do so by way of
 * Set and Clear, which also update the Hold they are given. Queries answer from public fields that
 * a test can write directly. Target changes and the first removal are passed on to the callback,
 * for as long as that pointer is set. Lifetime follows the reference count alone, so a removed
 * anchor can still be read.
 */
#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverCallback.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsGeometryIdentifier.h"

#include <string>
#include <utility>
#include <vector>

namespace VARO::Testing {

// An anchor that records the holds set on it (the last of each kind, and every call in
// order) and answers a scripted state. Tells its callback, when it has one, of target
// changes and of its removal, as a solver's anchor does.
class FakeAnchorSolverAnchor : public AnchorPhysicsSolverAnchor
{
public:
    // One hold: the points and axes of its last set call, and whether it stands.
    struct Hold
    {
        // Cleared by the matching Remove call, which leaves the other fields as they were, so a
        // test can still read where a dropped hold had been.
        bool set = false;
        Vector3 localPoint;
        Vector3 localAxis;
        Vector3 targetPoint;
        Vector3 targetAxis;
        Vector3 offsetDirection;
        // The torque limit of an orientation hold or the distance of a line joint; it stays 0 for
        // the pull, ball and cylindrical holds.
        float value = 0.0f;
    };

    explicit FakeAnchorSolverAnchor(BaseBrickPhysicsRigidElement* body = nullptr,
                                    AnchorPhysicsSolverCallback* listener = nullptr)
        : element(body), callback(listener)
    {
    }

    u32 QueryInterface(const InterfaceId& id, void** out) override
    {
        if (AnswerInterface<AnchorPhysicsSolverAnchor>(id, this, out))
            return InterfaceResult::Ok;
        return RefuseInterface(out);
    }
    u32 AddRef() override { return references.Increment(); }
    u32 Release() override
    {
        // Kept in a local because the counter is a member and is gone once the object deletes
        // itself.
        const u32 count = references.Decrement();
        if (count == 0)
            delete this;
        return count;
    }

    void SetUserValue(u32 value) override { userValue = value; }
    u32 GetUserValue() override { return userValue; }
    BaseBrickPhysicsRigidElement* GetElement() override { return element; }
    const Matrix3D& GetAnchorTransformation() override { return anchorTransformation; }
    const Matrix3D& GetTargetTransformation() override { return targetTransformation; }
    u32 GetElementCount() override { return static_cast<u32>(elements.size()); }
    // Points into the vector's own storage, so changing the element list can invalidate it. Read
    // it together with GetElementCount.
    BaseBrickPhysicsRigidElement* const* GetElements() override { return elements.data(); }
    void SetTargetTransformation(const Matrix3D& transformation) override
    {
        Record("SetTargetTransformation");
        // Stored before the callback runs, so a listener that asks for the target transformation
        // gets the new one.
        targetTransformation = transformation;
        if (callback)
            callback->OnTargetChanged(this);
    }
    void Remove() override
    {
        // Recorded ahead of the check, so a second Remove shows up in the calls although the
        // callback hears of the first alone.
        Record("Remove");
        if (removed)
            return;
        // Set before the callback, so a listener that calls Remove again from inside
        // OnAnchorRemoved returns early instead of recursing.
        removed = true;
        if (callback)
            callback->OnAnchorRemoved(this);
    }
    void RemovePull() override { Clear(pull, "RemovePull"); }
    void SetPull(const Vector3& localPoint, const Vector3& target) override
    {
        Set(pull, "SetPull", localPoint, Vector3(), target);
    }
    void RemoveBallJoint() override { Clear(ballJoint, "RemoveBallJoint"); }
    void SetBallJoint(const Vector3& localPoint, const Vector3& target) override
    {
        Set(ballJoint, "SetBallJoint", localPoint, Vector3(), target);
    }
    void RemoveCylindricalJoint() override { Clear(cylindricalJoint, "RemoveCylindricalJoint"); }
    void SetCylindricalJoint(const Vector3& localPoint, const Vector3& localAxis, const Vector3& targetPoint,
                             const Vector3& targetAxis) override
    {
        Set(cylindricalJoint, "SetCylindricalJoint", localPoint, localAxis, targetPoint, targetAxis);
    }
    void RemoveOrientationHold() override { Clear(orientationHold, "RemoveOrientationHold"); }
    void SetOrientationHold(const float* maxTorque) override
    {
        // Leaves the vectors at their defaults, as this form has no turn to record. The limit is
        // written afterwards because Set resets the value to 0; the pointer is read at once and
        // must not be null.
        Set(orientationHold, "SetOrientationHold", Vector3(), Vector3(), Vector3());
        orientationHold.value = *maxTorque;
    }
    void SetOrientationHoldTo(const Matrix3D& turn, const float* maxTorque) override
    {
        // The turn is kept as its rotated x and y axes, in localPoint and localAxis. An identity
        // turn gives (1, 0, 0) and (0, 1, 0). Both orientation setters share one hold, so the
        // later call replaces the earlier one, and the call list tells which it was.
        Set(orientationHold, "SetOrientationHoldTo", Vector3(1, 0, 0).GetRotated(turn),
            Vector3(0, 1, 0).GetRotated(turn), Vector3());
        orientationHold.value = *maxTorque;
    }
    void RemoveLineJoint() override { Clear(lineJoint, "RemoveLineJoint"); }
    void SetLineJoint(const Vector3& localPoint, const Vector3& localAxis, const Vector3& targetPoint,
                      const Vector3& targetAxis, const Vector3& offsetDirection,
                      const float* distance) override
    {
        Set(lineJoint, "SetLineJoint", localPoint, localAxis, targetPoint, targetAxis);
        // Set replaces the whole hold, so the direction and distance have to follow it; written
        // earlier, they would be lost.
        lineJoint.offsetDirection = offsetDirection;
        lineJoint.value = *distance;
    }
    void RemoveReverseLineJoint() override { Clear(reverseLineJoint, "RemoveReverseLineJoint"); }
    void SetReverseLineJoint(const Vector3& localPoint, const Vector3& localAxis, const Vector3& targetPoint,
                             const Vector3& targetAxis, const Vector3& offsetDirection,
                             const float* distance) override
    {
        Set(reverseLineJoint, "SetReverseLineJoint", localPoint, localAxis, targetPoint, targetAxis);
        reverseLineJoint.offsetDirection = offsetDirection;
        reverseLineJoint.value = *distance;
    }
    u32 GetState() override { return state; }
    void EnableShapes(const PhysicsGeometryIdentifier* shapes, s32 count) override
    {
        Record("EnableShapes");
        // Replaces the earlier list rather than adding to it: enabling two shapes and then one
        // leaves one. The disabled list is not touched, so a shape can stand in both.
        enabledShapes.assign(shapes, shapes + count);
    }
    void DisableShapes(const PhysicsGeometryIdentifier* shapes, s32 count) override
    {
        Record("DisableShapes");
        disabledShapes.assign(shapes, shapes + count);
    }

    // The calls since the last look, then forgotten.
    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

    // A plain pointer that takes no count; the body has to outlive its use here.
    BaseBrickPhysicsRigidElement* element;
    // The solver's Stop sets this to null to silence an anchor that is still held elsewhere.
    AnchorPhysicsSolverCallback* callback;
    std::vector<BaseBrickPhysicsRigidElement*> elements;
    Matrix3D anchorTransformation;
    Matrix3D targetTransformation;
    // Answered as it stands by GetState. Nothing in this class changes it, not even Remove; the
    // test scripts it.
    u32 state = Moving;
    u32 userValue = 0;
    bool removed = false;
    Hold pull;
    Hold ballJoint;
    Hold cylindricalJoint;
    Hold orientationHold;
    Hold lineJoint;
    Hold reverseLineJoint;
    std::vector<PhysicsGeometryIdentifier> enabledShapes;
    std::vector<PhysicsGeometryIdentifier> disabledShapes;
    std::vector<std::string> calls;

private:
    // Private, so that an anchor has to be made with new and ends through Release; one on the
    // stack does not compile.
    ~FakeAnchorSolverAnchor() override = default;

    void Record(const char* call) { calls.emplace_back(call); }
    void Set(Hold& hold, const char* call, const Vector3& localPoint, const Vector3& localAxis,
             const Vector3& targetPoint, const Vector3& targetAxis = Vector3())
    {
        Record(call);
        // Every field is written anew, so nothing of an earlier set call remains in the hold.
        hold = Hold{true, localPoint, localAxis, targetPoint, targetAxis, Vector3(), 0.0f};
    }
    void Clear(Hold& hold, const char* call)
    {
        Record(call);
        hold.set = false;
    }

    InterfaceCount references;
};

} // namespace VARO::Testing
