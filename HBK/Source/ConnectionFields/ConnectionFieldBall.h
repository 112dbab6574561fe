#pragma once

#include "ConnectionFields/ConnectionFieldPointHelper.h"

namespace VARO {

// A ball or a ball socket at the field's origin. A ball and its socket carry the types
// 2k and 2k + 1 and connect free when their origins coincide; flexible elements (types
// from FlexibleTypeStart on) hand their flex values to the joint as angular limits.
class ConnectionFieldBall : public ConnectionFieldPointHelper
{
public:
    static constexpr u32 Kind = ConnectionFieldKind::Ball;
    static constexpr u32 FlexibleTypeStart = 999000;
    static constexpr u32 FlexValueCount = 5;

    static RefPointer<ConnectionFieldBall> Create(const Matrix3D& transformation, u32 type);

    // Minimum and maximum turn, the swing, and two values for the joint's extra vector.
    void SetFlexAttributes(float flex1, float flex2, float flex3, float flex4, float flex5);

    RefPointer<ConnectionField> Clone() const override;
    void GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices& match,
                       Vector3& axis, Vector3& secondaryAxis, Vector3& point) const override;
    u32 GetConnectionFlags(const ConnectionField* other, const ConnectionIndices& match) const override;
    bool IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const override;
    u32 ClassifyConnection(u32 side, u32 count, const u32* records) const override;
    u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, ConnectionIndices& match) const override;

    bool HasFlex() const { return hasFlex != 0; }
    // valueIndex 0 to 4 for flex1 to flex5.
    float GetFlexValue(u32 valueIndex) const { return flex[valueIndex]; }

protected:
    ConnectionFieldBall(const Matrix3D& transformation, u32 type);
    ConnectionFieldBall(const ConnectionFieldBall& other) = default;

    void OnConnected(ConnectionFieldPointHelper* partner, const ConnectionIndices& match,
                     Attributes& attributes) override;
    // Moves other's origin onto this one's, keeping its orientation.
    u32 SnapOnto(const Matrix3D& transformation, const ConnectionFieldPointHelper& other,
                 const Matrix3D& otherTransformation, const Vector3& reference, float maxDistanceSquared,
                 float& distanceSquared, Matrix3D& snappedTransformation) const override;

private:
    bool IsFlexible() const { return GetPairIndex() >= FlexibleTypeStart / 2; }
    // Hands the flex values of this ball, or mirrored those of other, to the joint.
    void FillFlexJoint(const ConnectionFieldBall* other, const ConnectionIndices& match,
                       Attributes& attributes) const;

    float flex[FlexValueCount];
    u8 hasFlex = 0;
};

} // namespace VARO
