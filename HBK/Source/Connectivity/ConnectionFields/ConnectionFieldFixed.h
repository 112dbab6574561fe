#pragma once

#include "Connectivity/ConnectionFields/ConnectionFieldPointHelper.h"

namespace VARO {

// A point with a full orientation, for parts that sit only one way on each other
// (figure parts, clips). Halves of types 2k and 2k + 1 connect rigidly when their
// origins coincide and their axes agree.
class ConnectionFieldFixed : public ConnectionFieldPointHelper
{
public:
    // Only the y axes must agree; with any other axes value the x axes must as well.
    static constexpr u32 AxisYOnly = 1;
    static constexpr u32 BothAxes = 2;
    // Large clips that catch a partner from afar and at a steep tilt.
    static constexpr u32 WideCatchTypeEven = 20;
    static constexpr u32 WideCatchTypeOdd = 21;

    static RefPointer<ConnectionFieldFixed> Create(const Matrix3D& transformation, u32 type, u32 axes);

    void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) override;
    void Disconnect(ConnectionField* other, const ConnectionIndices& match) override;
    RefPointer<ConnectionField> Clone() const override;
    u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                Matrix3D& localFrame) const override;
    bool IsFull() const override { return occupied != 0; }
    // A fixed pair has no joint: the outputs are left as they are.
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
    u32 GetAxes() const { return axes; }
    float GetSnapRadiusSquared() const { return snapRadiusSquared; }
    float GetMinimumCosine() const { return minimumCosine; }

protected:
    ConnectionFieldFixed(const Matrix3D& transformation, u32 type, u32 axes);
    ConnectionFieldFixed(const ConnectionFieldFixed& other) = default;

private:
    static ConnectionFieldFixed* AsFixed(ConnectionField* field);

    // Gives other this field's orientation (or only its y axis) at this field's origin.
    u32 SnapFixed(const Matrix3D& transformation, const ConnectionField& other,
                  const Matrix3D& otherTransformation, const Vector3& reference, float maxDistanceSquared,
                  float& distanceSquared, Matrix3D& snappedTransformation) const;

    u8 occupied = 0;
    u32 pairIndex;
    u32 axes;
    float snapRadiusSquared;
    float minimumCosine;
};

} // namespace VARO
