/*
 * Answers interface queries for the debug geometry object and deletes it when its last reference
 * goes.
 */
#include "PhysicsInterfaces/SimplePhysicsSceneDebugInfo.h"

namespace VARO {

u32 SimplePhysicsSceneDebugInfo::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<PhysicsSceneDebugInfo>(id, this, out))
        return InterfaceResult::Ok;
    if (id == IUnknown::GetInterfaceId())
    {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return InterfaceResult::Ok;
    }
    return RefuseInterface(out);
}

u32 SimplePhysicsSceneDebugInfo::Release()
{
    // The count is kept in a local because the members are gone after delete this.
    const u32 remaining = references.Decrement();
    if (remaining == 0)
        delete this;
    return remaining;
}

} // namespace VARO
