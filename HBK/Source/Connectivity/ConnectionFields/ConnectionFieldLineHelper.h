#pragma once

#include "Connectivity/ConnectionFields/ConnectionField.h"

namespace VARO {

// Base of the fields that are a segment (axle, rail, slider).
class ConnectionFieldLineHelper : public ConnectionField
{
protected:
    using ConnectionField::ConnectionField;

    // Offers the point of the segment from the field's origin along its y axis for
    // length units that is nearest to point, under the field's type, with its frame
    // relative to the field. A line field is never skipped as full.
    void OfferNearestLinePoint(const Matrix3D& transformation, float length, const Vector3& point,
                               float maxDistanceSquared, PickerAccumulator& accumulator) const;
};

} // namespace VARO
