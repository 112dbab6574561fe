#include "Connectivity/ElementSphereGrid.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// An element reaching over more cells than this goes to the list tested every time.
constexpr double MaximumCellsPerSphere = 64.0;
// Cell coordinates beyond this are not trusted to floor into a long long.
constexpr float MaximumCellCoordinate = 1.0e12f;

bool IsFinite(const Sphere& sphere)
{
    return std::isfinite(sphere.center.x) && std::isfinite(sphere.center.y) && std::isfinite(sphere.center.z) &&
           std::isfinite(sphere.radius) && sphere.radius >= 0.0f;
}

} // namespace

void ElementSphereGrid::Clear()
{
    built = false;
    count = 0;
    cellSize = 1.0f;
    // Given back rather than emptied: clearing a map keeps its buckets and wipes all of
    // them, every time, however empty it already is.
    std::unordered_map<u64, std::vector<u32>>().swap(cells);
    std::vector<u32>().swap(everywhere);
}

void ElementSphereGrid::Build(const std::vector<Sphere>& spheres)
{
    Clear();
    // Cells about as wide as an average element: each element then sits in a few cells,
    // and a pick the size of an element looks at a few cells.
    double diameters = 0.0;
    u32 finite = 0;
    for (const Sphere& sphere : spheres)
    {
        if (!IsFinite(sphere))
            continue;
        diameters += 2.0 * sphere.radius;
        ++finite;
    }
    if (finite > 0)
        cellSize = std::max(static_cast<float>(diameters / finite), 1.0e-3f);
    built = true;
    for (const Sphere& sphere : spheres)
        Append(sphere);
}

void ElementSphereGrid::Append(const Sphere& sphere)
{
    const u32 position = count++;
    CellRange range;
    if (!GetCellRange(sphere, range))
    {
        everywhere.push_back(position);
        return;
    }
    if (CellCount(range) > MaximumCellsPerSphere)
    {
        everywhere.push_back(position);
        return;
    }
    for (long long x = range.low[0]; x <= range.high[0]; ++x)
        for (long long y = range.low[1]; y <= range.high[1]; ++y)
            for (long long z = range.low[2]; z <= range.high[2]; ++z)
                cells[CellKey(x, y, z)].push_back(position);
}

bool ElementSphereGrid::Query(const Sphere& volume, std::vector<u32>& out) const
{
    out.clear();
    CellRange range;
    if (!built || !GetCellRange(volume, range))
        return false;
    // A pick over more cells than there are elements is cheaper as a walk.
    if (CellCount(range) > static_cast<double>(count))
        return false;
    out = everywhere;
    for (long long x = range.low[0]; x <= range.high[0]; ++x)
        for (long long y = range.low[1]; y <= range.high[1]; ++y)
            for (long long z = range.low[2]; z <= range.high[2]; ++z)
            {
                const auto found = cells.find(CellKey(x, y, z));
                if (found != cells.end())
                    out.insert(out.end(), found->second.begin(), found->second.end());
            }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}

bool ElementSphereGrid::GetCellRange(const Sphere& sphere, CellRange& range) const
{
    if (!IsFinite(sphere))
        return false;
    const float center[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = (center[axis] - sphere.radius) / cellSize;
        const float high = (center[axis] + sphere.radius) / cellSize;
        if (!std::isfinite(low) || !std::isfinite(high) || std::fabs(low) > MaximumCellCoordinate ||
            std::fabs(high) > MaximumCellCoordinate)
            return false;
        range.low[axis] = static_cast<long long>(std::floor(low));
        range.high[axis] = static_cast<long long>(std::floor(high));
    }
    return true;
}

double ElementSphereGrid::CellCount(const CellRange& range)
{
    // In double: the ranges may be far too wide for their product to fit an integer.
    double cellCount = 1.0;
    for (int axis = 0; axis < 3; ++axis)
        cellCount *= static_cast<double>(range.high[axis] - range.low[axis]) + 1.0;
    return cellCount;
}

u64 ElementSphereGrid::CellKey(long long x, long long y, long long z)
{
    // 21 bits a coordinate: far cells may share a key, which only adds candidates.
    constexpr u64 mask = (u64(1) << 21) - 1;
    return ((static_cast<u64>(x) & mask) << 42) | ((static_cast<u64>(y) & mask) << 21) | (static_cast<u64>(z) & mask);
}

} // namespace VARO
