#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/InterfacePointer.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace VARO {

class BulletPhysicsGeometry;
class BulletPhysicsPrimitiveElement;
class KitCollisionGeometry;

// The collision composites of the shape sets a scene's elements show. Elements whose
// enabled shapes are the same geometries at the same placements in the same configurations
// (the bricks of one design with the same studs covered) share one composite, made once,
// in their bodies and in the probes of placement tests alike. A set stays while the scene
// lives, so that a state every brick passes through as it connects is made only once; sets
// that nothing else holds are let go as their number grows.
class BulletShapeSets
{
public:
    BulletShapeSets();
    ~BulletShapeSets();
    BulletShapeSets(const BulletShapeSets&) = delete;
    BulletShapeSets& operator=(const BulletShapeSets&) = delete;

    // The composite of the element's enabled shapes in their order; shapes gets the shape
    // (a BulletPhysicsPlacedGeometry) each child stands for. None when no shape is enabled.
    std::shared_ptr<const KitCollisionGeometry> Find(BulletPhysicsPrimitiveElement& element,
                                                     std::vector<void*>& shapes);
    // Sets kept now: one for each distinct set of shapes still in use or not yet let go.
    u32 GetCount() const { return static_cast<u32>(sets.size()); }

private:
    struct ShapeKey
    {
        BulletPhysicsGeometry* geometry;
        u32 configuration;
        float placement[16];

        bool operator==(const ShapeKey& other) const;
    };
    struct Set
    {
        u64 hash;
        std::vector<ShapeKey> shapes;
        // A kept set keeps its geometries: a dead one's address may come again.
        std::vector<InterfacePointer<BulletPhysicsGeometry>> geometries;
        std::shared_ptr<const KitCollisionGeometry> composite;
    };

    // The element's enabled shapes into the scratch keys and shapes; false when none is.
    bool ReadShapes(BulletPhysicsPrimitiveElement& element, std::vector<void*>& shapes);
    u64 HashOfKeys() const;
    Set& Make(u64 hash, const std::vector<void*>& shapes);
    void LetGoOfUnused();

    std::vector<ShapeKey> keys;
    std::vector<Set> sets;
    std::unordered_multimap<u64, u32> setsByHash;
    u32 letGoFrom;
};

} // namespace VARO
