/*
 * Gives the generators an application to run in without a real collision scene, camera finder or
 * guide. GeneratorHost supplies the repository, the program of vetoes and the path of open
 * substeps, and makes a GraphPlacementScene when a generator asks for a collision scene. That
 * scene tracks the placed primitives and their connected graphs, and treats movement as free
 * except for the bricks marked as stuck. A test steers a run through VerdictStrategy and the
 * host's fields, then reads the counters to see what the run did. Set the steering fields before
 * generating, since they are consulted while the run is going on.
 */
#pragma once

#include "Base/Object.h"
#include "KIVLib/BuildingInstructions/BGApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BICameraEventRecorder.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/BuildingInstructions/BIFilter.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"
#include "KIVLib/BuildingInstructions/BIProducer.h"
#include "KIVLib/BuildingInstructions/BIStrategy.h"
#include "KIVLib/BuildingInstructions/BIStrategyArticulation.h"

#include <functional>

namespace VARO::Testing {

// A collision scene that keeps the placed primitives and their graphs; every brick can be
// drawn out or put in unless the test has it stuck.
struct GraphPlacementScene : Object, BIPlacementScene
{
    // The queries read present, which records what is placed; the graphs group the same primitives
    // by connection. The two agree as long as bricks are added and removed with apply set.
    bool IsEmpty() const override { return present.IsEmpty(); }
    bool ContainsAnyPrimitiveOf(const BIBrick* brick) const override { return brick->Overlaps(present); }
    bool ContainsAllPrimitivesOf(const BIBrick* brick) const override { return brick->IsSubsetOf(present); }
    const BIBrick::PrimitiveSet& GetPrimitives() const override { return present; }
    void CopyPrimitives(BIBrick::PrimitiveSet& out) const override { out = present; }
    Scene* GetScene() const override { return nullptr; }
    BIGraphArray& GetGraphs() override { return graphs; }
    BIGraph* FindGraph(BIBrickPrimitive* primitive) const override
    {
        return BIGraph::FindGraphContaining(graphs, primitive);
    }
    BIGraph* FindGraphOfBrick(const BIBrick* brick) const override
    {
        return BIGraph::FindGraphContainingBrick(graphs, brick);
    }
    // Both checks accept whatever state they are given, so a refusal in a test has to come from
    // the program or from stuck.
    bool CheckBricks(const BIBrick::BrickSet&) const override { return true; }
    bool CheckState() const override { return true; }
    void Clear() override
    {
        present.Clear();
        graphs.Clear();
    }
    bool AddBrick(BIBrick* brick, bool apply) override
    {
        for (BIBrickPrimitive* primitive : brick->GetPrimitives())
        {
            // The insertion result keeps a primitive that is already placed from entering the
            // graphs a second time. This matters when a substep overlaps bricks placed before it.
            // Without apply, the primitive is recorded as present but the graphs stay as they
            // were.
            if (present.Insert(primitive).second && apply)
                BIGraph::AddBrickToGraphs(graphs, primitive);
        }
        return true;
    }
    bool AddBricks(const BIBrick::BrickSet& bricks, bool apply) override
    {
        for (BIBrick* brick : bricks)
            AddBrick(brick, apply);
        return true;
    }
    bool RemoveBrick(BIBrick* brick, bool apply) override
    {
        for (BIBrickPrimitive* primitive : brick->GetPrimitives())
        {
            // A primitive that was not placed is passed over, so taking out a substep of which
            // just a part is present touches no more than that part of the graphs.
            if (present.Erase(primitive) && apply)
                BIGraph::RemovePrimitiveFromGraphs(graphs, primitive);
        }
        return true;
    }
    bool RemoveBricks(const BIBrick::BrickSet& bricks, bool apply) override
    {
        for (BIBrick* brick : bricks)
            RemoveBrick(brick, apply);
        return true;
    }
    bool FindInsertDirection(BIBrick* brick, Vector3& direction, bool, const BIBrick::PrimitiveSet&) override
    {
        // Straight up is the answer for any brick; the return value alone says whether the brick
        // can move. One stuck primitive is enough to hold a whole substep.
        direction = Vector3(0.0f, 1.0f, 0.0f);
        return !brick->Overlaps(stuck);
    }
    bool FindInsertDirectionWithNeighbours(BIBrick* brick, Vector3& direction, u32, bool,
                                           const BIBrick::PrimitiveSet&) override
    {
        direction = Vector3(0.0f, 1.0f, 0.0f);
        return !brick->Overlaps(stuck);
    }
    bool IsDirectionAllowed(BIBrick* brick, const Vector3&, const BIBrick::PrimitiveSet&) override
    {
        return !brick->Overlaps(stuck);
    }
    bool CanMoveAlong(BIBrick* brick, const Vector3&) override { return !brick->Overlaps(stuck); }

