/*
 * Tests a contact against a list of known connections: it is allowed if both elements are of one
 * part, or if a touching volume is a field point that the list joins to the other element.
 */
#include "Connectivity/CanConnectPhysicsCollisionCallback.h"

#include "Connectivity/PrimitiveElement.h"

namespace VARO {

u32 CanConnectPhysicsCollisionCallback::IsAllowed(BaseBrickPhysicsPrimitiveElement* a, u32 volumeA,
                                                  BaseBrickPhysicsPrimitiveElement* b, u32 volumeB)
{
    PrimitiveElement* elementA = CanConnectPhysicsCollisionCallbackHelper::GetSceneElement(a);
    PrimitiveElement* elementB = CanConnectPhysicsCollisionCallbackHelper::GetSceneElement(b);
    if (!elementA || !elementB)
        return 0;
    if (CanConnectPhysicsCollisionCallbackHelper::AreOfOnePart(elementA, elementB))
        return 1;
    u32 fieldIndex = 0;
    u32 pointIndex = 0;
    // The first volume found to be a field point settles the answer; volumeB is looked up only if
    // volumeA is none.
    if (elementA->GetFieldPointOfShape(volumeA, fieldIndex, pointIndex))
        return IsConnectedPoint(elementA->GetFields()[fieldIndex].Get(), pointIndex, elementB) ? 1 : 0;
    if (elementB->GetFieldPointOfShape(volumeB, fieldIndex, pointIndex))
        return IsConnectedPoint(elementB->GetFields()[fieldIndex].Get(), pointIndex, elementA) ? 1 : 0;
    return 0;
}

bool CanConnectPhysicsCollisionCallback::IsConnectedPoint(const ConnectionField* field, u32 point,
                                                          PrimitiveElement* other) const
{
    for (const PrimitiveConnectionInfo& info : *connections)
    {
        // Either side of the record may be the field's.
        const bool asFirst = info.fieldA == field && info.elementB == other;
        const bool asSecond = info.fieldB == field && info.elementA == other;
        if (!asFirst && !asSecond)
            continue;
        // The field's points stand on its own side of each pair: if it is the record's fieldB, the
        // pair (3, 7) matches point 7, not 3.
        for (const ConnectionFieldIndex& pair : info.indices)
        {
            if ((asFirst ? pair.first : pair.second) == point)
                return true;
        }
    }
    return false;
}

} // namespace VARO
