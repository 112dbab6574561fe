#pragma once

#include "ConnectionFields/ConnectionFieldPointHelper.h"

namespace VARO {

// A point with a full orientation, for parts that sit only one way on each other
// (figure parts, clips). Halves of types 2k and 2k + 1 connect rigidly when their
// origins coincide and their axes agree.
class ConnectionFieldFixed : public ConnectionFieldPointHelper
{
public:
    static constexpr u32 Kind = ConnectionFieldKind::Fixed;
    // Only the y axes must agree; with any other axes value the x axes must as well.
    static constexpr u32 AxisYOnly = 1;
    static constexpr u32 BothAxes = 2;
    // Large clips that catch a partner from afar and at a steep tilt.
    static constexpr u32 WideCatchTypeEven = 20;
    static constexpr u32 WideCatchTypeOdd = 21;

    static RefPointer<ConnectionFieldFixed> Create(const Matrix3D& transformation, u32 type, u32 axes);

    RefPointer<ConnectionField> Clone() const override;
    // A fixed pair has no joint: the outputs are left as they are.
    void GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices& match,
                       Vector3& axis, Vector3& secondaryAxis, Vector3& point) const override;
    u32 GetConnectionFlags(const ConnectionField* other, const ConnectionIndices& match) const override;
    bool IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const override;
    u32 ClassifyConnection(u32 side, u32 count, const u32* records) const override;
    u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, ConnectionIndices& match) const override;

    u32 GetAxes() const { return axes; }
    float GetSnapRadiusSquared() const override { return snapRadiusSquared; }
    float GetMinimumCosine() const { return minimumCosine; }

protected:
    ConnectionFieldFixed(const Matrix3D& transformation, u32 type, u32 axesToMatch);
    ConnectionFieldFixed(const ConnectionFieldFixed& other) = default;

    // Gives other this field's orientation (or only its y axis) at this field's origin.
    u32 SnapOnto(const Matrix3D& transformation, const ConnectionFieldPointHelper& other,
                 const Matrix3D& otherTransformation, const Vector3& reference, float maxDistanceSquared,
                 float& distanceSquared, Matrix3D& snappedTransformation) const override;

private:
    u32 axes;
    float snapRadiusSquared;
    float minimumCosine;
};

} // namespace VARO
