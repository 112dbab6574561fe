/*
 * Accepts a brick, which must not be null, at the first matching material; a brick without parts
 * is refused.
 */
#include "KIVLib/Core/MaterialBrickFilter.h"

namespace VARO {

bool MaterialBrickFilter::Accepts(const BrickPalette::Brick* brick) const
{
    for (const RefPointer<BrickPalette::Part>& part : brick->parts)
    {
        for (u32 i = 0; i < part->GetNumberOfMaterials(); ++i)
        {
            if (part->GetMaterial(i) == materialID)
                return true;
        }
    }
    return false;
}

} // namespace VARO
