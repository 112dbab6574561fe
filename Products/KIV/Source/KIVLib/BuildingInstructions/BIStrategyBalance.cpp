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
    float nearest = std::numeric_limits<float>::max();
    float farthest = std::numeric_limits<float>::lowest();
    for (BIBrick* candidate : candidates)
    {
        const float distance = DistanceSquared(centre, candidate->GetCentre());
        nearest = std::min(nearest, distance);
        farthest = std::max(farthest, distance);
    }
    const float range = farthest - nearest;
    if (std::fabs(range) < 1e-5f)
    {
        for (BIBrick* candidate : candidates)
            table[candidate] = 1.0f;
        return;
    }
    for (BIBrick* candidate : candidates)
        AddScore(table, candidate, (DistanceSquared(centre, candidate->GetCentre()) - nearest) / range);
}

} // namespace VARO
