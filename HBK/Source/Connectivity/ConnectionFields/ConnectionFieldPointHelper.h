#pragma once

#include "Connectivity/ConnectionFields/ConnectionField.h"

namespace VARO {

// Base of the fields that are a single point (ball, fixed, hinge): two halves carry
// neighbouring types 2k and 2k + 1, and a connected field takes nothing more.
class ConnectionFieldPointHelper : public ConnectionField
{
public:
    bool CanConnectType(const ConnectionField* other) const override;
    // Indices are ignored: the single point is index 0.
    bool CanConnectAt(u32 index, const ConnectionField* other, u32 otherIndex) const override;
    // Offers the field's origin (the identity, relative to the field) under the field's
    // type, unless the field is full.
    void PickNearPoint(const Matrix3D& transformation, const Vector3& point, float maxDistanceSquared,
                       PickerAccumulator& accumulator) const override;

protected:
    using ConnectionField::ConnectionField;
};

} // namespace VARO
