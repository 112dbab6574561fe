#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Sphere.h"
#include "Base/Types.h"

#include <unordered_map>
#include <vector>

namespace VARO {

class RigidElement;

// Where a scene's rigid elements stand: their world bounding spheres in a loose grid of
// several cell sizes, each sphere in the cell of its centre on the level whose cells are
// at least as wide as the sphere. A query near a place then looks only at the few cells
// around it instead of at every rigid element. Entries are refreshed lazily: a move only
// marks its entry, and the next query places it again.
class RigidElementIndex
{
public:
    RigidElementIndex() = default;
    RigidElementIndex(const RigidElementIndex&) = delete;
    RigidElementIndex& operator=(const RigidElementIndex&) = delete;
    // Lets go of every rigid element still held.
    ~RigidElementIndex();

    // Nothing when element is already held.
    void Insert(RigidElement* element);
    // Nothing when element is not held here.
    void Remove(RigidElement* element);
    // Its world transformation or its bounds changed.
    void MarkMoved(RigidElement* element);
    // Appends every held rigid element whose world sphere may meet bounds, each once, in
    // no particular order; a few more than that may come along.
    void FindNear(const Sphere& bounds, BasicArray<RigidElement*>& out);

    u32 GetSize() const { return static_cast<u32>(entries.size()); }
    bool Holds(const RigidElement* element) const;

private:
    static constexpr u32 None = ~0u;
    static constexpr u32 LevelCount = 24;
    static constexpr u64 OutsideCell = ~u64(0);

    struct Entry
    {
        RigidElement* element = nullptr;
        Sphere sphere;
        // LevelCount for the outside cell.
        u32 level = LevelCount;
        u64 cell = OutsideCell;
        u32 positionInCell = None;
        u32 positionInStale = None;
    };

    void Refresh();
    void Place(u32 slot);
    void TakeOutOfCell(u32 slot);
    void TakeOutOfStale(u32 slot);
    void MarkStale(u32 slot);
    // Moves the last entry into slot.
    void MoveLastInto(u32 slot);
    void AppendFromCell(u64 key, const Sphere& bounds, BasicArray<RigidElement*>& out) const;
    void AppendAll(const Sphere& bounds, BasicArray<RigidElement*>& out) const;
    static bool MayMeet(const Sphere& a, const Sphere& b);

    std::vector<Entry> entries;
    // Slots of entries to place again before the next query.
    std::vector<u32> stale;
    // Besides the grid's cells, one for the entries the grid cannot hold (too large, too
    // far out, not finite), which every query looks at.
    std::unordered_map<u64, std::vector<u32>> cells;
    u32 countOnLevel[LevelCount] = {};
};

} // namespace VARO
