#pragma once

#include "ConnectionFields/ConnectionFieldPointHelper.h"

namespace VARO {

// One half of a hinge: a point with a turning axis (local y) and a zero direction
// (local x). Halves of types 2k and 2k + 1 connect free when their origins coincide and
// their axes agree or, unless the field is oriented, oppose. The even-typed half may
// carry turning limits, one pair for agreeing and one for opposing (flipped) axes.
class ConnectionFieldHinge : public ConnectionFieldPointHelper
{
public:
    static constexpr u32 Kind = ConnectionFieldKind::Hinge;

    struct Limits
    {
        float minimum = 0.0f;
        float maximum = 0.0f;
    };

    static RefPointer<ConnectionFieldHinge> Create(const Matrix3D& transformation, u32 type, bool oriented,
                                                   bool hasLimits, float limitMinimum, float limitMaximum,
                                                   float flippedLimitMinimum, float flippedLimitMaximum);

    RefPointer<ConnectionField> Clone() const override;
    // Hinges are not picked by ray.
    u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                Matrix3D& localFrame) const override;
    void GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices& match,
                       Vector3& axis, Vector3& secondaryAxis, Vector3& point) const override;
    u32 GetConnectionFlags(const ConnectionField* other, const ConnectionIndices& match) const override;
    bool IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const override;
    u32 ClassifyConnection(u32 side, u32 count, const u32* records) const override;
    u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, ConnectionIndices& match) const override;

    bool IsOriented() const { return oriented != 0; }
    bool IsFlipped() const { return flipped != 0; }
    bool HasLimits() const { return hasLimits != 0; }
    // The limits that apply with agreeing axes, or with opposing ones when flipped.
    Limits GetLimits(bool flippedPair) const;

    // The turn of the odd-typed half against the even-typed one, from their world x axes
    // and the even half's world y axis.
    static float MeasureTurn(const Vector3& evenAxisX, const Vector3& oddAxisX, const Vector3& evenAxisY);

protected:
    ConnectionFieldHinge(const Matrix3D& transformation, u32 type, bool isOriented, bool withLimits,
                         const Limits& turnLimits, const Limits& flippedTurnLimits);
    ConnectionFieldHinge(const ConnectionFieldHinge& other) = default;

    // The turn limits and the flipped flags reach the joint.
    void OnConnected(ConnectionFieldPointHelper* partner, const ConnectionIndices& match,
                     Attributes& attributes) override;
    void OnDisconnected(ConnectionFieldPointHelper* partner) override;
    // Turns other's axis onto this one's, into the even half's limits, at this one's origin.
    u32 SnapOnto(const Matrix3D& transformation, const ConnectionFieldPointHelper& other,
                 const Matrix3D& otherTransformation, const Vector3& reference, float maxDistanceSquared,
                 float& distanceSquared, Matrix3D& snappedTransformation) const override;

private:
    bool IsEven() const { return (GetType() & 1) == 0; }
    // Turns snapped about its own y axis until the pair's turn lies within the limits.
    void TurnIntoLimits(const Matrix3D& transformation, const ConnectionFieldHinge& other,
                        Matrix3D& snapped) const;

    u8 oriented;
    u8 flipped = 0;
    u8 hasLimits;
    Limits limits;
    Limits flippedLimits;
};

} // namespace VARO
