/*
 * Works out a building order by taking bricks off a filled scene until none are left. Decompose
 * picks the removals: where allowed it prefers a group lying apart from the rest, otherwise it
 * asks the step program, then brings the remaining set and the scene up to date before the next
 * choice. GenerateSubstep and GenerateAll gather the bricks for it, while CheckOrder and Reorder
 * put an existing order to the same program. A run resets the program first, tells it of each
 * accepted brick and finishes it after the last choice. Decompose and Reorder leave their result
 * in events, which NextEvent and PreviousEvent walk with a shared cursor.
 */
#include "KIVLib/BuildingInstructions/BIGeneratorDestructive.h"

#include "BrickDatabase/Primitive.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingInstructions/BGApplication.h"
#include "KIVLib/BuildingInstructions/BIAnalyzer.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BICameraEventRecorder.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/BuildingInstructions/BIFilter.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"
#include "KIVLib/BuildingInstructions/BIRemovalRecorder.h"

#include <cmath>

namespace VARO {

namespace {

constexpr float kLargeBrickSize = 8.0f;
constexpr float kLargeBrickTolerance = 1e-5f;
constexpr float kSeparateGroupWeight = 2.0f;

// The tolerance keeps rounding noise from counting as large: 8.000005 exceeds the limit by less
// than 1e-5 and is not large, while 8.1 is. A size of exactly 8 is not large either.
bool IsLargeDimension(float size)
{
    return size - kLargeBrickSize > 0.0f && std::fabs(size - kLargeBrickSize) > kLargeBrickTolerance;
}

BIBrick::BrickSet PrimitiveBricks(const BIBrick::PrimitiveSet& primitives)
{
    BIBrick::BrickSet bricks;
    for (BIBrickPrimitive* primitive : primitives)
        bricks.Insert(primitive);
    return bricks;
}

} // namespace

BIGeneratorDestructive::BIGeneratorDestructive(BGApplication& application) : BIGenerator(application)
{
    CreateOwnScene();
}

// Answers 0 for success and -1 for failure. The substeps have to be produced before Decompose
// runs, because the program chooses among what is then available.
int BIGeneratorDestructive::GenerateSubstep(BIBrickSubstep* substep, bool)
{
    owner.ProduceSubsteps(substep);
    if (owner.IsCancelled())
        return 0;
    const bool done = Decompose(PrimitiveBricks(substep->GetPrimitives()), EventList(), nullptr, true);
    return done ? 0 : -1;
}

// The events passed in are ignored: missing bricks are collected against an empty list, and
// nothing is kept in the scene beneath them.
int BIGeneratorDestructive::GenerateAll(const EventList&)
{
    BrickSet missing;
    CollectMissingBricks(missing, false, false, EventList());
    return Decompose(missing, EventList(), nullptr, true) ? 0 : -1;
}

// The cursor stands between events, so it ranges from 0 to the size of the list. NextEvent
// followed by PreviousEvent gives the same event twice.
BIEvent* BIGeneratorDestructive::NextEvent()
{
    if (cursor >= events.GetSize())
        return nullptr;
    return events[cursor++].Get();
}

BIEvent* BIGeneratorDestructive::PreviousEvent()
{
    if (cursor == 0)
        return nullptr;
    return events[--cursor].Get();
}

// Replaces the whole scene. The primitives are gathered in one set first, so one that occurs in
// both lists and in extra is still added once.
void BIGeneratorDestructive::FillScene(const EventList& first, const EventList& second,
                                       const PrimitiveSet& extra)
{
    BIPlacementScene* scene = GetScene();
    scene->Clear();
    PrimitiveSet primitives = extra;
    BIEvent::ApplyToBricks(first, primitives);
    BIEvent::ApplyToBricks(second, primitives);
    scene->AddBricks(PrimitiveBricks(primitives), true);
}

bool BIGeneratorDestructive::Decompose(const BrickSet& bricks, const EventList& kept, BIFilter* program,
                                       bool splitGroups)
{
    if (!program)
        program = owner.GetProgram();
    if (!program || !GetScene())
        return false;
    PrimitiveSet brickPrimitives;
    BIBrick::CollectPrimitivesOfBricks(bricks, brickPrimitives);
    FillScene(kept, EventList(), brickPrimitives);
    program->Reset();

    // Excluded bricks stay in the scene, where they still take part in the graphs and the
    // program's checks, but they are not offered for removal.
    BrickSet remaining;
    for (BIBrick* brick : bricks)
    {
        if (!IsExcluded(brick))
            remaining.Insert(brick);
    }
    // The fallback recorder is a local of the whole method because recorder may point to it until
    // the camera events are inserted after the loop.
    BIRemovalRecorder ownRecorder;
    BICameraEventRecorder* recorder = owner.GetCameraChangeFinder();
    if (!recorder)
        recorder = &ownRecorder;
    PrimitiveSet remainingPrimitives;
    BIBrick::CollectPrimitivesOfBricks(remaining, remainingPrimitives);
    // The recorder gets the full set before the first removal; the later RemoveBrick calls are
    // reported against it.
    recorder->Initialize(remainingPrimitives);
    EventList chosen;
    bool groupRefused = false;
    while (!remaining.IsEmpty())
    {
        if (owner.IsCancelled())
            return false;
        RefPointer<BIEvent> choice;
        // A separate group that was refused would be offered again in every iteration.
        if (splitGroups && !groupRefused)
            choice = ChooseSeparateGroup(remaining, chosen, program);
        // Has to be noted before the program fills choice, since afterwards the two sources can't
        // be told apart.
        const bool fromGroup = !choice.IsNull();
        if (!choice)
            choice = program->Select(true, remaining, chosen, GetScene(), BasicArray<BIBrickSubstep*>());
        // Neither source has a brick that may come off. Leaving the loop with bricks remaining
        // makes the run fail, and events stays empty.
        if (!choice)
            break;
        BIBrick* brick = choice->GetBrick();
        groupRefused = false;
        // A refused group from ChooseSeparateGroup need not be a member of remaining, so erasing
        // it there may change nothing. The flag hands the next turn to the program; that turn
        // clears the flag again, so groups are considered anew afterwards.
        if (!AcceptChoice(brick, remaining))
            groupRefused = fromGroup;
        else
        {
            program->OnBrickChosen(brick);
            chosen.Append(choice);
            recorder->RemoveBrick(brick);
            // The remaining set is updated for every accepted brick, including a group that was
            // never in it: the bricks it overlaps go, so the loop nears its end.
            UpdateRemaining(brick, remaining);
            RemoveFromScene(brick);
            if (brick->IsPrimitive())
                owner.AdvanceProgress();
        }
        if (owner.IsCancelled())
            return false;
    }
    events.Clear();
    if (remaining.IsEmpty())
    {
        recorder->InsertCameraEvents(events);
        InsertStepBoundaries();
        cursor = 0;
    }
    program->Finish();
    SetRemaindersAside();
    // The answer rests on the list and not on remaining, so a run that records no event at all
    // answers false.
    return !events.IsEmpty();
}

RefPointer<BIEvent> BIGeneratorDestructive::ChooseSeparateGroup(const BrickSet& remaining,
                                                                const EventList& chosen, BIFilter* program)
{
    // With one graph nothing lies apart. Otherwise the smallest graph made up of remaining
    // primitives alone wins, and a tie goes to the earlier one. With graphs of 40, 6 and 3 nodes
    // where the last holds a kept brick, the one with 6 is taken.
    const BIGraphArray& graphs = GetScene()->GetGraphs();
    if (graphs.GetSize() < 2)
        return nullptr;
    PrimitiveSet primitives;
    BIBrick::CollectPrimitivesOfBricks(remaining, primitives);
    BIGraph* smallest = nullptr;
    for (const RefPointer<BIGraph>& graph : graphs)
    {
        if (graph->IsContainedIn(primitives) &&
            (!smallest || graph->GetNodes().GetSize() < smallest->GetNodes().GetSize()))
            smallest = graph.Get();
    }
    if (!smallest)
        return nullptr;
    const PrimitiveSet& nodes = smallest->GetNodes();
    if (nodes.GetSize() == 1)
        return Make<BIEventBrick>(*nodes.begin());
    if (BIBrick::CountModelBricks(nodes) == 1)
        return ChooseFromSingleBrick(nodes, remaining, chosen, program);
    // A group of several model bricks becomes a registered substep, so that it comes off in one
    // event. The event uses the brick the repository returns rather than the object passed in.
    BIBrick* group = GetRepository().AddSubstep(Make<BIBrickSubstep>(nodes, nullptr, kSeparateGroupWeight));
    return Make<BIEventBrick>(group);
}

RefPointer<BIEvent> BIGeneratorDestructive::ChooseFromSingleBrick(const PrimitiveSet& nodes,
                                                                  const BrickSet& remaining,
                                                                  const EventList& chosen, BIFilter* program)
{
    // The parts of one brick come off one by one, as the program orders them, instead of as
    // a sub-assembly of that brick alone.
    BrickSet parts;
    for (BIBrickPrimitive* primitive : nodes)
    {
        // A part may be present in remaining only through a substep that covers it; such a part is
        // not offered on its own here.
        if (remaining.Contains(primitive))
            parts.Insert(primitive);
    }
    if (parts.IsEmpty())
        return nullptr;
    return program->Select(true, parts, chosen, GetScene(), BasicArray<BIBrickSubstep*>());
}

bool BIGeneratorDestructive::AcceptChoice(BIBrick* brick, BrickSet& remaining)
{
    if (!brick->IsSubstep())
        return true;
    // With a, b and the substep {a, b} remaining, single becomes {a, b}, the substep matches it
    // and is dropped, and a and b are left to come off one at a time. Were c remaining as well,
    // the sets would differ and the substep would be accepted.
    PrimitiveSet single;
    for (BIBrick* candidate : remaining)
    {
        if (candidate->IsPrimitive())
            single.Insert(static_cast<BIBrickPrimitive*>(candidate));
    }
    if (!brick->IsSameSet(single))
        return true;
    // A substep that is nothing but the single bricks left comes off brick by brick.
    remaining.Erase(brick);
    return false;
}

// Drops the candidates that share primitives with the brick just taken, as they can no longer come
// off as they are. Substeps produced by the "Direction" analyzer are replaced by what is left of
// them, if CreateRemainder gives anything. Both changes are collected first and applied after the
// loop, because remaining must not change while it is iterated.
void BIGeneratorDestructive::UpdateRemaining(BIBrick* brick, BrickSet& remaining)
{
    const PrimitiveSet& taken = brick->GetPrimitives();
    BrickSet overlapped;
    BrickSet added;
    for (BIBrick* candidate : remaining)
    {
        if (!brick->Overlaps(candidate))
            continue;
        overlapped.Insert(candidate);
        BIAnalyzer* producer = candidate->GetProducer();
        if (!candidate->IsSubstep() || !producer || producer->GetName() != "Direction")
            continue;
        RefPointer<BIBrickSubstep> rest = static_cast<BIBrickSubstep*>(candidate)->CreateRemainder(taken);
        if (!rest)
            continue;
        BIBrick* registered = GetRepository().AddSubstep(rest);
        bool known = false;
        // An equal substep may already be waiting in remaining; adding the remainder too would
        // offer the same group twice.
        for (BIBrick* other : remaining)
            known = known || (other->IsSubstep() && registered->Equals(other));
        if (!known && registered)
        {
            added.Insert(registered);
            remainders.Append(static_cast<BIBrickSubstep*>(registered));
        }
    }
    for (BIBrick* gone : overlapped)
        remaining.Erase(gone);
    for (BIBrick* rest : added)
        remaining.Insert(rest);
}

void BIGeneratorDestructive::RemoveFromScene(BIBrick* brick)
{
    if (!brick->IsPrimitive() && !brick->IsSubstep())
        return;
    for (BIBrickPrimitive* primitive : brick->GetPrimitives())
        GetScene()->RemoveBrick(primitive, true);
}

// Decides whether a brick gets a step of its own: a substep does, and so does a single-element
// primitive with at least two large dimensions. A box of 10 by 9 by 3 qualifies, one of 20 by 8 by
// 8 does not. Events without a brick answer false.
bool BIGeneratorDestructive::StandsAlone(const BIBrick* brick)
{
    if (!brick)
        return false;
    if (brick->IsSubstep())
        return true;
    if (!brick->IsPrimitive() || brick->GetElements().GetSize() != 1 || !brick->GetElements()[0])
        return false;
    const Primitive* primitive = brick->GetElements()[0]->GetPrimitive();
    if (!primitive)
        return false;
    const Vector3 size = primitive->GetBoundingBox().GetSize();
    const int large = IsLargeDimension(size.x) + IsLargeDimension(size.y) + IsLargeDimension(size.z);
    return large >= 2;
}

// Sets a step event before and after each brick that stands alone, but none at the very start or
// end of the list. If only A stands alone, x, A, y becomes x, step, A, step, y. The new list is
// built separately so that the indexes into events stay valid.
void BIGeneratorDestructive::InsertStepBoundaries()
{
    const u32 count = events.GetSize();
    EventList bounded;
    for (u32 i = 0; i < count; ++i)
    {
        const bool alone = StandsAlone(events[i]->GetBrick());
        if (alone && i > 0 && events[i - 1]->GetKind() != BIEvent::StepKind)
            bounded.Append(Make<BIEventStep>(nullptr));
        bounded.Append(events[i]);
        if (alone && i + 1 < count)
            bounded.Append(Make<BIEventStep>(nullptr));
    }
    events = bounded;
}

void BIGeneratorDestructive::SetRemaindersAside()
{
    for (const RefPointer<BIBrickSubstep>& rest : remainders)
        GetRepository().SetAside(rest.Get());
}

// Replays the order from its last event to its first, offering the program one brick at a time.
// The first refusal makes the order invalid. Events without a brick are skipped, and events and
// cursor are left alone, though the scene is refilled.
bool BIGeneratorDestructive::CheckOrder(const EventList& order, const PrimitiveSet& base)
{
    BIFilter* program = owner.GetProgram();
    if (!program || !GetScene())
        return false;
    FillScene(order, EventList(), base);
    program->Reset();
    EventList chosen;
    bool valid = true;
    // The index runs one ahead of the element, so the unsigned counter can stop at 0 without
    // wrapping.
    for (u32 i = order.GetSize(); i > 0 && valid; --i)
    {
        BIBrick* brick = order[i - 1]->GetBrick();
        if (!brick)
            continue;
        BrickSet single;
        single.Insert(brick);
        if (!program->Select(true, single, chosen, GetScene(), BasicArray<BIBrickSubstep*>()))
        {
            valid = false;
            break;
        }
        program->OnBrickChosen(brick);
        chosen.Append(order[i - 1]);
        RemoveFromScene(brick);
    }
    program->Finish();
    SetRemaindersAside();
    return valid;
}

bool BIGeneratorDestructive::Reorder(const EventList& order, const EventList& kept)
{
    BIFilter* program = owner.GetProgram();
    if (!program || !GetScene())
        return false;
    FillScene(kept, order, PrimitiveSet());
    program->Reset();
    BrickSet remaining;
    BIEvent::CollectBricks(order, remaining);
    EventList chosen;
    while (!remaining.IsEmpty())
    {
        if (owner.IsCancelled())
            return false;
        RefPointer<BIEvent> choice;
        // Each turn searches again from the end of order and takes the first brick the program
        // allows, which keeps the result close to the given order. For A, B, C where C is blocked
        // until B is gone, B is chosen, then C, then A, and the building order becomes A, C, B.
        for (u32 i = order.GetSize(); i > 0 && !choice; --i)
        {
            BIBrick* brick = order[i - 1]->GetBrick();
            if (!brick || brick->IntersectsEvents(chosen) || brick->IntersectsEvents(kept))
                continue;
            BrickSet single;
            single.Insert(brick);
            choice = program->Select(true, single, chosen, GetScene(), BasicArray<BIBrickSubstep*>());
        }
        if (!choice)
            break;
        BIBrick* brick = choice->GetBrick();
        program->OnBrickChosen(brick);
        chosen.Append(choice);
        UpdateRemaining(brick, remaining);
        RemoveFromScene(brick);
        if (brick->IsPrimitive())
        {
            if (owner.IsCancelled())
                return false;
            owner.AdvanceProgress();
        }
    }
    events.Clear();
    const bool done = remaining.IsEmpty();
    if (done)
    {
        events = kept;
        // The removals were collected last brick first, so they are appended in reverse behind the
        // kept events.
        for (u32 i = chosen.GetSize(); i > 0; --i)
            events.Append(chosen[i - 1]);
        cursor = 0;
    }
    program->Finish();
    SetRemaindersAside();
    return done;
}

} // namespace VARO
