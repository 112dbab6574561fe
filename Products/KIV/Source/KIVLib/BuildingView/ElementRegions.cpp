#include "KIVLib/BuildingView/ElementRegions.h"

#include "Base/Geometry/Frustum.h"

#include <cmath>
#include <map>
#include <tuple>

namespace VARO {

namespace {

// How far past its bounding sphere a region's surfaces may reach, as a share of the radius.
constexpr float kRegionCullMargin = 1.1f;
// Below this many pixels a unit of length, a stud or a pin hole (0.48 across) and the
// rounded edges cover less than a pixel: a region whose nearest point is that far draws as
// boxes.
constexpr float kBoxesBelowPixelsPerUnit = 2.0f;

long CellOf(float coordinate)
{
    return std::lround(std::floor(coordinate / ElementRegions::kRegionSide));
}

} // namespace

u32 ElementRegions::Assign(const std::vector<Vector3>& centres, std::vector<u32>& regionOf)
{
    std::map<std::tuple<long, long, long>, u32> numberOfCell;
    regionOf.clear();
    regionOf.reserve(centres.size());
    for (const Vector3& centre : centres)
    {
        const auto cell = std::make_tuple(CellOf(centre.x), CellOf(centre.y), CellOf(centre.z));
        const auto [found, added] = numberOfCell.emplace(cell, static_cast<u32>(numberOfCell.size()));
        regionOf.push_back(found->second);
    }
    return static_cast<u32>(numberOfCell.size());
}

ElementRegions::Detail ElementRegions::Choose(const Sphere& bounds, const Frustum* visible,
                                              const Vector3& eye, float pixelsAtUnitDistance, bool hasBoxes)
{
    if (!(bounds.radius > 0.0f) || !std::isfinite(bounds.radius))
        return Detail::Full;
    const float reach = bounds.radius * kRegionCullMargin;
    // The bounds may come from the designs' declared boxes; the margin covers surfaces reaching past them.
    if (visible && visible->Classify(Sphere(bounds.center, reach + 1.0f)) == Frustum::Outside)
        return Detail::Hidden;
    if (!hasBoxes || !(pixelsAtUnitDistance > 0.0f))
        return Detail::Full;
    const float nearest = std::sqrt(DistanceSquared(bounds.center, eye)) - reach;
    return nearest * kBoxesBelowPixelsPerUnit > pixelsAtUnitDistance ? Detail::Boxes : Detail::Full;
}

} // namespace VARO
