/*
 * Rates candidates by how near they lie to the bricks of the last few events, in the same way for
 * removal and insertion. Each such event ranks all rows by squared distance and adds its own share
 * to them, so a row's score builds up over the events.
 */
#include "KIVLib/BuildingInstructions/BIStrategyNearby.h"

#include "KIVLib/BuildingInstructions/BIEvent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace VARO {

void BIStrategyNearby::RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events,
                                   BIPlacementScene*, BIScoreTable& table)
{
    Rate(candidates, events, table);
}

void BIStrategyNearby::RateInsertion(const BIBrick::BrickSet& candidates, const EventList& events,
                                     BIPlacementScene*, BIScoreTable& table)
{
    Rate(candidates, events, table);
}

void BIStrategyNearby::Rate(const BIBrick::BrickSet& candidates, const EventList& events,
                            BIScoreTable& table) const
{
    if (events.IsEmpty() || candidates.GetSize() <= 1)
        return;
    const u32 count = std::min(events.GetSize(), depth);
    // A depth of 0 adds no score and would make the divisor below zero.
    if (count == 0)
        return;
    // The sum of 1 to count, so the shares of the events add up to 1; a count of 2 gives 3.
    const float divisor = static_cast<float>(count) * static_cast<float>(count + 1) * 0.5f;
    const u32 rows = table.Take(candidates);
    std::vector<float> distances(rows);
    for (u32 i = 1; i <= count; ++i)
    {
        // Counts back from the end, i = 1 being the last event; count is no larger than the list,
        // so the index stays in range.
        BIBrick* recent = events[events.GetSize() - i]->GetBrick();
        if (!recent)
            continue;
        const Vector3 from = recent->GetCentre();
        float nearest = std::numeric_limits<float>::max();
        float farthest = std::numeric_limits<float>::lowest();
        for (u32 row = 0; row < rows; ++row)
        {
            const float distance = DistanceSquared(from, table.GetCentre(row));
            distances[row] = distance;
            nearest = std::min(nearest, distance);
            farthest = std::max(farthest, distance);
        }
        // Equally distant candidates all get full closeness, which also avoids dividing by zero.
        const bool even = std::fabs(farthest - nearest) < 1e-5f;
        for (u32 row = 0; row < rows; ++row)
        {
            // Squared distances of 1, 5 and 9 give 1, 0.5 and 0.
            const float closeness = even ? 1.0f : (farthest - distances[row]) / (farthest - nearest);
            AddScoreAt(table, row, closeness * static_cast<float>(i) / divisor);
        }
    }
}

} // namespace VARO
