#pragma once

#include "Connectivity/ConnectionFields/ConnectionFieldPointHelper.h"

namespace VARO {

// A ball or a ball socket at the field's origin. A ball and its socket carry the types
// 2k and 2k + 1 and connect free when their origins coincide; flexible elements (types
// from FlexibleTypeStart on) hand their flex values to the joint as angular limits.
class ConnectionFieldBall : public ConnectionFieldPointHelper
{
public:
    static constexpr u32 FlexibleTypeStart = 999000;
    static constexpr u32 FlexValueCount = 5;

    static RefPointer<ConnectionFieldBall> Create(const Matrix3D& transformation, u32 type);

    // Minimum and maximum turn, the swing, and two values for the joint's extra vector.
    void SetFlexAttributes(float flex1, float flex2, float flex3, float flex4, float flex5);

    void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) override;
    void Disconnect(ConnectionField* other, const ConnectionIndices& match) override;
    RefPointer<ConnectionField> Clone() const override;
    u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                Matrix3D& localFrame) const override;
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

    u32 GetPairIndex() const { return pairIndex; }
    bool HasFlex() const { return hasFlex != 0; }
    // index 0 to 4 for flex1 to flex5.
    float GetFlexValue(u32 index) const { return flex[index]; }

protected:
    ConnectionFieldBall(const Matrix3D& transformation, u32 type);
    ConnectionFieldBall(const ConnectionFieldBall& other) = default;

private:
    static const ConnectionFieldBall* AsBall(const ConnectionField* field);
    static ConnectionFieldBall* AsBall(ConnectionField* field);

    bool IsFlexible() const { return pairIndex >= FlexibleTypeStart / 2; }
    // Hands the flex values of this ball, or mirrored those of other, to the joint.
    void FillFlexJoint(const ConnectionFieldBall* other, const ConnectionIndices& match,
                       Attributes& attributes) const;

    u8 occupied = 0;
    u32 pairIndex;
    float flex[FlexValueCount];
    u8 hasFlex = 0;
};

} // namespace VARO
