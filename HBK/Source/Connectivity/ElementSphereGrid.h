#pragma once

#include "Base/Geometry/Sphere.h"
#include "Base/Types.h"

#include <unordered_map>
#include <vector>

namespace VARO {

// A uniform hash grid over the bounding spheres of a primitive rigid element's elements,
// in that element's own frame, so that a sphere pick looks at the elements near it rather
// than at all of them. Entries are positions in the owner's element list; a query answers
// them ascending, so that the picks keep list order. The owner drops the grid whenever
// its list changes other than by appending.
class ElementSphereGrid
{
public:
    // Smaller lists are walked: the grid would not pay for itself.
    static constexpr u32 MinimumCount = 32;

    bool IsBuilt() const { return built; }
    u32 GetCount() const { return count; }
    // Forgets everything; the next Build starts afresh.
    void Clear();
    // Starts a grid sized for these spheres (position i for spheres[i]).
    void Build(const std::vector<Sphere>& spheres);
    // The sphere of the next position (GetCount()).
    void Append(const Sphere& sphere);
    // Every position whose sphere may touch volume, ascending and each once; a superset
    // of those that do. False when the grid cannot narrow the query down (then out is
    // left empty and the caller walks the list).
    bool Query(const Sphere& volume, std::vector<u32>& out) const;

private:
    struct CellRange
    {
        long long low[3];
        long long high[3];
    };
    bool GetCellRange(const Sphere& sphere, CellRange& range) const;
    static double CellCount(const CellRange& range);
    static u64 CellKey(long long x, long long y, long long z);

    bool built = false;
    u32 count = 0;
    float cellSize = 1.0f;
    std::unordered_map<u64, std::vector<u32>> cells;
    // Spheres too large for the cells, or not finite: always candidates.
    std::vector<u32> everywhere;
};

} // namespace VARO
