/*
 * Narrows a part list in place to one design; without a clicked primitive the list stays as it
 * was.
 */
#include "KIVLib/Tools/IncludeDesignOnlyFilter.h"

#include "BrickDatabase/Primitive.h"
#include "Connectivity/PrimitiveElement.h"

namespace VARO {

void IncludeDesignOnlyFilter::Apply(PrimitiveElement* clicked, BasicArray<RefPointer<Part>>& parts)
{
    if (!clicked || !clicked->GetPrimitive())
        return;
    const u32 design = clicked->GetPrimitive()->GetDesignID();
    // Runs backwards, so an erase never shifts an unvisited part.
    for (u32 index = parts.GetSize(); index-- > 0;)
        if (parts[index]->GetDesignID() != design)
            parts.Erase(index);
}

} // namespace VARO
