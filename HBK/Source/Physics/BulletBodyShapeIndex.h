#pragma once

#include "Base/Types.h"
#include "Physics/Kit/KitCastOperations.h"
#include "Physics/Kit/KitTransform.h"

#include <mutex>
#include <vector>

namespace VARO {

class BulletPhysicsPrimitiveElement;
class BulletPhysicsRigidElement;
class KitPart;

// The elements of one body by where their shapes stand, so that a cast looks only at the
// elements its bounds reach instead of at every element of a body of thousands. Learnt
// again whenever the body's geometry or pose changed since.
class BulletBodyShapeIndex
{
public:
    // Bodies of fewer elements are cheaper looked through.
    static constexpr u32 SmallestIndexedBody = 32;

    // The body's elements whose shapes, as they stand in part, may reach into bounds, in
    // the body's order; it holds every element whose shapes do.
    void FindElements(BulletPhysicsRigidElement& body, const KitPart& part, const KitBounds& bounds,
                      std::vector<BulletPhysicsPrimitiveElement*>& out);

private:
    struct Entry
    {
        BulletPhysicsPrimitiveElement* element = nullptr;
        KitBounds bounds;
    };

    bool IsCurrent(const BulletPhysicsRigidElement& body, const KitPart& part) const;
    void Learn(BulletPhysicsRigidElement& body, const KitPart& part);
    void FillCells();
    // The range of cells along an axis that bounds reaches; false when it misses the body.
    bool CellRange(const KitBounds& bounds, int axis, u32& first, u32& last) const;

    // Casts may come from the generator's worker as well as the main thread.
    std::mutex access;
    const KitPart* learntPart = nullptr;
    u64 learntVersion = 0;
    KitTransform learntPose;
    u32 learntPrimitives = 0;
    std::vector<Entry> entries;
    // Entries whose bounds cannot stand in a cell: always looked at.
    std::vector<u32> unplaced;
    KitBounds reach;
    double cellSize[3] = {1, 1, 1};
    u32 cellCount[3] = {0, 0, 0};
    // The entries of cell c are cellItems[cellStart[c]] up to cellItems[cellStart[c + 1]].
    std::vector<u32> cellStart;
    std::vector<u32> cellItems;
    std::vector<u32> seen;
    u32 lookup = 0;
};

} // namespace VARO
