/*
 * Answers interface queries for BrickPhysics and counts references; the Release that reaches zero
 * deletes the object, so it has to be created with new.
 */
#include "PhysicsInterfaces/BaseBrickPhysics.h"

namespace VARO {

u32 BaseBrickPhysics::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<BrickPhysics>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 BaseBrickPhysics::AddRef()
{
    return references.Increment();
}

u32 BaseBrickPhysics::Release()
{
    const u32 remaining = references.Decrement();
    if (remaining == 0)
        delete this;
    return remaining;
}

} // namespace VARO
