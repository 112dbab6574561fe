#pragma once

#include "KIVLib/BuildingInstructions/BIStrategy.h"

namespace VARO {

// Takes the model apart from the top and builds it from the ground up.
class BIStrategyGroundUp : public BIStrategy
{
public:
    String GetName() const override { return "GroundUp"; }
    void RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events, BIPlacementScene* scene,
                     BIScoreTable& table) override;
    void RateInsertion(const BIBrick::BrickSet& candidates, const EventList& events, BIPlacementScene* scene,
                       BIScoreTable& table) override;

    void SetReferenceMode(u32 mode) { referenceMode = mode; }

private:
    void Rate(const BIBrick::BrickSet& candidates, bool fromTop, BIScoreTable& table) const;

    u32 referenceMode = 0;
};

} // namespace VARO
