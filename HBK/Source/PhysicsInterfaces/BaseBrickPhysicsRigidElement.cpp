/*
 * Keeps a rigid element's list of primitives and its place in a scene, and queues it for a rebuild
 * whenever either changes. Changes do not touch the kit body at once, apart from what the kit's
 * hooks do: MarkDirty enters the element in the scene's dirty list, and the scene later calls
 * Build. The dirty flag mirrors that list entry, so the two have to change together.
 */
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"

#include "Base/Assertions.h"
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

#include <unordered_set>

namespace VARO {

Matrix3D BaseBrickPhysicsRigidElement::PoseOf(BaseBrickPhysicsRigidElement* element)
{
    Matrix3D pose;
    if (element)
        element->ReadTransformation(&pose);
    return pose;
}

u32 BaseBrickPhysicsRigidElement::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<PhysicsRigidElement>(id, this, out))
        return InterfaceResult::Ok;
    if (AnswerInterface<PhysicsSceneElement>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 BaseBrickPhysicsRigidElement::AddRef()
{
    return references.Increment();
}

u32 BaseBrickPhysicsRigidElement::Release()
{
    const u32 remaining = references.Decrement();
    if (remaining == 0)
        delete this;
    return remaining;
}

void BaseBrickPhysicsRigidElement::AddPrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive,
                                                       const Matrix3D& placement)
{
    primitives.Append(primitive);
    primitive->SetRigidElement(this);
    // The primitive knows its element and has its placement before the hook runs, so the kit sees
    // it complete. The list holds a plain pointer; no reference is taken here.
    primitive->SetTransformation(placement);
    OnAddPrimitiveElement(primitive);
    MarkDirty();
}

void BaseBrickPhysicsRigidElement::RemovePrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive)
{
    // The hook runs while the primitive is still listed and still points to this element. A scene
    // must be attached here too, because MarkDirty needs it.
    OnRemovePrimitiveElement(primitive);
    primitive->SetRigidElement(nullptr);
    primitives.Remove(primitive);
    MarkDirty();
}

void BaseBrickPhysicsRigidElement::RemovePrimitiveElements(
    const BasicArray<BaseBrickPhysicsPrimitiveElement*>& removed)
{
    if (removed.IsEmpty())
        return;
    std::unordered_set<const BaseBrickPhysicsPrimitiveElement*> leaving;
    for (BaseBrickPhysicsPrimitiveElement* primitive : removed)
    {
        OnRemovePrimitiveElement(primitive);
        primitive->SetRigidElement(nullptr);
        leaving.insert(primitive);
    }
    // Closes the gaps in one pass and keeps the order. With A, B, C, D and B, D leaving, A stays
    // at 0, C moves to 1, kept ends at 2 and the list is cut to A, C.
    u32 kept = 0;
    for (u32 i = 0; i < primitives.GetSize(); ++i)
    {
        if (leaving.count(primitives[i]) == 0)
            primitives[kept++] = primitives[i];
    }
    primitives.Resize(kept);
    MarkDirty();
}

void BaseBrickPhysicsRigidElement::Build()
{
    // An override has to clear the flag as well, or MarkDirty would return early from then on and
    // the element would not be listed for another rebuild.
    dirty = false;
}

void BaseBrickPhysicsRigidElement::Attach(BaseBrickPhysicsScene* newScene, const Matrix3D& newTransformation)
{
    // Set before MarkDirty, which enters the element in this scene's list.
    attachedScene = newScene;
    SetStoredTransformation(newTransformation);
    MarkDirty();
}

void BaseBrickPhysicsRigidElement::SetStoredTransformation(const Matrix3D& transformation)
{
    worldTransformation = transformation;
    if (moveObserver)
        moveObserver->OnBodyMoved();
}

void BaseBrickPhysicsRigidElement::Detach()
{
    // The body goes while the scene pointer is still set, so the kit can reach the scene to take
    // the body out.
    DestroyBody();
    attachedScene = nullptr;
    // The scene drops it from its dirty list, so a later Attach must mark it again.
    dirty = false;
}

void BaseBrickPhysicsRigidElement::MarkDirty()
{
    // Keeps the element from being listed twice, however many primitives change before the next
    // flush.
    if (dirty)
        return;
    VARO_ASSERT(attachedScene, "a rigid element changed its primitives before it was attached to a scene");
    attachedScene->MarkElementDirty(this);
    dirty = true;
}

} // namespace VARO
