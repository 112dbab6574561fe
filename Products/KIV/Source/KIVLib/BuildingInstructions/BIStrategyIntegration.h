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

private:
    // Rates the candidates against the serials of one graph's nodes, in ascending order.
    template <class Iterator, class SerialOf>
    void RateBeside(Iterator node, Iterator end, float share, const EventList& events,
                    BIPlacementScene* scene, BIScoreTable& table, const BIBrick::BrickSet& candidates,
                    SerialOf serialOf);
};

} // namespace VARO
