#pragma once

#include "KIVLib/BuildingInstructions/BIGenerator.h"

namespace VARO {

// The generator the building guide uses: it generates a substep's order through a
// destructive generator, retrying with more substeps and a more relaxed program, and lets
// the user place, take back and replace bricks while keeping its collision scene equal to
// the applied events.
class BIGeneratorConstructive : public BIGenerator
{
public:
    explicit BIGeneratorConstructive(BGApplication& owner);

    String GetName() const override { return "Constructive"; }
    // -1 when cancelled, else how many attempts failed before one succeeded.
    int GenerateSubstep(BIBrickSubstep* substep, bool analyze) override;
    int GenerateAll(const EventList& list) override;
    BIEvent* NextEvent() override;
    BIEvent* PreviousEvent() override;
    BIEvent* NextEventIfIn(const BrickSet& bricks) override;
    BIEvent* InsertEventAtCursor(BIEvent* event) override;
    BIPlacementScene* GetScene() override { return GetOwnScene(); }
    // A null brick replaces the last placed one; a brick in the scene is taken out.
    bool PlaceBrick(BIBrick* brick, ActionList& actions) override;
    EventList GetCandidates(BIBrick* brick) override;
    bool Rebuild() override;
    // The failed attempts before an order was found, -1 when cancelled or when no program
    // is left to relax.
    int Run(const BrickSet& bricks, bool splitGroups) override;

    RefPointer<BIEvent> ChooseNextBrick(const EventList& list);
    bool TryPlaceBrick(BIBrick* brick, const EventList& list);
    bool ReplaceLastBrick(ActionList& actions);

    const EventList& GetSnapshot() const { return snapshot; }

private:
    void TakeSnapshot() { snapshot = events; }
    bool CutAppliedBricks(BIBrick* brick, EventList& applied) const;
    // Applies the event at the cursor; null at the end.
    BIEvent* ApplyNextEvent();

    EventList snapshot;
};

} // namespace VARO
