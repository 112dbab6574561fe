/*
 * Shares one collision composite among elements whose enabled shapes match exactly. Find reads the
 * element's shapes into the scratch keys, hashes them and compares the candidates in full; only
 * without a match does it build a new set. The hash index stores positions in the sets vector, so
 * it must be rebuilt whenever sets are removed.
 */
#include "Physics/BulletShapeSets.h"

#include "Physics/BulletCollisionGeometryMaker.h"
#include "Physics/BulletPhysicsGeometry.h"
#include "Physics/BulletPhysicsPrimitiveElement.h"
#include "Physics/Kit/KitCollisionGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace VARO {

namespace {

// Unused sets are looked for once this many are kept, and again when the number kept has
// doubled since: a rare pass over a few hundred sets.
constexpr u32 firstLetGo = 256;

// The shifts make the result depend on order, so the same shapes listed differently usually hash
// apart.
u64 Mix(u64 hash, u64 value)
{
    return hash ^ (value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2));
}

} // namespace

bool BulletShapeSets::ShapeKey::operator==(const ShapeKey& other) const
{
    // Exact: a shape placed a rounding error away is another shape.
    return geometry == other.geometry && configuration == other.configuration &&
           std::memcmp(placement, other.placement, sizeof(placement)) == 0;
}

BulletShapeSets::BulletShapeSets() : letGoFrom(firstLetGo) {}

BulletShapeSets::~BulletShapeSets() = default;

// The scratch keys must be filled before hashing, comparing or making, all of which read them.
std::shared_ptr<const KitCollisionGeometry> BulletShapeSets::Find(BulletPhysicsPrimitiveElement& element,
                                                                  std::vector<void*>& shapes)
{
    if (!ReadShapes(element, shapes))
        return nullptr;
    const u64 hash = HashOfKeys();
    const auto [from, to] = setsByHash.equal_range(hash);
    // Different sets can share a hash, so only the full comparison decides.
    for (auto found = from; found != to; ++found)
    {
        if (sets[found->second].shapes == keys)
            return sets[found->second].composite;
    }
    // Done before Make, so the new set cannot be swept away before the caller holds its composite.
    if (sets.size() >= letGoFrom)
        LetGoOfUnused();
    return Make(hash, shapes).composite;
}

bool BulletShapeSets::ReadShapes(BulletPhysicsPrimitiveElement& element, std::vector<void*>& shapes)
{
    keys.clear();
    shapes.clear();
    const u32 count = element.GetShapeCount();
    shapes.reserve(count);
    for (u32 i = 0; i < count; ++i)
    {
        BulletPhysicsBrickPlacedGeometry& shape = element.GetPlacedShape(i);
        if (!shape.IsEnabled())
            continue;
        ShapeKey key{shape.GetGeometry(), shape.GetConfiguration(), {}};
        std::memcpy(key.placement, shape.GetPlacement().m, sizeof(key.placement));
        keys.push_back(key);
        // Stored as the base type because Make casts the void pointer back to exactly that type.
        shapes.push_back(static_cast<BulletPhysicsPlacedGeometry*>(&shape));
    }
    return !keys.empty();
}

u64 BulletShapeSets::HashOfKeys() const
{
    u64 hash = 0;
    for (const ShapeKey& key : keys)
    {
        hash = Mix(hash, reinterpret_cast<std::uintptr_t>(key.geometry));
        hash = Mix(hash, key.configuration);
        u32 words[16];
        std::memcpy(words, key.placement, sizeof(words));
        for (u32 word : words)
            hash = Mix(hash, word);
    }
    return hash;
}

// Children are added in key order, so child i stands for shapes[i]. The returned reference lasts
// only until sets changes again; Find copies the composite at once.
BulletShapeSets::Set& BulletShapeSets::Make(u64 hash, const std::vector<void*>& shapes)
{
    auto composite = std::make_unique<KitCollisionGeometry>(static_cast<u32>(keys.size()));
    Set set;
    set.hash = hash;
    set.geometries.reserve(keys.size());
    for (const void* entry : shapes)
    {
        const auto* shape = static_cast<const BulletPhysicsPlacedGeometry*>(entry);
        composite->AddChild(BulletCollisionGeometryMaker::Make(*shape->GetGeometry(), shape->GetConfiguration(),
                                                               shape->GetPlacement()));
        set.geometries.emplace_back(shape->GetGeometry());
    }
    set.shapes = keys;
    set.composite = std::move(composite);
    // The size before the push is the index the new set is about to take.
    setsByHash.emplace(hash, static_cast<u32>(sets.size()));
    sets.push_back(std::move(set));
    return sets.back();
}

void BulletShapeSets::LetGoOfUnused()
{
    // Held only here: no body or probe shows it now.
    sets.erase(std::remove_if(sets.begin(), sets.end(), [](const Set& set) { return set.composite.use_count() == 1; }),
               sets.end());
    // Erasing shifted the positions, so the whole index is built anew.
    setsByHash.clear();
    for (u32 i = 0; i < sets.size(); ++i)
        setsByHash.emplace(sets[i].hash, i);
    // With 300 sets left the next pass waits for 600; with 50 left it waits for 256.
    letGoFrom = std::max(firstLetGo, 2 * static_cast<u32>(sets.size()));
}

} // namespace VARO
