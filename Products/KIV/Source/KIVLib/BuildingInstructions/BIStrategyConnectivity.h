#pragma once

#include "KIVLib/BuildingInstructions/BIStrategy.h"

namespace VARO {

// Fails a brick that cannot be drawn out, or put in, along a free direction; a brick that can keeps that
// direction as its insertion offset.
class BIStrategyConnectivity : public BIStrategy
{
public:
    String GetName() const override { return "Connectivity"; }
    float ScoreRemoval(BIBrick* brick, const EventList& events, BIPlacementScene* scene) override;
    float ScoreInsertion(BIBrick* brick, const EventList& events, BIPlacementScene* scene) override;

    void SetStrict(bool value) { strict = value; }

private:
    bool strict = false;
};

} // namespace VARO
