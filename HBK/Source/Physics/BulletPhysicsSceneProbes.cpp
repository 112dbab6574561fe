#include "Physics/BulletPhysicsSceneProbes.h"

#include "Physics/BulletShapeSets.h"
#include "Physics/Kit/KitCollisionGeometry.h"

#include <algorithm>

namespace VARO {

namespace {

// Entry tables are carved from blocks that double from the first size to the largest:
// a single placement takes a small one, a model's load one allocation per hundreds of
// probes.
constexpr u32 firstEntryBlock = 64;
constexpr u32 largestEntryBlock = 4096;

} // namespace

BulletPhysicsSceneProbes::BulletPhysicsSceneProbes(BulletShapeSets& shapeSets) : sets(shapeSets) {}

BulletPhysicsSceneProbes::~BulletPhysicsSceneProbes() = default;

std::unique_ptr<KitCollisionGeometry> BulletPhysicsSceneProbes::Make(BulletPhysicsPrimitiveElement& element)
{
    std::shared_ptr<const KitCollisionGeometry> composite = sets.Find(element, entries);
    if (!composite)
        return nullptr;
    auto probe = std::make_unique<KitCollisionGeometry>(std::move(composite));
    void** table = TakeEntryTable(static_cast<u32>(entries.size()));
    std::copy(entries.begin(), entries.end(), table);
    probe->SetEntryUserData(table, static_cast<u32>(entries.size()));
    return probe;
}

void** BulletPhysicsSceneProbes::TakeEntryTable(u32 count)
{
    if (blocks.empty() || blockUsed + count > blockSize)
    {
        blockSize = std::max(blocks.empty() ? firstEntryBlock : std::min(2 * blockSize, largestEntryBlock), count);
        blocks.push_back(std::make_unique<void*[]>(blockSize));
        blockUsed = 0;
    }
    void** table = blocks.back().get() + blockUsed;
    blockUsed += count;
    return table;
}

} // namespace VARO
