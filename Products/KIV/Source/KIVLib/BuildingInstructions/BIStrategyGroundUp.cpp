#include "KIVLib/BuildingInstructions/BIStrategyGroundUp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VARO {

void BIStrategyGroundUp::RateRemoval(const BIBrick::BrickSet& candidates, const EventList&, BIPlacementScene*,
                                     BIScoreTable& table)
{
    Rate(candidates, true, table);
}

void BIStrategyGroundUp::RateInsertion(const BIBrick::BrickSet& candidates, const EventList&,
                                       BIPlacementScene*, BIScoreTable& table)
{
    Rate(candidates, false, table);
}

void BIStrategyGroundUp::Rate(const BIBrick::BrickSet& candidates, bool fromTop, BIScoreTable& table) const
{
    float lowest = std::numeric_limits<float>::max();
    float highest = std::numeric_limits<float>::lowest();
    for (BIBrick* candidate : candidates)
    {
        const float height = candidate->GetReferencePoint(static_cast<int>(referenceMode)).y;
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
    }
    const float range = highest - lowest;
    if (candidates.IsEmpty() || std::fabs(range) < 1e-5f)
        return;
    for (BIBrick* candidate : candidates)
    {
        const float share =
            (candidate->GetReferencePoint(static_cast<int>(referenceMode)).y - lowest) / range;
        AddScore(table, candidate, fromTop ? share : 1.0f - share);
    }
}

} // namespace VARO
