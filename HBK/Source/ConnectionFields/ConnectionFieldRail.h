#pragma once

#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldLineHelper.h"

namespace VARO {

// One half of a rail: a segment along the field's local -z axis, its local y axis the
// up direction. Halves of types 2k and 2k + 1 connect free when they face the same way
// and overlap; the odd-typed half then holds its partner and takes no other. Rails carry
// no caps, so the overlap rule never finds one passed.
class ConnectionFieldRail : public ConnectionFieldLineHelper
{
public:
    static constexpr u32 Kind = ConnectionFieldKind::Rail;

    static RefPointer<ConnectionFieldRail> Create(const Matrix3D& transformation, u32 type, float railLength);

    bool CanConnectType(const ConnectionField* other) const override;
    bool CanConnectAt(u32 index, const ConnectionField* other, u32 otherIndex) const override;
    // The odd-typed half becomes occupied; nothing is counted.
    void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) override;
    void Disconnect(ConnectionField* other, const ConnectionIndices& match) override;
    RefPointer<ConnectionField> Clone() const override;
    // Rails offer nothing to pick.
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

protected:
    ConnectionFieldRail(const Matrix3D& transformation, u32 type, float railLength);
    ConnectionFieldRail(const ConnectionFieldRail& other) = default;

    // A rail runs along its local -z axis.
    Vector3 GetLineAxis(const Matrix3D& transformation) const override;
    // Rails are wide targets on screen: the projected approach may be far looser than an axle's.
    float GetInViewToleranceSquared() const override;
    // Places other along this rail at the approach's offset, turned round to face this
    // rail's way when it came the other way.
    u32 SnapAlongLine(const Matrix3D& transformation, const ConnectionFieldLineHelper& other,
                      const Matrix3D& otherTransformation, const Approach& approach,
                      Matrix3D& snappedTransformation) const override;

private:
    // The odd-typed half of the pair, which holds the occupancy; null when neither is.
    ConnectionFieldRail* GetOddHalf(ConnectionField* other);

    u8 occupied = 0;
};

} // namespace VARO
