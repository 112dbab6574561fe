#pragma once

#include "KIVLib/BuildingInstructions/BIStrategy.h"

namespace VARO {

// Prefers taking away bricks of small separate groups.
class BIStrategyIntegration : public BIStrategy
{
public:
    String GetName() const override { return "Integration"; }
    float ScoreRemoval(BIBrick* brick, const EventList& events, BIPlacementScene* scene) override;
    void RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events, BIPlacementScene* scene,
                     BIScoreTable& table) override;
};

} // namespace VARO
