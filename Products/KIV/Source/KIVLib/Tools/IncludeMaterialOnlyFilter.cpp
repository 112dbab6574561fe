/*
 * Narrows a part list in place by comparing material 0 alone; without a clicked part nothing is
 * erased.
 */
#include "KIVLib/Tools/IncludeMaterialOnlyFilter.h"

#include "Connectivity/PrimitiveElement.h"

namespace VARO {

void IncludeMaterialOnlyFilter::Apply(PrimitiveElement* clicked, BasicArray<RefPointer<Part>>& parts)
{
    Part* clickedPart = clicked ? clicked->GetPart() : nullptr;
    if (!clickedPart)
        return;
    const u32 material = clickedPart->GetMaterial(0);
    // Backwards, so erasing does not skip parts.
    for (u32 index = parts.GetSize(); index-- > 0;)
        if (parts[index]->GetMaterial(0) != material)
            parts.Erase(index);
}

} // namespace VARO
