#pragma once

#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"

namespace VARO {

class BaseBrickPhysicsScene;

// The kit-independent part of a snapshot: its count and its entry in the scene's list of
// live snapshots, which it leaves when it dies.
class BaseBrickPhysicsSnapshot : public PhysicsSnapshot
{
public:
    // The kit scene's CreateSnapshot enters it in the scene's list.
    explicit BaseBrickPhysicsSnapshot(BaseBrickPhysicsScene* scene);

    u32 QueryInterface(const InterfaceId& id, void** out) override;
    u32 AddRef() override;
    u32 Release() override;

    ~BaseBrickPhysicsSnapshot() override;

    u32 GetReferenceCount() const { return references.Get(); }
    BaseBrickPhysicsScene* GetScene() const { return snapshotScene; }
    // Called by a dying scene, so that a snapshot outliving it does not reach back.
    void ForgetScene() { snapshotScene = nullptr; }

private:
    InterfaceCount references;
    BaseBrickPhysicsScene* snapshotScene;
};

} // namespace VARO
