#pragma once

#include "KIVLib/Core/BrickFilter.h"

namespace VARO {

// The bricks of one bag, with the bag's quantities. The bag must outlive the filter.
class BoxBrickFilter : public BrickFilter
{
public:
    explicit BoxBrickFilter(const BrickPalette::Bag* filterBag) : BrickFilter(BagKind), bag(filterBag) {}

    bool Accepts(const BrickPalette::Brick* brick) const override { return bag->ContainsBrick(*brick); }
    bool IsCountable() const override { return bag->IsCountable(); }
    u32 GetQuantity(const BrickPalette::Brick* brick) const override { return bag->GetQuantity(*brick); }
    const BrickPalette::Bag* GetBag() const { return bag; }

private:
    const BrickPalette::Bag* bag;
};

} // namespace VARO
