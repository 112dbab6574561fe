#pragma once

#include "ConnectionFields/ConnectionField.h"

namespace VARO {

// Base of the fields that are a single point (ball, fixed, hinge): two halves carry
// neighbouring types 2k and 2k + 1, and a connected field takes nothing more. It keeps the
// occupancy, connects and disconnects, picks, and finds the snaps up to the point where
// each kind places the other field its own way.
class ConnectionFieldPointHelper : public ConnectionField
{
public:
    bool CanConnectType(const ConnectionField* other) const override;
    // Indices are ignored: the single point is index 0.
    bool CanConnectAt(u32 index, const ConnectionField* other, u32 otherIndex) const override;
    // Marks both halves occupied, lets the kind fill the attributes, then tells the observers.
    void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) override;
    void Disconnect(ConnectionField* other, const ConnectionIndices& match) override;
    // A hit when the field is free and its origin lies within 0.4 of the ray and nearer
    // the ray's origin than maxDistanceSquared allows.
    u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                Matrix3D& localFrame) const override;
    // Offers the field's origin (the identity, relative to the field) under the field's
    // type, unless the field is full.
    void PickNearPoint(const Matrix3D& transformation, const Vector3& point, float maxDistanceSquared,
                       PickerAccumulator& accumulator) const override;
    bool IsFull() const override { return occupied != 0; }
    // The other half's origin must come within the snap radius of this one's.
    u32 FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                 const Matrix3D& otherTransformation, float maxDistanceSquared, float& distanceSquared,
                 Matrix3D& snappedTransformation) const override;
    // This field's origin must lie within the snap radius of the sight line from the eye
    // through the other half's origin.
    u32 FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, const Vector3& eyePoint,
                       const Vector3& viewDirection, float maxDistanceSquared, float& distanceSquared,
                       Matrix3D& snappedTransformation) const override;

    u32 GetPairIndex() const { return pairIndex; }
    // How near (squared) the other half must come to be snapped.
    virtual float GetSnapRadiusSquared() const;

protected:
    ConnectionFieldPointHelper(u32 kind, u32 type, const Matrix3D& transformation);

    // other as a point field of this kind; null otherwise.
    const ConnectionFieldPointHelper* AsPartner(const ConnectionField* other) const;
    ConnectionFieldPointHelper* AsPartner(ConnectionField* other) const;

    // Called by Connect once both halves are occupied (partner is null when other is no
    // point field of this kind); fills the attributes where the kind has any.
    virtual void OnConnected(ConnectionFieldPointHelper* partner, const ConnectionIndices& match,
                             Attributes& attributes);
    // Called by Disconnect once both halves are free again.
    virtual void OnDisconnected(ConnectionFieldPointHelper* partner);
    // Places other at this field: the result of the snap, with distanceSquared measured
    // from reference (the other's origin, or the eye).
    virtual u32 SnapOnto(const Matrix3D& transformation, const ConnectionFieldPointHelper& other,
                         const Matrix3D& otherTransformation, const Vector3& reference,
                         float maxDistanceSquared, float& distanceSquared,
                         Matrix3D& snappedTransformation) const = 0;

private:
    u8 occupied = 0;
    u32 pairIndex;
};

} // namespace VARO
