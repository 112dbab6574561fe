#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Types.h"

#include <map>
#include <tuple>
#include <vector>

namespace VARO {

class Material;
class VertexBuffer;
struct RenderEntry;

// The copies in a sorted opaque list: entries that draw one shared vertex buffer with one
// material in one layer at full alpha (so with the same blending), the material's program
// placing each copy itself. A loaded model holds thousands of such copies of a few parts,
// and one draw call per copy costs the driver a state change each; a group draws in one
// instanced call, where its first copy stands in the list. A group takes its copies from one
// stretch of the list only: a group reaching from the nearest copy to the farthest would draw
// far copies before near ones of other groups, and every pixel they cover that a near one
// hides later would be shaded for nothing.
class InstanceGroups
{
public:
    static constexpr u32 kNone = ~0u;
    // Fewer copies draw one by one: an instanced call has setting up of its own.
    static constexpr u32 kMinimumCopies = 4;
    // Entries of the list a group may reach over: the list's opaque draws keep near to front
    // to back for a few more calls.
    static constexpr u32 kStretchEntries = 512;

    void Collect(const BasicArray<RenderEntry>& list);
    void Clear();

    // The entry's group, or kNone for an entry drawn on its own.
    u32 GetGroupOf(u32 entry) const { return entry < groupOf.size() ? groupOf[entry] : kNone; }
    // Whether the entry is the one its group is drawn in (its first).
    bool IsGroupStart(u32 entry) const;
    const BasicArray<Matrix3D>& GetPlacements(u32 group) const { return groups[group].placements; }

private:
    struct Group
    {
        u32 firstEntry = 0;
        BasicArray<Matrix3D> placements;
    };
    using Key = std::tuple<u32, const VertexBuffer*, const Material*, s32>;

    static bool CanJoinGroup(const RenderEntry& entry, u32 stretch, Key& key);

    std::vector<u32> groupOf;
    std::vector<Group> groups;
    std::map<Key, u32> groupOfKey;
};

} // namespace VARO
