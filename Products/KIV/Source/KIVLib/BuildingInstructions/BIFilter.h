#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIFacade.h"
#include "KIVLib/BuildingInstructions/BIStrategy.h"

namespace VARO {

class BIEvent;
class BIPlacementScene;

// A step program: its scoring strategies rank the candidates, its veto strategies may forbid
// them, and the best candidate not forbidden comes next.
class BIFilter : public BIFacade
{
public:
    using EventList = BIBrick::EventList;

    // Whether an entry's veto applies to a brick.
    class Condition : public Object
    {
    public:
        virtual bool Evaluate(BIBrick* brick) = 0;
    };
    class ConditionTrue : public Condition
    {
    public:
        bool Evaluate(BIBrick*) override { return true; }
    };
    using Entry = Pair<RefPointer<Condition>, RefPointer<BIStrategy>>;

    int GetType() const override { return FilterType; }
    String GetName() const override { return "?"; }

    void Reset();
    // An event of the chosen candidate, null when none can be chosen; candidates that share
    // a primitive with one of avoidSubsteps count a tenth.
    RefPointer<BIEvent> Select(bool removal, const BIBrick::BrickSet& candidates, const EventList& events,
                               BIPlacementScene* scene, const BasicArray<BIBrickSubstep*>& avoidSubsteps);
    void OnBrickChosen(BIBrick* brick);
    void Finish();
    // Appends an event for every brick no veto forbids, in the order of bricks.
    void FilterBricks(bool removal, const BIBrick::BrickArray& bricks, const EventList& events,
                      BIPlacementScene* scene, EventList& out);
    // The same strategies less the last veto strategy of the list.
    RefPointer<BIFilter> CreateRelaxed() const;
    bool HasNoVeto() const { return noVeto; }
    // The brick when no veto forbids it, else null.
    BIBrick* CheckVetoes(bool removal, BIBrick* brick, const EventList& events, BIPlacementScene* scene);

    // A weight below 0.00001 in size keeps the strategy out.
    void AddStrategy(const RefPointer<BIStrategy>& strategy, float weight,
                     const RefPointer<Condition>& condition);
    void AddStrategy(const RefPointer<BIStrategy>& strategy, float passValue, float failValue, float weight,
                     const RefPointer<Condition>& condition);
    void AddEntry(const RefPointer<BIStrategy>& strategy, const RefPointer<Condition>& condition);
    const BasicArray<Entry>& GetEntries() const { return entries; }

private:
    RefPointer<BIEvent> SelectBest(bool removal, const BIBrick::BrickSet& candidates, const EventList& events,
                                   BIPlacementScene* scene, const BasicArray<BIBrickSubstep*>& avoidSubsteps,
                                   float threshold);
    // Where the scores leave the choice open, what a person builds first comes first: a brick
    // that rests on one in the scene (being put in), or one that nothing in the scene rests on
    // (being taken away, which is building backwards).
    static bool IsBuiltFirst(bool removal, BIBrick* brick, BIPlacementScene* scene);

    BasicArray<Entry> entries;
    bool noVeto = true;
    // Kept from step to step of a run, so that only the candidates new to a step are measured.
    BIScoreTable table;
};

} // namespace VARO
