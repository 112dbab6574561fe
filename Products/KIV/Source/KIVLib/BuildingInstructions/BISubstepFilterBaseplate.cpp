/*
 * Rejects a substep at the first of its primitives that belongs to the baseplate main group; a
 * null substep or one without primitives passes.
 */
#include "KIVLib/BuildingInstructions/BISubstepFilterBaseplate.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"

namespace VARO {

bool BISubstepFilterBaseplate::Accept(BIBrickSubstep* substep)
{
    if (!substep)
        return true;
    for (BIBrickPrimitive* primitive : substep->GetPrimitives())
    {
        if (primitive->HasMainGroup(BaseplateMainGroup))
            return false;
    }
    return true;
}

} // namespace VARO
