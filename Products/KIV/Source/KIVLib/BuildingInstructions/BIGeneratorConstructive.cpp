/*
 * Computes a building order by running a destructive generator, again with looser conditions after
 * each failure, and then lets single bricks be applied, undone, placed or exchanged. Applying or
 * undoing an event executes it in the scene and moves the cursor by one, and the two must stay
 * together. TryPlaceBrick changes the list alone and leaves the new brick as the next event, which
 * its callers then execute. The snapshot holds the order as of the last generation or step, and
 * ReplaceLastBrick draws its alternatives from it.
 */
#include "KIVLib/BuildingInstructions/BIGeneratorConstructive.h"

#include "Base/Assertions.h"
#include "Base/TraceHook.h"
#include "KIVLib/BuildingInstructions/BGApplication.h"
#include "KIVLib/BuildingInstructions/BIAnalyzer.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIFilter.h"
#include "KIVLib/BuildingInstructions/BIGeneratorDestructive.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"
#include "KIVLib/BuildingInstructions/BIProducer.h"
#include "KIVLib/BuildingInstructions/BIStrategyArticulation.h"

namespace VARO {

namespace {

// Run registers analyzers lighter than this with the owner, and IsExcluded bars bricks from
// registered analyzers. A weight of exactly 0.8 is not registered.
constexpr double kFirstAttemptWeight = 0.8;
// GetCandidates offers a missing brick when its insertion score is above this; a score of exactly
// 0.5 is not enough.
constexpr float kOfferedArticulation = 0.5f;

} // namespace

// The scene is made once here and GetScene returns it from then on. Later methods use it without a
// null test, hence the assertion.
BIGeneratorConstructive::BIGeneratorConstructive(BGApplication& application) : BIGenerator(application)
{
    CreateOwnScene();
    VARO_ASSERT(GetOwnScene() != nullptr, "the application made no collision scene");
}

int BIGeneratorConstructive::GenerateSubstep(BIBrickSubstep* substep, bool analyze)
{
    RebuildPieces();
    // Events are already there when the substep fell into several pieces or the list was filled
    // before; no search is needed then.
    if (!events.IsEmpty())
        return 0;
    BrickSet bricks;
    if (!analyze)
    {
        for (BIBrickPrimitive* primitive : substep->GetPrimitives())
            bricks.Insert(primitive);
    }
    else
    {
        owner.ProduceSubsteps(substep);
        if (owner.IsCancelled())
            return -1;
        // The substeps must have been produced before this call, since it gathers the bricks from
        // the repository. The filters then thin out the set.
        GetRepository().CollectUnusedBricksWithin(substep->GetPrimitives(), bricks);
        owner.ApplySubstepFilters(bricks);
    }
    const int result = Run(bricks, analyze);
    // Cancellation is tested after the run as well, so that an order finished under it does not
    // become the snapshot.
    if (owner.IsCancelled())
        return -1;
    if (result >= 0)
        TakeSnapshot();
    return result;
}

// The given order is adopted as it stands, without a check.
int BIGeneratorConstructive::GenerateAll(const EventList& list)
{
    SetEvents(list);
    TakeSnapshot();
    return 0;
}

// Scene and cursor advance together. The snapshot is left alone, unlike in NextEvent, so that
// repeated replacements keep choosing from the same order.
BIEvent* BIGeneratorConstructive::ApplyNextEvent()
{
    BIEvent* next = GetEvent(1);
    if (!next)
        return nullptr;
    next->Execute(*GetScene(), true);
    ++cursor;
    return next;
}

BIEvent* BIGeneratorConstructive::NextEvent()
{
    BIEvent* next = ApplyNextEvent();
    if (next)
        TakeSnapshot();
    return next;
}

// The undone event stays in the list as the next pending one, so NextEvent can apply it again.
BIEvent* BIGeneratorConstructive::PreviousEvent()
{
    BIEvent* last = GetEvent(0);
    if (!last)
        return nullptr;
    last->Execute(*GetScene(), false);
    --cursor;
    TakeSnapshot();
    return last;
}

BIEvent* BIGeneratorConstructive::NextEventIfIn(const BrickSet& bricks)
{
    BIEvent* next = GetEvent(1);
    if (!next || !bricks.Contains(next->GetBrick()))
        return nullptr;
    return NextEvent();
}

// The event counts as applied at once, but the scene is not changed; the caller has to execute it,
// as ReplaceLastBrick does.
BIEvent* BIGeneratorConstructive::InsertEventAtCursor(BIEvent* event)
{
    events.Insert(cursor, RefPointer<BIEvent>(event));
    ++cursor;
    return event;
}

// The list must be emptied before RegenerateMissing, which passes on just the bricks that no event
// covers. Run returns a count of failed attempts, so zero and above mean success.
bool BIGeneratorConstructive::Rebuild()
{
    events.Clear();
    GetScene()->Clear();
    cursor = 0;
    return RegenerateMissing() >= 0;
}

int BIGeneratorConstructive::Run(const BrickSet& bricks, bool splitGroups)
{
    if (IsComplete())
        return 0;
    RefPointer<BIFilter> program(owner.GetProgram());
    if (!program)
        return -1;
    owner.ClearAnalyzers();
    if (BIProducer* producer = owner.GetProducer())
    {
        for (const RefPointer<BIAnalyzer>& analyzer : producer->GetAnalyzers())
        {
            if (static_cast<double>(analyzer->GetWeight()) < kFirstAttemptWeight)
                owner.AddAnalyzer(analyzer.Get());
        }
    }
    RefPointer<BIGeneratorDestructive> destructive = Make<BIGeneratorDestructive>(owner);
    owner.SaveProgress();
    int failures = 0;
    while (!destructive->Decompose(bricks, events, program.Get(), splitGroups))
    {
        // The failed attempt's progress is undone, and the restored state is saved again so that
        // the next attempt has something to return to.
        owner.RestoreProgress();
        owner.SaveProgress();
        if (owner.IsCancelled())
            return -1;
        // The first failure lifts the bar on the lighter analyzers and keeps the program; later
        // ones relax the program. Success on the third attempt therefore returns 2. The relaxed
        // program is held locally and the owner's is not replaced.
        if (failures == 0)
            owner.ClearAnalyzers();
        else
        {
            // A program without vetoes relaxes to itself: another attempt would fail alike.
            if (program->HasNoVeto())
                return -1;
            program = program->CreateRelaxed();
        }
        ++failures;
    }
    EventList found;
    destructive->CopyEvents(found);
    SetEvents(found);
    return failures;
}

RefPointer<BIEvent> BIGeneratorConstructive::ChooseNextBrick(const EventList& list)
{
    EventList applied;
    CollectAppliedBrickEvents(applied);
    BrickSet candidates;
    for (const RefPointer<BIEvent>& event : list)
    {
        BIBrick* brick = event->GetBrick();
        // Bricks that meet an applied event are left out, since part of them is already built.
        if (brick && !brick->IntersectsEvents(applied) && !IsExcluded(brick))
            candidates.Insert(brick);
    }
    for (;;)
    {
        if (candidates.IsEmpty())
        {
            Trace("No bricks found!");
            return nullptr;
        }
        BIFilter* program = owner.GetProgram();
        if (!program)
            return nullptr;
        program->Reset();
        RefPointer<BIEvent> choice =
            program->Select(false, candidates, applied, GetScene(), BasicArray<BIBrickSubstep*>());
        program->Finish();
        if (!choice)
            return nullptr;
        BIBrick* brick = choice->GetBrick();
        // On success the brick is already the next event in the list. On failure it leaves the
        // candidates, so the loop ends at the latest when they run out.
        if (TryPlaceBrick(brick, list))
        {
            Trace("Brick found");
            return choice;
        }
        candidates.Erase(brick);
        Trace("Trying another...");
    }
}

// Rebuilds the applied events without the brick's primitives and returns whether something had to
// be cut. An applied substep of p1, p2, p3 cut by p2 leaves separate events for p1 and p3. The
// generator's own list is not changed.
bool BIGeneratorConstructive::CutAppliedBricks(BIBrick* brick, EventList& applied) const
{
    bool cut = false;
    for (u32 i = 0; i < cursor && i < events.GetSize(); ++i)
    {
        const RefPointer<BIEvent>& event = events[i];
        BIBrick* own = event->GetBrick();
        PrimitiveSet inside;
        PrimitiveSet outside;
        if (!own || !own->SplitPrimitivesByOverlap(brick, inside, outside))
        {
            applied.Append(event);
            continue;
        }
        for (BIBrickPrimitive* rest : outside)
            applied.Append(Make<BIEventBrick>(rest));
        cut = true;
    }
    return cut;
}

bool BIGeneratorConstructive::TryPlaceBrick(BIBrick* brick, const EventList& list)
{
    EventList kept;
    // The brick is at least partly built, so it is moved out to become the next event. With a
    // substep of p1, p2, p3 and then q applied, taking p2 gives p1, p3, q, p2 and cursor 3. The
    // order without the brick must hold by itself, or nothing changes.
    if (CutAppliedBricks(brick, kept))
    {
        EventList pending;
        CollectPendingEvents(pending);
        if (!CheckOrder(kept, PrimitiveSet()))
            return false;
        const u32 keptCount = kept.GetSize();
        kept.Append(Make<BIEventBrick>(brick));
        for (const RefPointer<BIEvent>& event : pending)
            kept.Append(event);
        events = kept;
        cursor = keptCount;
        return true;
    }
    kept.Append(Make<BIEventBrick>(brick));
    EventList rest;
    for (const RefPointer<BIEvent>& event : list)
    {
        BIBrick* own = event->GetBrick();
        PrimitiveSet inside;
        PrimitiveSet outside;
        // The list may repeat what is applied, so events are reduced to the primitives that kept
        // does not cover. A partly covered substep is broken into single primitives.
        if (!own || !own->SplitPrimitivesByEvents(kept, inside, outside))
        {
            rest.Append(event);
            continue;
        }
        for (BIBrickPrimitive* part : outside)
            rest.Append(Make<BIEventBrick>(part));
    }
    RefPointer<BIGeneratorDestructive> destructive = Make<BIGeneratorDestructive>(owner);
    if (!destructive->Reorder(rest, kept))
        return false;
    EventList found;
    destructive->CopyEvents(found);
    SetEvents(found);
    return true;
}

bool BIGeneratorConstructive::PlaceBrick(BIBrick* brick, ActionList& actions)
{
    if (!brick)
        return ReplaceLastBrick(actions);
    // This decides the direction: a brick with a part in the scene is taken out, another is put
    // in.
    const bool present = GetScene()->ContainsAnyPrimitiveOf(brick);
    if (!TryPlaceBrick(brick, events))
        return false;
    if (!present)
    {
        ++cursor;
        BIEvent* placed = GetEvent(0);
        placed->Execute(*GetScene(), true);
        actions.Append({true, RefPointer<BIEvent>(placed)});
    }
    else
    {
        // TryPlaceBrick made the brick the next event. Executing it backwards clears it from the
        // scene, and the cursor stays so that the brick remains pending.
        BIEvent* taken = GetEvent(1);
        taken->Execute(*GetScene(), false);
        actions.Append({false, RefPointer<BIEvent>(taken)});
    }
    return true;
}

bool BIGeneratorConstructive::ReplaceLastBrick(ActionList& actions)
{
    BIEvent* last = GetEvent(0);
    if (cursor == 0 || !last || last->GetKind() != BIEvent::BrickKind)
        return false;
    // This reference keeps the event alive after TakeNextEvent removes it from the list, as it may
    // have to be put back. The cursor must step back first, because TakeNextEvent takes the event
    // at the cursor.
    RefPointer<BIEvent> taken(last);
    taken->Execute(*GetScene(), false);
    --cursor;
    TakeNextEvent();
    rejected.Insert(taken->GetBrick());
    BIEvent* placed = nullptr;
    if (ChooseNextBrick(snapshot))
        placed = ApplyNextEvent();
    if (!placed)
    {
        // With no alternative left, the rejections are dropped and the choice starts over, so the
        // brick just taken out can come back.
        rejected.Clear();
        if (ChooseNextBrick(snapshot))
            placed = ApplyNextEvent();
    }
    if (!placed)
    {
        InsertEventAtCursor(taken.Get());
        taken->Execute(*GetScene(), true);
        return false;
    }
    // The same brick came back, so nothing was exchanged and no actions are reported.
    if (placed->GetBrick() == taken->GetBrick())
        return false;
    actions.Append({false, taken});
    actions.Append({true, RefPointer<BIEvent>(placed)});
    return true;
}

BIGenerator::EventList BIGeneratorConstructive::GetCandidates(BIBrick* brick)
{
    EventList result;
    EventList applied;
    CollectAppliedBrickEvents(applied);
    BIPlacementScene* scene = GetScene();
    if (!brick)
    {
        for (BIBrickPrimitive* present : scene->GetPrimitives())
            result.Append(Make<BIEventBrick>(present));
        BrickSet missing;
        // Pending bricks count as missing here, so they can be offered ahead of their turn.
        CollectMissingBricks(missing, true, false, EventList());
        BIBrick* substep = owner.GetCurrentSubstep();
        RefPointer<BIStrategyArticulation> articulation = Make<BIStrategyArticulation>();
        for (BIBrick* candidate : missing)
        {
            if ((candidate->GetProducer() && owner.HasAnalyzer(candidate->GetProducer())) ||
                (substep && candidate->Equals(substep)))
                continue;
            if (articulation->ScoreInsertion(candidate, applied, scene) > kOfferedArticulation)
                result.Append(Make<BIEventBrick>(candidate));
        }
        return result;
    }
    BIFilter* program = owner.GetProgram();
    if (!program)
        return result;
    // For a brick not yet in the scene, the program also judges the missing bricks that overlap
    // it, such as larger ones containing it. For one in the scene, it judges removal, first of the
    // applied brick that overlaps it and then of the brick itself.
    if (!scene->ContainsAnyPrimitiveOf(brick))
    {
        BrickSet missing;
        CollectMissingBricks(missing, true, false, EventList());
        for (BIBrick* candidate : missing)
        {
            if (candidate->Overlaps(brick))
                program->FilterBricks(false, {candidate}, applied, scene, result);
        }
        program->FilterBricks(false, {brick}, applied, scene, result);
        return result;
    }
    for (const RefPointer<BIEvent>& event : applied)
    {
        if (event->GetBrick()->Overlaps(brick))
        {
            program->FilterBricks(true, {event->GetBrick()}, EventList(), scene, result);
            break;
        }
    }
    program->FilterBricks(true, {brick}, EventList(), scene, result);
    return result;
}

} // namespace VARO
