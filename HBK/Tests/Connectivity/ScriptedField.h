/*
 * Stands in for a real connection field: it accepts whatever partner it is offered and reports the
 * rigidity and joint frames a test wrote into its public members. The picking, snapping and
 * classifying queries answer 0 or do nothing, and they leave their output arguments untouched. A
 * test gets a field from Make, hands it to the connection code, and can then read from the
 * counters how often it was connected and disconnected. Along builds a frame that can be passed to
 * Make.
 */
#pragma once

#include "ConnectionFields/ConnectionField.h"

namespace VARO::Testing {

// A field whose kind, rigidity and joint frames a test sets directly.
class ScriptedField : public ConnectionField
{
public:
    struct Frame
    {
        Vector3 axis;
        Vector3 secondaryAxis;
        Vector3 point;
    };

    static RefPointer<ScriptedField> Make(u32 kind, const Frame& own = {}, const Frame& other = {},
                                          bool rigid = false, u32 type = 0)
    {
        // The constructor is private, so code outside the class can only get a field that is
        // already held by a RefPointer, not one on the stack.
        RefPointer<ScriptedField> field(new ScriptedField(kind, type));
        field->ownFrame = own;
        field->otherFrame = other;
        field->rigidWith = rigid;
        return field;
    }

    bool CanConnectType(const ConnectionField*) const override { return true; }
    bool CanConnectAt(u32, const ConnectionField*, u32) const override { return true; }
    void Connect(ConnectionField*, const ConnectionIndices&, Attributes& attributes) override
    {
        ++connects;
        // Overwrites what the caller passed in; unless the test fills givenAttributes, the caller
        // receives a default-constructed set.
        attributes = givenAttributes;
    }
    void Disconnect(ConnectionField*, const ConnectionIndices&) override { ++disconnects; }
    // The defaulted copy takes the counters along, so a clone starts from its source's connects
    // and disconnects and not from zero.
    RefPointer<ConnectionField> Clone() const override { return RefPointer<ConnectionField>(new ScriptedField(*this)); }
    u32 PickRay(const Matrix3D&, const Vector3&, const Vector3&, float, float&, u32&, Matrix3D&) const override
    {
        return 0;
    }
    void PickNearPoint(const Matrix3D&, const Vector3&, float, PickerAccumulator&) const override {}
    bool IsFull() const override { return false; }
    // ofThis: this field's own frame; otherwise the frame scripted for the far side.
    void GetJointFrame(bool ofThis, const ConnectionField*, const ConnectionIndices&, Vector3& axis,
                       Vector3& secondaryAxis, Vector3& point) const override
    {
        // The partner is not consulted, so two joined fields agree on a joint only if the test
        // scripts matching frames on both.
        const Frame& frame = ofThis ? ownFrame : otherFrame;
        axis = frame.axis;
        secondaryAxis = frame.secondaryAxis;
        point = frame.point;
    }
    u32 GetConnectionFlags(const ConnectionField*, const ConnectionIndices&) const override { return 0; }
    bool IsRigidWith(const ConnectionField*, const ConnectionIndices&) const override { return rigidWith; }
    u32 ClassifyConnection(u32, u32, const u32*) const override { return 0; }
    u32 TestConnection(const Matrix3D&, const ConnectionField*, const Matrix3D&, ConnectionIndices&) const override
    {
        return 0;
    }
    u32 FindSnap(const Matrix3D&, const ConnectionField*, const Matrix3D&, float, float&, Matrix3D&) const override
    {
        return 0;
    }
    u32 FindSnapInView(const Matrix3D&, const ConnectionField*, const Matrix3D&, const Vector3&, const Vector3&,
                       float, float&, Matrix3D&) const override
    {
        return 0;
    }

    Frame ownFrame;
    Frame otherFrame;
    bool rigidWith = false;
    Attributes givenAttributes;
    int connects = 0;
    int disconnects = 0;

private:
    ScriptedField(u32 kind, u32 type) : ConnectionField(kind, type, Matrix3D()) {}
    ScriptedField(const ScriptedField& other) = default;
};

// A joint frame about `axis` through `point`.
inline ScriptedField::Frame Along(const Vector3& axis, const Vector3& point)
{
    return ScriptedField::Frame{axis, axis.GetPerpendicular(), point};
}

} // namespace VARO::Testing
