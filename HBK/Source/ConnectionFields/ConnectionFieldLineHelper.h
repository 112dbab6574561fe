#pragma once

#include "ConnectionFields/ConnectionField.h"

namespace VARO {

// Base of the fields that are a segment (axle, rail, slider): its length and capped ends,
// the count of its connections, picking along it, and the snap approach of two segments up
// to the point where each kind places the other field its own way.
class ConnectionFieldLineHelper : public ConnectionField
{
public:
    // What the overlap rule needs to know of one line field.
    struct Segment
    {
        u32 type = 0;
        float length = 0.0f;
        bool startCapped = false;
        bool endCapped = false;
    };

    // How two segments come near each other: their axes within 45 degrees of
    // parallel or antiparallel, and the second's origin offset along the first.
    struct Approach
    {
        bool parallel = false;
        float offset = 0.0f;
        float distanceSquared = 0.0f;
    };

    static bool FindApproach(const Vector3& originA, const Vector3& axisA, float lengthA,
                             const Vector3& originB, const Vector3& axisB, float lengthB,
                             float maxDistanceSquared, Approach& approach);
    // The approach as seen from eye, in the plane through originA across the view;
    // approach.distanceSquared is measured from eye.
    static bool FindApproachInView(const Vector3& originA, const Vector3& axisA, float lengthA,
                                   const Vector3& originB, const Vector3& axisB, float lengthB,
                                   const Vector3& eye, const Vector3& viewDirection, float maxDistanceSquared,
                                   float projectedToleranceSquared, Approach& approach);

    // Counts the connection on both fields, then tells the observers.
    void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) override;
    void Disconnect(ConnectionField* other, const ConnectionIndices& match) override;
    // Rails and sliders are not picked by ray.
    u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                Matrix3D& localFrame) const override;
    // Offers the point of the segment nearest to point.
    void PickNearPoint(const Matrix3D& transformation, const Vector3& point, float maxDistanceSquared,
                       PickerAccumulator& accumulator) const override;
    bool IsFull() const override { return false; }
    // The approach of the two lines, then the kind's placement along this one.
    u32 FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                 const Matrix3D& otherTransformation, float maxDistanceSquared, float& distanceSquared,
                 Matrix3D& snappedTransformation) const override;
    u32 FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, const Vector3& eyePoint,
                       const Vector3& viewDirection, float maxDistanceSquared, float& distanceSquared,
                       Matrix3D& snappedTransformation) const override;

    float GetLength() const { return length; }
    bool IsStartCapped() const { return startCapped != 0; }
    bool IsEndCapped() const { return endCapped != 0; }
    u32 GetConnectionCount() const { return connectionCount; }
    Segment GetSegment() const;

protected:
    ConnectionFieldLineHelper(u32 kind, u32 type, const Matrix3D& transformation, float lineLength,
                              bool isStartCapped, bool isEndCapped);

    // other as a line field of this kind; null otherwise.
    const ConnectionFieldLineHelper* AsPartner(const ConnectionField* other) const;
    ConnectionFieldLineHelper* AsPartner(ConnectionField* other) const;

    // The direction the segment runs in from the origin: the field's y axis, unless the
    // kind says otherwise.
    virtual Vector3 GetLineAxis(const Matrix3D& transformation) const;
    // How near (squared) the two lines must look from the eye for a snap in view.
    virtual float GetInViewToleranceSquared() const;
    // Places other along this field at the approach's offset: the result of the placement.
    virtual u32 SnapAlongLine(const Matrix3D& transformation, const ConnectionFieldLineHelper& other,
                              const Matrix3D& otherTransformation, const Approach& approach,
                              Matrix3D& snappedTransformation) const = 0;

    // Offers the point of the segment from the field's origin along its y axis for
    // length units that is nearest to point, under the field's type, with its frame
    // relative to the field. A line field is never skipped as full.
    void OfferNearestLinePoint(const Matrix3D& transformation, float lineLength, const Vector3& point,
                               float maxDistanceSquared, PickerAccumulator& accumulator) const;

private:
    float length;
    u8 startCapped;
    u8 endCapped;
    u32 connectionCount = 0;
};

} // namespace VARO
