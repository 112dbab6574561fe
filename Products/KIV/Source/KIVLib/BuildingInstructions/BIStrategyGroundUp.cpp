/*
 * Ranks candidates by height relative to one another. A first pass over the rows gathers the
 * heights with their lowest and highest, and a second spreads them over 0 to 1. Removal and
 * insertion share this path and differ only in which end scores 1.
 */
#include "KIVLib/BuildingInstructions/BIStrategyGroundUp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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
    if (candidates.IsEmpty())
        return;
    // The rows are taken before anything is entered: a table with no score stays empty.
    const u32 count = table.Take(candidates);
    std::vector<float> heights(count);
    float lowest = std::numeric_limits<float>::max();
    float highest = std::numeric_limits<float>::lowest();
    for (u32 row = 0; row < count; ++row)
    {
        // Mode 0 uses the low corner the table holds for the row; other modes ask the brick itself
        // for a reference point.
        const float height = referenceMode == 0
                                 ? table.GetLowCorner(row).y
                                 : table.GetBrick(row)->GetReferencePoint(static_cast<int>(referenceMode)).y;
        heights[row] = height;
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
    }
    const float range = highest - lowest;
    // Candidates at nearly the same height give no order, and dividing by their range could fail,
    // so nothing is added.
    if (std::fabs(range) < 1e-5f)
        return;
    for (u32 row = 0; row < count; ++row)
    {
        const float share = (heights[row] - lowest) / range;
        // Heights of 0, 2 and 8 give shares of 0, 0.25 and 1; insertion turns them round to 1,
        // 0.75 and 0.
        AddScoreAt(table, row, fromTop ? share : 1.0f - share);
    }
}

} // namespace VARO
