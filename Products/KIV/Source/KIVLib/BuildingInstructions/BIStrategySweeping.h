#pragma once

#include "KIVLib/BuildingInstructions/BIStrategy.h"

namespace VARO {

// Prefers bricks towards +x and +z, so that a model comes apart in one sweep.
class BIStrategySweeping : public BIStrategy
{
public:
    String GetName() const override { return "Sweeping"; }
    void RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events, BIPlacementScene* scene,
                     BIScoreTable& table) override;
};

} // namespace VARO
