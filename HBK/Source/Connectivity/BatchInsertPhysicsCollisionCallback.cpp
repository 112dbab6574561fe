/*
 * Decides, contact by contact, which bricks of a batch insertion give way, while every contact
 * itself is let through. IsAllowed finds the bricks behind the two volumes, passes over pairs that
 * may touch and hands the losing brick to Reject. The set that Reject fills steers later calls, so
 * the outcome depends on the order of the contacts.
 */
#include "Connectivity/BatchInsertPhysicsCollisionCallback.h"

#include "Connectivity/BatchInsertCollisionObserver.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"

namespace VARO {

namespace {

// Null for an element without a part. IsRejected answers false for null, as only real bricks reach
// Reject.
Brick* BrickOf(PrimitiveElement* element)
{
    return element && element->GetPart() ? element->GetPart()->GetBrick() : nullptr;
}

} // namespace

u32 BatchInsertPhysicsCollisionCallback::IsAllowed(BaseBrickPhysicsPrimitiveElement* a, u32 volumeA,
                                                   BaseBrickPhysicsPrimitiveElement* b, u32 volumeB)
{
    constexpr u32 Allowed = 1;
    PrimitiveElement* elementA = GetSceneElement(a);
    PrimitiveElement* elementB = GetSceneElement(b);
    // Volumes the program did not make are none of this test's business.
    if (!elementA || !elementB)
        return Allowed;
    Brick* brickA = BrickOf(elementA);
    Brick* brickB = BrickOf(elementB);
    // A rejected brick costs no other brick its place. With three overlapping new bricks A, B and
    // C, the pair (A, B) rejects A, (A, C) then leaves C alone, and (B, C) rejects B, so C stays.
    if (IsRejected(brickA))
    {
        if (observer)
        {
            if (!IsRejected(brickB))
                observer->OnRejected(elementB, volumeB, elementA, volumeA);
            else
                observer->OnBothRejected(elementA, volumeA, elementB, volumeB);
        }
        return Allowed;
    }
    if (IsRejected(brickB))
    {
        if (observer)
            observer->OnRejected(elementA, volumeA, elementB, volumeB);
        return Allowed;
    }
    if (AreOfOnePart(elementA, elementB) || IsOnConnectingPoint(elementA, volumeA, elementB, volumeB))
        return Allowed;
    // An element without structure is one being inserted: its brick gives way.
    const bool firstIsNew = !elementA->GetPrimitiveRigidElement();
    Brick* loser = firstIsNew ? brickA : brickB;
    if (loser)
        Reject(loser);
    if (observer)
    {
        if (firstIsNew)
            observer->OnRejected(elementB, volumeB, elementA, volumeA);
        else
            observer->OnRejected(elementA, volumeA, elementB, volumeB);
    }
    return Allowed;
}

bool BatchInsertPhysicsCollisionCallback::IsRefused(BaseBrickPhysicsPrimitiveElement* element)
{
    return !observer && IsRejected(BrickOf(GetSceneElement(element)));
}

void BatchInsertPhysicsCollisionCallback::Reject(Brick* brick)
{
    // The array entry holds a reference to the brick, so the plain pointer in the set stays valid.
    if (rejectedSet.insert(brick).second)
        rejected.Append(RefPointer<Brick>(brick));
}

} // namespace VARO
