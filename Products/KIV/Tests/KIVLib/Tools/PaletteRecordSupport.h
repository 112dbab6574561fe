#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO::Testing {

// The record of a one-part palette brick of `design` in `material`, as the palette hands
// it over.
inline RefPointer<PrimitiveElementBrick> PaletteRecordOf(u32 design, u32 material)
{
    RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
    brick->designID = static_cast<s32>(design);
    RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
    part->designID = design;
    part->materials.Append(material);
    part->boneTransformations.Append(Matrix3D());
    brick->parts.Append(part);
    return Make<PrimitiveElementBrick>(brick.Get(), Matrix3D());
}

} // namespace VARO::Testing
