#pragma once

#include "KIVLib/Core/BrickFilter.h"

namespace VARO {

// Accepts a brick when any surface of any part has the colour.
class MaterialBrickFilter : public BrickFilter
{
public:
    explicit MaterialBrickFilter(u32 material) : BrickFilter(MaterialKind), materialID(material) {}

    bool Accepts(const BrickPalette::Brick* brick) const override;
    u32 GetMaterialID() const { return materialID; }

private:
    const u32 materialID;
};

} // namespace VARO
