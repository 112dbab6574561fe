/*
 * Counts the references to a primitive element and answers its single interface; the object
 * deletes itself when the last reference goes, so it must live on the heap.
 */
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"

namespace VARO {

BaseBrickPhysicsPrimitiveElement::BaseBrickPhysicsPrimitiveElement(const Matrix3D& initialPlacement)
    : placement(initialPlacement)
{
}

u32 BaseBrickPhysicsPrimitiveElement::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<PhysicsPrimitiveElement>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 BaseBrickPhysicsPrimitiveElement::AddRef()
{
    return references.Increment();
}

u32 BaseBrickPhysicsPrimitiveElement::Release()
{
    // Copied to a local because the counter dies with the object.
    const u32 remaining = references.Decrement();
    if (remaining == 0)
        delete this;
    return remaining;
}

} // namespace VARO
