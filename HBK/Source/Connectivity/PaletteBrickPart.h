#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Types.h"
#include "Connectivity/AbstractPart.h"

namespace VARO {

// One part of a palette brick: its design, a material per surface, a decoration per
// decoration surface and the design's default bone layout. Its makers fill the fields.
class PaletteBrickPart : public AbstractPart
{
public:
    PaletteBrickPart() = default;

    u32 GetDesignID() override { return designID; }
    u32 GetNumberOfMaterials() override { return materials.GetSize(); }
    // index below GetNumberOfMaterials; an entry of 0 stands for entry 0.
    u32 GetMaterial(u32 index) override;
    // 0 beyond the decorations.
    u32 GetDecoration(u32 index) override;
    // More than one bone.
    bool IsFlexible() override { return boneTransformations.GetSize() > 1; }
    u32 GetNumberOfDecorations() const { return decorations.GetSize(); }

    u32 designID = 0;
    BasicArray<u32> materials;
    BasicArray<u32> decorations;
    BasicArray<Matrix3D> boneTransformations;
};

} // namespace VARO
