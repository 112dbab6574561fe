/*
 * Turns a rotation about an axis plus a translation into a matrix, and fills such a record from
 * named text attributes, one per call.
 */
#include "BrickDatabase/AxisAngleTransformation.h"

#include "Base/CString.h"

#include <cstring>

namespace VARO {

Matrix3D AxisAngleTransformation::ToMatrix() const
{
    Matrix3D matrix;
    // A zero axis has no direction and a zero angle does not turn, so only the translation
    // remains.
    if (axis.IsZero() || angle == 0.0f)
        matrix.SetTranslationMatrix(translation);
    else
        matrix.SetRotation(axis, angle, translation, Vector3());
    return matrix;
}

bool ReadTransformationAttribute(AxisAngleTransformation& record, const char* name, const char* value)
{
    struct Target
    {
        const char* name;
        float* value;
    };
    const Target targets[] = {
        {"ax", &record.axis.x},        {"ay", &record.axis.y},        {"az", &record.axis.z},
        {"tx", &record.translation.x}, {"ty", &record.translation.y}, {"tz", &record.translation.z},
    };
    if (std::strcmp(name, "angle") == 0)
    {
        // The text holds degrees, the record radians: "180" is stored as about 3.14159.
        record.angle = StrToFloat(value, nullptr) * AxisAngleTransformation::RadiansPerDegree;
        return true;
    }
    for (const Target& target : targets)
    {
        if (std::strcmp(name, target.name) == 0)
        {
            *target.value = StrToFloat(value, nullptr);
            return true;
        }
    }
    // An unknown name leaves the record unchanged.
    return false;
}

} // namespace VARO
