/*
 * Looks up a palette part's material and decoration by index, with fallbacks for unset materials
 * and missing decorations.
 */
#include "Connectivity/PaletteBrickPart.h"

namespace VARO {

u32 PaletteBrickPart::GetMaterial(u32 index)
{
    const u32 material = materials[index];
    return material != 0 ? material : materials[0];
}

u32 PaletteBrickPart::GetDecoration(u32 index)
{
    return index < decorations.GetSize() ? decorations[index] : 0;
}

} // namespace VARO
