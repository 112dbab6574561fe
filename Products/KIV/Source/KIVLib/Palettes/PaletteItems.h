#pragma once

#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Palettes/BricksControl.h"

namespace VARO {

// The palette brick a palette item stands for; null for an item without one.
inline const BrickPalette::Brick* FirstPaletteBrick(const BricksControl& item)
{
    return item.GetBricks().IsEmpty() ? nullptr : dynamic_cast<const BrickPalette::Brick*>(item.GetFirstBrick());
}

} // namespace VARO
