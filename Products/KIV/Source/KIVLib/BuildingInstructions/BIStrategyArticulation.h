#pragma once

#include "KIVLib/BuildingInstructions/BIStrategy.h"

namespace VARO {

// Fails a brick whose removal splits its group, or that would be placed touching nothing.
class BIStrategyArticulation : public BIStrategy
{
public:
    String GetName() const override { return "Articulation"; }
    float ScoreRemoval(BIBrick* brick, const EventList& events, BIPlacementScene* scene) override;
    float ScoreInsertion(BIBrick* brick, const EventList& events, BIPlacementScene* scene) override;
};

} // namespace VARO
