/*
 * Declares the slider half, a capped line segment that can hold any number of partners at once.
 * Fields are made through Create or Clone and held by RefPointer. Its state is a length, two cap
 * flags and a connection count; of these only the count changes after construction, through
 * Connect and Disconnect on either partner. GetSegment packs the fixed part for the axle code that
 * does the geometry.
 */
#pragma once

#include "Connectivity/ConnectionFields/ConnectionFieldAxle.h"
#include "Connectivity/ConnectionFields/ConnectionFieldLineHelper.h"

namespace VARO {

// One half of a slider: a segment along the field's local y axis. Halves of types 2k
// and 2k + 1 connect when collinear, overlapping and not twisted against each other.
class ConnectionFieldSlider : public ConnectionFieldLineHelper
{
public:
    static RefPointer<ConnectionFieldSlider> Create(const Matrix3D& transformation, u32 type, float length,
                                                    bool startCapped, bool endCapped);

    bool CanConnectType(const ConnectionField* other) const override;
    bool CanConnectAt(u32 index, const ConnectionField* other, u32 otherIndex) const override;
    // Also updates the count of the other half, so it is called on one side of a pair only.
    void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) override;
    void Disconnect(ConnectionField* other, const ConnectionIndices& match) override;
    RefPointer<ConnectionField> Clone() const override;
    u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                Matrix3D& localFrame) const override;
    void PickNearPoint(const Matrix3D& transformation, const Vector3& point, float maxDistanceSquared,
                       PickerAccumulator& accumulator) const override;
    // Partners are counted but not limited, so even a connected slider stays open to further ones.
    bool IsFull() const override { return false; }
    // A slider pair has no joint: the outputs are left as they are.
    void GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices& match,
                       Vector3& axis, Vector3& secondaryAxis, Vector3& point) const override;
    u32 GetConnectionFlags(const ConnectionField* other, const ConnectionIndices& match) const override;
    bool IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const override;
    u32 ClassifyConnection(u32 side, u32 count, const u32* records) const override;
    // Gives Free for a joined pair and Blocked for one that overlaps but is twisted. The match
    // argument is left as it was.
    u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, ConnectionIndices& match) const override;
    // On success snappedTransformation is the new frame for other, while this slider stays where
    // it is. Neither field is changed.
    u32 FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                 const Matrix3D& otherTransformation, float maxDistanceSquared, float& distanceSquared,
                 Matrix3D& snappedTransformation) const override;
    // Takes the same steps as FindSnap once an approach has been found along the view.
    u32 FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, const Vector3& eyePoint,
                       const Vector3& viewDirection, float maxDistanceSquared, float& distanceSquared,
                       Matrix3D& snappedTransformation) const override;

    float GetLength() const { return length; }
    bool IsStartCapped() const { return startCapped != 0; }
    bool IsEndCapped() const { return endCapped != 0; }
    u32 GetConnectionCount() const { return connectionCount; }
    ConnectionFieldAxle::Segment GetSegment() const;

protected:
    // Turns the cap flags into 0 or 1, the form in which they are stored.
    ConnectionFieldSlider(const Matrix3D& transformation, u32 type, float length, bool startCapped,
                          bool endCapped);
    // Protected so that copies are made through Clone.
    ConnectionFieldSlider(const ConnectionFieldSlider& other) = default;

private:
    static const ConnectionFieldSlider* AsSlider(const ConnectionField* field);
    static ConnectionFieldSlider* AsSlider(ConnectionField* field);

    // Places other along this slider at the approach's offset, on the 0.08 grid and
    // within the caps, turned round when it came the other way.
    u32 SnapAlongSlider(const Matrix3D& transformation, const ConnectionFieldSlider& other,
                        const Matrix3D& otherTransformation, const ConnectionFieldAxle::Approach& approach,
                        Matrix3D& snappedTransformation) const;

    // Measured along local y, in the same units as the transformation.
    float length;
    u8 startCapped;
    u8 endCapped;
    // Number of current connections, raised and lowered by the partners' calls as well as by this
    // field's own.
    u32 connectionCount = 0;
};

} // namespace VARO