    BIBrick::PrimitiveSet present;
    BIGraphArray graphs;
    BIBrick::PrimitiveSet stuck;
};

// Stands in for the camera-change finder: the removed bricks in building order, with a
// camera change in front of every second one, starting with the first.
struct CameraChangeStandIn : BICameraEventRecorder
{
    // Starting anew forgets the bricks of the run before, which lets one finder serve several
    // generators in turn.
    void Initialize(const BIBrick::PrimitiveSet&) override { removed.Clear(); }
    bool RemoveBrick(BIBrick* brick) override
    {
        removed.Append(brick);
        return true;
    }
    void InsertCameraEvents(BIBrick::EventList& events) override
    {
        // Runs backwards, because the brick removed last is built first. With three removed bricks
        // r0, r1, r2 the list becomes camera, r2, r1, camera, r0. Counting down to 1 and reading
        // at i - 1 keeps the unsigned index from wrapping, and with nothing removed no event is
        // added.
        for (u32 i = removed.GetSize(); i > 0; --i)
        {
            if ((removed.GetSize() - i) % 2 == 0)
                events.Append(Make<BIEventStep>(camera.Get()));
            events.Append(Make<BIEventBrick>(removed[i - 1]));
        }
    }

    BIBrick::BrickArray removed;
    RefPointer<StorageScene2::Camera> camera = Make<StorageScene2::Camera>();
};

// A veto strategy whose verdict the test gives.
struct VerdictStrategy : BIStrategy
{
    VerdictStrategy() { SetParameters(0.0f, -1.0f, 1.0f); }
    String GetName() const override { return "Verdict"; }
    // Counts the runs begun, so a verdict can depend on the attempt: the functions see 1 during
    // the first run, and a test that refuses while runs <= 1 fails just that one.
    void Reset() override { ++runs; }
    float ScoreRemoval(BIBrick* brick, const EventList& events, BIPlacementScene*) override
    {
        // A function that was not set lets the brick pass.
        return refuseRemoval && refuseRemoval(brick, events, runs) ? failValue : passValue;
    }
    float ScoreInsertion(BIBrick* brick, const EventList& events, BIPlacementScene*) override
    {
        return refuseInsertion && refuseInsertion(brick, events, runs) ? failValue : passValue;
    }

    // Brick, the events chosen so far, the number of runs begun.
    std::function<bool(BIBrick*, const EventList&, int)> refuseRemoval;
    // Takes the same arguments as refuseRemoval and is asked when a brick is put in.
    std::function<bool(BIBrick*, const EventList&, int)> refuseInsertion;
    int runs = 0;
};

// An application for the generators: a repository, a step program of the articulation veto
// and a veto the test steers, the substep being generated, and progress and cancellation
// the test can read and set.
// The guide modes' navigation, which the generators never use.
struct WithoutNavigation : BGApplication
{
    // The answers describe an empty guide that stands at its start and its end at once. Methods
    // returning a reference need a real object to refer to, hence the two empty members.
    BIBrick::EventList& GetTopLevelEvents() override { return noEvents; }
    BISubstepEventMap& GetSubstepEventMap() override { return noMap; }
    BIEvent* PeekEvent(int) override { return nullptr; }
    BIEvent* NextPart(bool, CameraOut) override { return nullptr; }
    BIEvent* PreviousPart(bool, CameraOut) override { return nullptr; }
    bool NextStep(BIBrick::EventList&, CameraOut) override { return false; }
    bool PreviousStep(BIBrick::EventList&, CameraOut) override { return false; }
    int InsertJumper() override { return 0; }
    bool EnterSubstep() override { return false; }
    BIEvent* LeaveSubstep(CameraOut) override { return nullptr; }
    bool Rewind() override { return false; }
    bool FastForward() override { return false; }
    BIEvent* MoveTo(int, BIBrick::EventList&, BIBrick::EventList&) override { return nullptr; }
    RefPointer<BIEvent> TakeNextEvent(bool, bool) override { return nullptr; }
    bool TruncateEvents() override { return true; }
    bool ToggleBrick(BIBrick*, BIGenerator::ActionList&) override { return false; }
    bool IsAtStart() override { return true; }
    bool IsAtEnd() override { return true; }
    int GetPosition() override { return 0; }
    int GetEventCount() override { return 0; }
    BIGenerator* GetCurrentGenerator() override { return nullptr; }
    void UpdateCurrentStepNumber() override {}
    void NotifyChanged(bool) override {}

