#include "KIVLib/BuildingInstructions/BIStrategySubsteps.h"

#include "KIVLib/BuildingInstructions/BIEvent.h"

namespace VARO {

void BIStrategySubsteps::RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events,
                                     BIPlacementScene*, BIScoreTable& table)
{
    // Events without a brick do not count; the first brick taken that is no substep ends it.
    for (const RefPointer<BIEvent>& event : events)
    {
        BIBrick* brick = event ? event->GetBrick() : nullptr;
        if (brick && !brick->IsSubstep())
            return;
    }
    const u32 count = table.Take(candidates);
    for (u32 row = 0; row < count; ++row)
    {
        BIBrick* candidate = table.GetBrick(row);
        if (candidate->IsSubstep())
            AddScoreAt(table, row, static_cast<float>(candidate->GetPrimitiveCount()));
    }
}

} // namespace VARO
