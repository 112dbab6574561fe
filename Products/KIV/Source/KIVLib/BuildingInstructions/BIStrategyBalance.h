#pragma once

#include "KIVLib/BuildingInstructions/BIStrategy.h"

namespace VARO {

// Prefers taking away bricks far from the weighted centre of what is present.
class BIStrategyBalance : public BIStrategy
{
public:
    String GetName() const override { return "Balance"; }
    void RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events, BIPlacementScene* scene,
                     BIScoreTable& table) override;
    // The magnitude-weighted centre of everything present, summed in set order.
    static Vector3 WeighPresent(BIPlacementScene& scene);
};

} // namespace VARO
