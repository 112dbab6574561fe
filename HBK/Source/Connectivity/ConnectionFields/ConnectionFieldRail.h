#pragma once

#include "Connectivity/ConnectionFields/ConnectionFieldAxle.h"
#include "Connectivity/ConnectionFields/ConnectionFieldLineHelper.h"

namespace VARO {

// One half of a rail: a segment along the field's local -z axis, its local y axis the
// up direction. Halves of types 2k and 2k + 1 connect free when they face the same way
// and overlap; the odd-typed half then holds its partner and takes no other.
class ConnectionFieldRail : public ConnectionFieldLineHelper
{
public:
    static RefPointer<ConnectionFieldRail> Create(const Matrix3D& transformation, u32 type, float length);

    bool CanConnectType(const ConnectionField* other) const override;
    bool CanConnectAt(u32 index, const ConnectionField* other, u32 otherIndex) const override;
    void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) override;
    void Disconnect(ConnectionField* other, const ConnectionIndices& match) override;
    RefPointer<ConnectionField> Clone() const override;
    u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                Matrix3D& localFrame) const override;
    void PickNearPoint(const Matrix3D& transformation, const Vector3& point, float maxDistanceSquared,
                       PickerAccumulator& accumulator) const override;
    bool IsFull() const override { return occupied != 0; }
    void GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices& match,
                       Vector3& axis, Vector3& secondaryAxis, Vector3& point) const override;
    u32 GetConnectionFlags(const ConnectionField* other, const ConnectionIndices& match) const override;
    bool IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const override;
    u32 ClassifyConnection(u32 side, u32 count, const u32* records) const override;
    u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, ConnectionIndices& match) const override;
    u32 FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                 const Matrix3D& otherTransformation, float maxDistanceSquared, float& distanceSquared,
                 Matrix3D& snappedTransformation) const override;
    u32 FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, const Vector3& eyePoint,
                       const Vector3& viewDirection, float maxDistanceSquared, float& distanceSquared,
                       Matrix3D& snappedTransformation) const override;

    float GetLength() const { return length; }
    // Rails carry no caps, so the overlap rule never finds one passed.
    ConnectionFieldAxle::Segment GetSegment() const;

protected:
    ConnectionFieldRail(const Matrix3D& transformation, u32 type, float length);
    ConnectionFieldRail(const ConnectionFieldRail& other) = default;

private:
    static const ConnectionFieldRail* AsRail(const ConnectionField* field);
    static ConnectionFieldRail* AsRail(ConnectionField* field);
    // The direction a rail runs in: its local -z axis.
    static Vector3 GetRailAxis(const Matrix3D& transformation);

    // Places other along this rail at the approach's offset, turned round to face this
    // rail's way when it came the other way.
    u32 SnapAlongRail(const Matrix3D& transformation, const ConnectionFieldRail& other,
                      const Matrix3D& otherTransformation, const ConnectionFieldAxle::Approach& approach,
                      Matrix3D& snappedTransformation) const;

    float length;
    u8 startCapped = 0;
    u8 endCapped = 0;
    u8 occupied = 0;
};

} // namespace VARO