    BIBrick::EventList noEvents;
    BISubstepEventMap noMap;
};

struct GeneratorHost : WithoutNavigation
{
    GeneratorHost()
    {
        // Two vetoes apply under any condition: the articulation strategy, which objects to a
        // removal that cuts the remaining bricks apart, and the verdict of the test.
        program->AddStrategy(Make<BIStrategyArticulation>(), 0.0f, -1.0f, 1.0f,
                             Make<BIFilter::ConditionTrue>());
        program->AddEntry(verdict, Make<BIFilter::ConditionTrue>());
    }

    // Generates inside a substep of the primitives.
    BIBrickSubstep* Enter(const BIBrick::PrimitiveSet& primitives)
    {
        // The substeps array keeps each substep alive and path holds its plain pointer. A second
        // call nests inside the first, so a test that wants a fresh top level clears path
        // beforehand; the earlier substeps stay valid after that.
        substeps.Append(Make<BIBrickSubstep>(primitives, nullptr, 1.0f));
        path.Append(substeps.GetLast().Get());
        return substeps.GetLast().Get();
    }

    BIBrickRepository& GetRepository() override { return *repository; }
    bool IsCancelled() const override { return cancelled; }
    const BasicArray<BIBrick*>& GetSubstepPath() const override { return path; }
    bool ProduceSubsteps(BIBrickSubstep*) override
    {
        // Counts the request without producing substeps, so a test can tell whether it was made.
        ++produced;
        return true;
    }
    void ApplySubstepFilters(BIBrick::BrickSet&) override {}
    BIFilter* GetProgram() override { return program.Get(); }
    BIProducer* GetProducer() override { return producer.Get(); }
    BICameraEventRecorder* GetCameraChangeFinder() override { return finder; }
    Scene* GetScene() override { return nullptr; }
    BIPlacementScene* GetCollisionScene() override { return nullptr; }
    RefPointer<Object> CreateCollisionScene() override
    {
        // Each call makes a new scene, so generators of one host do not see each other's placed
        // bricks. The stuck primitives are handed over here and therefore have to be chosen before
        // this call.
        RefPointer<GraphPlacementScene> scene = Make<GraphPlacementScene>();
        scene->stuck = stuck;
        return scene;
    }
    void CollectPlacedPrimitives(BIBrick::PrimitiveSet&, bool) override {}
    // The set disabled holds the analyzers a generator has put aside for its current attempt, and
    // is left as it is after the run for tests to read.
    void ClearAnalyzers() override { disabled.Clear(); }
    void AddAnalyzer(BIAnalyzer* analyzer) override { disabled.Insert(analyzer); }
    bool HasAnalyzer(BIAnalyzer* analyzer) const override { return disabled.Contains(analyzer); }
    void AdvanceProgress() override
    {
        ++progress;
        // Zero means that the run is never cancelled. With cancelAfter at 2 the second advance
        // sets the flag, and restoring an earlier progress value does not clear it again.
        if (cancelAfter > 0 && progress >= cancelAfter)
            cancelled = true;
    }
    void SaveProgress() override { savedProgress = progress; }
    void RestoreProgress() override { progress = savedProgress; }

    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    RefPointer<BIFilter> program = Make<BIFilter>();
    RefPointer<VerdictStrategy> verdict = Make<VerdictStrategy>();
    // Stays null unless a test makes a producer, which in turn needs this host.
    RefPointer<BIProducer> producer;
    // Not owned: a test that sets a finder must keep it alive while generators use it.
    BICameraEventRecorder* finder = nullptr;
    BasicArray<RefPointer<BIBrickSubstep>> substeps;
    BasicArray<BIBrick*> path;
    BasicSet<BIAnalyzer*> disabled;
    BIBrick::PrimitiveSet stuck;
    bool cancelled = false;
    int cancelAfter = 0;
    int progress = 0;
    int savedProgress = 0;
    int produced = 0;
};

} // namespace VARO::Testing
