#pragma once

#include "KIVLib/BuildingInstructions/BIGenerator.h"

namespace VARO {

class BIFilter;

// Finds a building order by taking the model apart: the step program chooses which brick
// may come off next, and the removals read backwards are the order.
class BIGeneratorDestructive : public BIGenerator
{
public:
    explicit BIGeneratorDestructive(BGApplication& owner);

    String GetName() const override { return "Destructive"; }
    int GenerateSubstep(BIBrickSubstep* substep, bool analyze) override;
    int GenerateAll(const EventList& events) override;
    BIEvent* NextEvent() override;
    BIEvent* PreviousEvent() override;
    bool Rewind() override
    {
        cursor = 0;
        return false;
    }
    bool ForwardToEnd() override
    {
        cursor = events.GetSize();
        return false;
    }
    BIEvent* NextEventIfIn(const BrickSet&) override { return nullptr; }
    BIEvent* InsertEventAtCursor(BIEvent*) override { return nullptr; }
    BIPlacementScene* GetScene() override { return GetOwnScene(); }
    bool PlaceBrick(BIBrick*, ActionList&) override { return false; }
    EventList GetCandidates(BIBrick*) override { return EventList(); }
    bool CheckOrder(const EventList& order, const PrimitiveSet& base) override;
    bool Rebuild() override { return false; }
    int Run(const BrickSet&, bool) override { return 0; }

    // Takes the bricks apart on top of the events' bricks, which stay; a null program is
    // the owner's. True when every brick came off; the list is then the building order.
    bool Decompose(const BrickSet& bricks, const EventList& kept, BIFilter* program, bool splitGroups);
    // Makes the brick events of order, in an order the program allows, follow kept.
    bool Reorder(const EventList& order, const EventList& kept);

    const BasicArray<RefPointer<BIBrickSubstep>>& GetRemainders() const { return remainders; }

private:
    void FillScene(const EventList& first, const EventList& second, const PrimitiveSet& extra);
    // A connected group of remaining bricks that lies apart from the rest, to come off whole;
    // a group that is one brick of several parts comes off a part at a time.
    RefPointer<BIEvent> ChooseSeparateGroup(const BrickSet& remaining, const EventList& chosen,
                                            BIFilter* program);
    RefPointer<BIEvent> ChooseFromSingleBrick(const PrimitiveSet& nodes, const BrickSet& remaining,
                                              const EventList& chosen, BIFilter* program);
    bool AcceptChoice(BIBrick* brick, BrickSet& remaining);
    void UpdateRemaining(BIBrick* brick, BrickSet& remaining);
    void RemoveFromScene(BIBrick* brick);
    void InsertStepBoundaries();
    void SetRemaindersAside();
    static bool StandsAlone(const BIBrick* brick);

    BasicArray<RefPointer<BIBrickSubstep>> remainders;
};

} // namespace VARO
