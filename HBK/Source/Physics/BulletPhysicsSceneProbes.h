#pragma once

#include "Base/Types.h"

#include <memory>
#include <vector>

namespace VARO {

class BulletPhysicsPrimitiveElement;
class BulletShapeSets;
class KitCollisionGeometry;

// The probes of one placement test. Each element's probe stands for the shared composite
// of its enabled shapes (the scene's, which bodies show too) and names its own shapes as
// the entries, so contacts still tell the element's shapes. The probes it made must not
// outlive it.
class BulletPhysicsSceneProbes
{
public:
    explicit BulletPhysicsSceneProbes(BulletShapeSets& sets);
    ~BulletPhysicsSceneProbes();
    BulletPhysicsSceneProbes(const BulletPhysicsSceneProbes&) = delete;
    BulletPhysicsSceneProbes& operator=(const BulletPhysicsSceneProbes&) = delete;

    // A probe of the element's enabled shapes where the element stands in its rigid
    // element's frame; none when no shape is enabled.
    std::unique_ptr<KitCollisionGeometry> Make(BulletPhysicsPrimitiveElement& element);

private:
    // Room for one probe's entry table, taken from large blocks.
    void** TakeEntryTable(u32 count);

    BulletShapeSets& sets;
    std::vector<void*> entries;
    std::vector<std::unique_ptr<void*[]>> blocks;
    u32 blockUsed = 0;
    u32 blockSize = 0;
};

} // namespace VARO
