#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSnapshot.h"
#include "Physics/Kit/KitTransform.h"

#include <vector>

namespace VARO {

class BulletPhysicsRigidElement;
class BulletPhysicsScene;

// The poses of a set of rigid elements: each body's full double-precision pose, so that a
// restore puts it back exactly, and the single-precision transformation the program saw.
class BulletPhysicsSnapshot : public BaseBrickPhysicsSnapshot
{
public:
    struct Entry
    {
        KitTransform pose;
        Matrix3D transformation;
        BulletPhysicsRigidElement* element;
    };

    BulletPhysicsSnapshot(BulletPhysicsScene* scene, BulletPhysicsRigidElement* const* elements, u32 count);

    void Capture() override;
    u32 GetCount() override { return static_cast<u32>(entries.size()); }
    // None, with a note on the kit's error channel, beyond the entries.
    BaseBrickPhysicsRigidElement* GetElement(u32 index) override;
    void Clear() override { entries.clear(); }

    const std::vector<Entry>& GetEntries() const { return entries; }

    ~BulletPhysicsSnapshot() override;

private:
    std::vector<Entry> entries;
};

} // namespace VARO
