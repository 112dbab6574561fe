/*
 * Decides whether a touch between two physics shapes counts as a collision or may stand. The
 * physics elements are first traced to their scene elements. Elements of one part pass at once;
 * otherwise the contact must lie on a grid point whose field connects with a planar field of the
 * other element at their current transformations. A physics element without a scene element makes
 * the contact a collision.
 */
#include "Connectivity/CanConnectPhysicsCollisionCallbackHelper.h"

#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionResult.h"
#include "Connectivity/PrimitiveElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"

namespace VARO {

PrimitiveElement*
CanConnectPhysicsCollisionCallbackHelper::GetSceneElement(BaseBrickPhysicsPrimitiveElement* element)
{
    return element ? static_cast<PrimitiveElement*>(element->GetOwner()) : nullptr;
}

bool CanConnectPhysicsCollisionCallbackHelper::AreOfOnePart(PrimitiveElement* a, PrimitiveElement* b)
{
    return a && b && a->GetPart() && a->GetPart() == b->GetPart();
}

u32 CanConnectPhysicsCollisionCallbackHelper::IsAllowed(BaseBrickPhysicsPrimitiveElement* a, u32 volumeA,
                                                        BaseBrickPhysicsPrimitiveElement* b, u32 volumeB)
{
    PrimitiveElement* elementA = GetSceneElement(a);
    PrimitiveElement* elementB = GetSceneElement(b);
    if (!elementA || !elementB)
        return 0;
    if (AreOfOnePart(elementA, elementB))
        return 1;
    return IsOnConnectingPoint(elementA, volumeA, elementB, volumeB) ? 1 : 0;
}

// Takes the grid point from volumeA if that shape has one, else from volumeB, so when both have
// one only volumeA's is tested.
bool CanConnectPhysicsCollisionCallbackHelper::IsOnConnectingPoint(PrimitiveElement* a, u32 volumeA,
                                                                   PrimitiveElement* b, u32 volumeB)
{
    u32 fieldIndex = 0;
    u32 pointIndex = 0;
    PrimitiveElement* owner = a;
    PrimitiveElement* other = b;
    if (!a->GetFieldPointOfShape(volumeA, fieldIndex, pointIndex))
    {
        if (!b->GetFieldPointOfShape(volumeB, fieldIndex, pointIndex))
            return false;
        owner = b;
        other = a;
    }
    ConnectionField* field = owner->GetFields()[fieldIndex].Get();
    Matrix3D ownerWorld;
    owner->GetTransformation(ownerWorld);
    const Matrix3D fieldWorld = ownerWorld * field->GetTransformation();
    Matrix3D otherWorld;
    other->GetTransformation(otherWorld);
    for (const RefPointer<ConnectionField>& candidate : other->GetFields())
    {
        if (candidate->GetKind() != ConnectionFieldKind::Planar || (candidate->GetType() & 1) != 0)
            continue;
        ConnectionField::ConnectionIndices match;
        const u32 result = field->TestConnection(fieldWorld, candidate.Get(),
                                                 otherWorld * candidate->GetTransformation(), match);
        if (ConnectionResult::IsConnected(result))
        {
            // The test runs from the owner's field, so first is a point of that field. A
            // connection that misses pointIndex leaves the later candidates to be tried.
            for (const ConnectionFieldIndex& pair : match)
            {
                if (pair.first == pointIndex)
                    return true;
            }
            continue;
        }
        // One blocked pair of fields rejects the contact at once, without a look at the remaining
        // candidates.
        if (result == ConnectionResult::Blocked)
            return false;
    }
    return false;
}

} // namespace VARO
