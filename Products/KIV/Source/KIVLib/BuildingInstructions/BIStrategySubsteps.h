#pragma once

#include "KIVLib/BuildingInstructions/BIStrategy.h"

namespace VARO {

// While only substeps have been taken, prefers the larger substeps.
class BIStrategySubsteps : public BIStrategy
{
public:
    String GetName() const override { return "Substeps"; }
    void RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events, BIPlacementScene* scene,
                     BIScoreTable& table) override;
};

} // namespace VARO
