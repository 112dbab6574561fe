#include "KIVLib/BuildingInstructions/BIStrategyBalance.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VARO {

void BIStrategyBalance::RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events,
                                    BIPlacementScene* scene, BIScoreTable& table)
{
    if (events.IsEmpty() || candidates.GetSize() == 1 || candidates.IsEmpty() || !scene)
        return;
    float total = 0.0f;
    for (BIBrickPrimitive* present : scene->GetPrimitives())
        total += present->GetMagnitude();
    Vector3 centre;
    if (total > 0.0f)
    {
        for (BIBrickPrimitive* present : scene->GetPrimitives())
            centre += present->GetWeightedCentre(total);
    }
    const u32 count = table.Take(candidates);
    float nearest = std::numeric_limits<float>::max();
    float farthest = std::numeric_limits<float>::lowest();
    for (u32 row = 0; row < count; ++row)
    {
        const float distance = DistanceSquared(centre, table.GetBrick(row)->GetCentre());
        nearest = std::min(nearest, distance);
        farthest = std::max(farthest, distance);
    }
    const float range = farthest - nearest;
    if (std::fabs(range) < 1e-5f)
    {
        for (u32 row = 0; row < count; ++row)
            table.At(row) = 1.0f;
        return;
    }
    for (u32 row = 0; row < count; ++row)
        AddScoreAt(table, row, (DistanceSquared(centre, table.GetBrick(row)->GetCentre()) - nearest) / range);
}

} // namespace VARO
