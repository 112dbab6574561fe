/*
 * Rebuilds the part list by climbing from the clicked element to its hinged element, then walking
 * down through all its rigid elements.
 */
#include "KIVLib/Tools/IncludeModelOnlyFilter.h"

#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"

namespace VARO {

void IncludeModelOnlyFilter::Apply(PrimitiveElement* clicked, BasicArray<RefPointer<Part>>& parts)
{
    // Cleared before the checks, so a broken climb yields an empty list, not the incoming one.
    parts.Clear();
    PrimitiveRigidElement* primitiveRigid = clicked ? clicked->GetPrimitiveRigidElement() : nullptr;
    RigidElement* rigid = primitiveRigid ? primitiveRigid->GetRigidElement() : nullptr;
    HingedElement* hinged = rigid ? rigid->GetHingedElement() : nullptr;
    if (!hinged)
        return;
    // AppendUnique lists a part once even if several elements share it.
    for (const RefPointer<RigidElement>& member : hinged->GetRigidElements())
        for (const RefPointer<PrimitiveRigidElement>& group : member->GetPrimitiveRigidElements())
            for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
                if (element->GetPart())
                    parts.AppendUnique(RefPointer<Part>(element->GetPart()));
}

} // namespace VARO
