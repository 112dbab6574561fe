#include "KIVLib/BuildingInstructions/BIStrategySubsteps.h"

#include "KIVLib/BuildingInstructions/BIEvent.h"

namespace VARO {

void BIStrategySubsteps::RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events,
                                     BIPlacementScene*, BIScoreTable& table)
{
    BIBrick::BrickArray taken;
    BIEvent::CollectBrickArray(events, taken);
    for (BIBrick* brick : taken)
    {
        if (!brick || !brick->IsSubstep())
            return;
    }
    for (BIBrick* candidate : candidates)
    {
        if (candidate->IsSubstep())
            AddScore(table, candidate, static_cast<float>(candidate->GetPrimitiveCount()));
    }
}

} // namespace VARO
