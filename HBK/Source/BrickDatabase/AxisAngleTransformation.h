#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"

namespace VARO {

// A placement as brick and model files write it: a rotation about an axis through the
// origin, then a translation.
struct AxisAngleTransformation
{
    static constexpr float RadiansPerDegree = 0.017453292f;

    Vector3 axis{0.0f, 1.0f, 0.0f};
    // Radians.
    float angle = 0.0f;
    Vector3 translation;

    // The identity with the translation when the axis is exactly zero or the angle is
    // exactly 0; otherwise the rotation about the normalised axis, then the translation.
    Matrix3D ToMatrix() const;
};

// Applies one of the attributes "ax", "ay", "az", "angle" (degrees), "tx", "ty", "tz";
// false, with the record unchanged, for any other name.
bool ReadTransformationAttribute(AxisAngleTransformation& record, const char* name, const char* value);

} // namespace VARO
