/*
 * Declares a strategy whose removal and insertion ratings run through one shared method, with a
 * settable number of events to look back on.
 */
#pragma once

#include "KIVLib/BuildingInstructions/BIStrategy.h"

namespace VARO {

// Prefers bricks close to those of the most recent events.
class BIStrategyNearby : public BIStrategy
{
public:
    String GetName() const override { return "Nearby"; }
    void RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events, BIPlacementScene* scene,
                     BIScoreTable& table) override;
    void RateInsertion(const BIBrick::BrickSet& candidates, const EventList& events, BIPlacementScene* scene,
                       BIScoreTable& table) override;

    void SetDepth(u32 value) { depth = value; }

private:
    void Rate(const BIBrick::BrickSet& candidates, const EventList& events, BIScoreTable& table) const;

    // An upper limit: a shorter event list is used whole.
    u32 depth = 2;
};

} // namespace VARO
