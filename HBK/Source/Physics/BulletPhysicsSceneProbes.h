#pragma once

#include "Base/Types.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace VARO {

class BulletPhysicsGeometry;
class BulletPhysicsPrimitiveElement;
class KitCollisionGeometry;

// The probes of one placement test. Elements whose enabled shapes are the same geometries
// at the same placements in the same configurations (the bricks of one design, as a model
// loads) share one composite of those shapes, made once; each element's probe stands for
// it and names its own shapes as the entries, so contacts still tell the element's shapes.
// The probes it made must not outlive it.
class BulletPhysicsSceneProbes
{
public:
    BulletPhysicsSceneProbes();
    ~BulletPhysicsSceneProbes();
    BulletPhysicsSceneProbes(const BulletPhysicsSceneProbes&) = delete;
    BulletPhysicsSceneProbes& operator=(const BulletPhysicsSceneProbes&) = delete;

    // A probe of the element's enabled shapes where the element stands in its rigid
    // element's frame; none when no shape is enabled.
    std::unique_ptr<KitCollisionGeometry> Make(BulletPhysicsPrimitiveElement& element);
    // Composites made so far: one for each distinct set of shapes.
    u32 GetCompositeCount() const { return static_cast<u32>(designs.size()); }

private:
    struct ShapeKey
    {
        BulletPhysicsGeometry* geometry;
        u32 configuration;
        float placement[16];

        bool operator==(const ShapeKey& other) const;
    };
    struct Design
    {
        std::vector<ShapeKey> shapes;
        std::shared_ptr<const KitCollisionGeometry> composite;
    };

    // The element's enabled shapes into the scratch lists; false when there is none.
    bool ReadShapes(BulletPhysicsPrimitiveElement& element);
    const Design& FindOrMakeDesign();
    // Room for one probe's entry table, taken from large blocks.
    void** TakeEntryTable(u32 count);

    std::vector<ShapeKey> keys;
    std::vector<void*> entries;
    std::vector<Design> designs;
    std::unordered_multimap<u64, u32> designsByHash;
    std::vector<std::unique_ptr<void*[]>> blocks;
    u32 blockUsed = 0;
    u32 blockSize = 0;
};

} // namespace VARO
