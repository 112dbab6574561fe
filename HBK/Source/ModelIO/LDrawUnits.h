#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

// LDraw measures in its own unit (LDU), 25 of which make one of ours, and its y and z axes
// point the other way from ours (y down). Every conversion between the two frames, in the
// readers and writers and in the tools that measure parts against LDraw's, starts here, and
// so do the colours LDraw gives a meaning of their own.
struct LDrawUnits
{
    // The colour a part written in it takes from the line that places its file; at the top
    // of a file, where nothing places it, LDraw leaves it to the viewer.
    static constexpr u32 MainColour = 16;
    // The colour we write for a material that has none in LDraw, and open a part in that
    // reaches the top in the main colour: a plain grey, which the mapping file maps back to a
    // material of the library.
    static constexpr u32 DefaultColour = 71;

    static constexpr float PerModelUnit = 25.0f;
    static constexpr float ModelUnitsPerLDU = 1.0f / PerModelUnit;
    // The sign each axis takes between LDraw's frame and ours; the flip is its own inverse.
    static constexpr float AxisFlip[3] = {1.0f, -1.0f, -1.0f};
    // Where a part line's twelve numbers go in a Matrix3D: x y z into the translation, then
    // a b c into the first column, d e f into the second, g h i into the third.
    static constexpr u32 PartLineElements[12] = {12, 13, 14, 0, 1, 2, 4, 5, 6, 8, 9, 10};

    // A point or a move in LDraw units and axes, in ours; and back.
    static Vector3 FromLDraw(const Vector3& ldraw)
    {
        return Vector3(ldraw.x * ModelUnitsPerLDU, -ldraw.y * ModelUnitsPerLDU, -ldraw.z * ModelUnitsPerLDU);
    }
    static Vector3 ToLDraw(const Vector3& model)
    {
        return Vector3(model.x * PerModelUnit, -model.y * PerModelUnit, -model.z * PerModelUnit);
    }
    // The same axis of a rotation in the other frame (its angle changes sign).
    static Vector3 FlipAxis(const Vector3& axis) { return Vector3(axis.x, -axis.y, -axis.z); }
};

} // namespace VARO
