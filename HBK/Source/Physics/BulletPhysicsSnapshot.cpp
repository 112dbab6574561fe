/*
 * Records the poses of a fixed list of rigid elements, first on construction and again on each
 * Capture. Entries keep the order of the elements given and hold plain pointers, so an element may
 * vanish while its entry remains.
 */
#include "Physics/BulletPhysicsSnapshot.h"

#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/Kit/KitMessages.h"

namespace VARO {

// The elements must not be null, as they are read at once.
BulletPhysicsSnapshot::BulletPhysicsSnapshot(BulletPhysicsScene* scene, BulletPhysicsRigidElement* const* elements,
                                             u32 count)
    : BaseBrickPhysicsSnapshot(scene)
{
    entries.reserve(count);
    for (u32 i = 0; i < count; ++i)
    {
        Entry entry{elements[i]->GetPose(), Matrix3D(), elements[i]};
        elements[i]->ReadTransformation(&entry.transformation);
        entries.push_back(entry);
    }
}

BulletPhysicsSnapshot::~BulletPhysicsSnapshot() = default;

void BulletPhysicsSnapshot::Capture()
{
    BaseBrickPhysicsScene* scene = GetScene();
    for (Entry& entry : entries)
    {
        // An element removed from the scene since may be gone altogether.
        if (!scene || !scene->GetElements().Contains(entry.element))
            continue;
        // Both forms come from one reading of the pose, so they agree. Skipped entries keep their
        // earlier values.
        entry.pose = entry.element->GetPose();
        entry.transformation = entry.pose.ToMatrix();
    }
}

BaseBrickPhysicsRigidElement* BulletPhysicsSnapshot::GetElement(u32 index)
{
    if (index >= entries.size())
    {
        KitMessages::Write(KitMessageChannel::Error, "BulletArray::isValidIndex : range error\n");
        return nullptr;
    }
    return entries[index].element;
}

} // namespace VARO
