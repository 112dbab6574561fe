#include "Physics/BulletPhysicsSceneProbes.h"

#include "Physics/BulletCollisionGeometryMaker.h"
#include "Physics/BulletPhysicsGeometry.h"
#include "Physics/BulletPhysicsPrimitiveElement.h"
#include "Physics/Kit/KitCollisionGeometry.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace VARO {

namespace {

// Entry tables are carved from blocks that double from the first size to the largest:
// a single placement takes a small one, a model's load one allocation per hundreds of
// probes.
constexpr u32 firstEntryBlock = 64;
constexpr u32 largestEntryBlock = 4096;

u64 Mix(u64 hash, u64 value)
{
    return hash ^ (value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2));
}

u64 HashOf(const void* bytes, size_t size)
{
    u64 hash = 1469598103934665603ull;
    const auto* byte = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ byte[i]) * 1099511628211ull;
    return hash;
}

} // namespace

bool BulletPhysicsSceneProbes::ShapeKey::operator==(const ShapeKey& other) const
{
    // Exact: a shape placed a rounding error away is another shape.
    return geometry == other.geometry && configuration == other.configuration &&
           std::memcmp(placement, other.placement, sizeof(placement)) == 0;
}

BulletPhysicsSceneProbes::BulletPhysicsSceneProbes() = default;

BulletPhysicsSceneProbes::~BulletPhysicsSceneProbes() = default;

std::unique_ptr<KitCollisionGeometry> BulletPhysicsSceneProbes::Make(BulletPhysicsPrimitiveElement& element)
{
    if (!ReadShapes(element))
        return nullptr;
    const Design& design = FindOrMakeDesign();
    auto probe = std::make_unique<KitCollisionGeometry>(design.composite);
    void** table = TakeEntryTable(static_cast<u32>(entries.size()));
    std::copy(entries.begin(), entries.end(), table);
    probe->SetEntryUserData(table, static_cast<u32>(entries.size()));
    return probe;
}

bool BulletPhysicsSceneProbes::ReadShapes(BulletPhysicsPrimitiveElement& element)
{
    keys.clear();
    entries.clear();
    const u32 count = element.GetShapeCount();
    for (u32 i = 0; i < count; ++i)
    {
        BulletPhysicsBrickPlacedGeometry& shape = element.GetPlacedShape(i);
        if (!shape.IsEnabled())
            continue;
        ShapeKey key{shape.GetGeometry(), shape.GetConfiguration(), {}};
        std::memcpy(key.placement, shape.GetPlacement().m, sizeof(key.placement));
        keys.push_back(key);
        entries.push_back(static_cast<BulletPhysicsPlacedGeometry*>(&shape));
    }
    return !keys.empty();
}

const BulletPhysicsSceneProbes::Design& BulletPhysicsSceneProbes::FindOrMakeDesign()
{
    u64 hash = 0;
    for (const ShapeKey& key : keys)
    {
        hash = Mix(hash, std::hash<const void*>()(key.geometry));
        hash = Mix(hash, key.configuration);
        hash = Mix(hash, HashOf(key.placement, sizeof(key.placement)));
    }
    const auto [from, to] = designsByHash.equal_range(hash);
    for (auto found = from; found != to; ++found)
    {
        if (designs[found->second].shapes == keys)
            return designs[found->second];
    }

    auto composite = std::make_unique<KitCollisionGeometry>(static_cast<u32>(keys.size()));
    for (const void* entry : entries)
    {
        const auto* shape = static_cast<const BulletPhysicsPlacedGeometry*>(entry);
        composite->AddChild(BulletCollisionGeometryMaker::Make(*shape->GetGeometry(), shape->GetConfiguration(),
                                                               shape->GetPlacement()));
    }
    designsByHash.emplace(hash, static_cast<u32>(designs.size()));
    designs.push_back(Design{keys, std::move(composite)});
    return designs.back();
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
