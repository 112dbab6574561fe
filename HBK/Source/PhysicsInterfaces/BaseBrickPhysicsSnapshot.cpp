/*
 * Counts a snapshot's references and takes it off its scene's list of live snapshots when the last
 * one is released.
 */
#include "PhysicsInterfaces/BaseBrickPhysicsSnapshot.h"

#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

namespace VARO {

BaseBrickPhysicsSnapshot::BaseBrickPhysicsSnapshot(BaseBrickPhysicsScene* owningScene) : snapshotScene(owningScene) {}

BaseBrickPhysicsSnapshot::~BaseBrickPhysicsSnapshot()
{
    // Null once a dying scene has called ForgetScene; there is then no list left to leave.
    if (snapshotScene)
        snapshotScene->RemoveSnapshot(this);
}

u32 BaseBrickPhysicsSnapshot::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<PhysicsSnapshot>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 BaseBrickPhysicsSnapshot::AddRef()
{
    return references.Increment();
}

u32 BaseBrickPhysicsSnapshot::Release()
{
    // Kept in a local because the count itself is gone after the delete.
    const u32 remaining = references.Decrement();
    if (remaining == 0)
        delete this;
    return remaining;
}

} // namespace VARO
