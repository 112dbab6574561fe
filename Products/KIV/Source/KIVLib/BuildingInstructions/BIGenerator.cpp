/*
 * Keeps an ordered event list and a cursor that splits it into applied and pending events, and
 * offers the searches, counts and edits that concrete generators build on. Coverage is compared by
 * primitives: the events are reduced to the primitives of their bricks, and what the current
 * substep has beyond those is missing. Edits that could break the building order are tested by a
 * temporary destructive generator before the list is replaced. The collision scene is a separate
 * state, so code that moves the cursor must also bring the scene into line. RebuildPieces fills
 * the list directly when the substep falls into several unconnected pieces.
 */
#include "KIVLib/BuildingInstructions/BIGenerator.h"

#include "KIVLib/BuildingInstructions/BGApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BICameraEventRecorder.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventGroup.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/BuildingInstructions/BIEventUnknown.h"
#include "KIVLib/BuildingInstructions/BIGeneratorDestructive.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"
#include "KIVLib/BuildingInstructions/BIRemovalRecorder.h"

#include <algorithm>

namespace VARO {

namespace {

// The primitives in an order each joins one before it, starting from the first in set order.
BasicArray<BIBrickPrimitive*> OrderPiecePartsJoined(const BIBrick::PrimitiveSet& component)
{
    // The array is both the result and the queue of a breadth-first walk: the loop below goes on
    // while neighbours are still being appended. With a joined to b and b joined to c, starting at
    // a gives a, b, c. Parts that cannot be reached from the first one would be left out, so the
    // component has to be connected.
    BasicArray<BIBrickPrimitive*> order;
    BIBrick::PrimitiveSet reached;
    if (component.IsEmpty())
        return order;
    order.Append(*component.begin());
    reached.Insert(*component.begin());
    for (u32 next = 0; next < order.GetSize(); ++next)
    {
        for (const auto& [neighbour, record] : order[next]->GetConnections())
        {
            // Connections can lead out of the component, so those neighbours are skipped. The
            // insert succeeds once per primitive, which keeps rings of connected parts from
            // looping forever.
            if (component.Contains(neighbour) && reached.Insert(neighbour).second)
                order.Append(neighbour);
        }
    }
    return order;
}

// Whether the event's brick is a primitive of the same model brick as the one before.
bool ContinuesModelBrick(const BIEvent* previous, const BIEvent* event)
{
    BIBrick* before = previous->GetBrick();
    BIBrick* brick = event->GetBrick();
    // An event may have no brick, and a brick may be a substep; both count as not continuing. The
    // IsPrimitive tests must come before the casts, which are unchecked.
    return before && brick && before->IsPrimitive() && brick->IsPrimitive() &&
           BIBrick::AreOfOneModelBrick(static_cast<BIBrickPrimitive*>(before),
                                       static_cast<BIBrickPrimitive*>(brick));
}

} // namespace

BIGenerator::BIGenerator(BGApplication& application) : owner(application) {}

BIGenerator::~BIGenerator() = default;

// The holder keeps the scene alive while ownScene is a plain typed view of the same object. The
// view is null when the owner returns nothing or an object of another type.
void BIGenerator::CreateOwnScene()
{
    ownSceneHolder = owner.CreateCollisionScene();
    ownScene = dynamic_cast<BIPlacementScene*>(ownSceneHolder.Get());
}

BIBrickRepository& BIGenerator::GetRepository() const
{
    return owner.GetRepository();
}

BIEvent* BIGenerator::GetEvent(int offset) const
{
    // The sum is made in 64 bits because the cursor is unsigned and the offset may be negative.
    // The index counts from 1: with cursor 3, offset 0 gives index 3 and events[2], and offset 1
    // gives events[3].
    const s64 index = static_cast<s64>(cursor) + offset;
    if (index < 1 || index > static_cast<s64>(events.GetSize()))
        return nullptr;
    return events[static_cast<u32>(index - 1)].Get();
}

// The event list survives, so the same order can be stepped through again from an empty scene.
bool BIGenerator::Rewind()
{
    if (BIPlacementScene* scene = GetScene())
        scene->Clear();
    cursor = 0;
    rejected.Clear();
    return true;
}

// The pending events are first reduced to primitives, so the scene receives single primitives and
// no substeps. The cursor jumps to the end only if the scene takes them, which keeps the two in
// agreement.
bool BIGenerator::ForwardToEnd()
{
    EventList pending;
    CollectPendingBrickEvents(pending);
    PrimitiveSet primitives;
    BIEvent::ApplyToBricks(pending, primitives);
    BrickSet bricks;
    for (BIBrickPrimitive* primitive : primitives)
        bricks.Insert(primitive);
    BIPlacementScene* scene = GetScene();
    if (scene && scene->AddBricks(bricks, true))
    {
        cursor = events.GetSize();
        rejected.Clear();
    }
    return true;
}

bool BIGenerator::FindEventOfBrick(BIBrick* brick, int& offset) const
{
    for (u32 i = 0; i < events.GetSize(); ++i)
    {
        if (events[i]->GetBrick() == brick)
        {
            offset = static_cast<int>(i) - static_cast<int>(cursor);
            return true;
        }
    }
    return false;
}

// Pending events count as coverage too, so this tells whether the list is finished and not whether
// the model is built. Without a current substep nothing is missing and the answer is true.
bool BIGenerator::IsComplete()
{
    PrimitiveSet missing;
    CollectMissingPrimitives(missing, false, false, EventList());
    return missing.IsEmpty();
}

// The cursor stays, so the event after the taken one becomes the next. The local reference is made
// before Erase to keep the event alive when the list lets go of it.
RefPointer<BIEvent> BIGenerator::TakeNextEvent()
{
    if (cursor >= events.GetSize())
        return nullptr;
    RefPointer<BIEvent> taken = events[cursor];
    events.Erase(cursor);
    return taken;
}

void BIGenerator::TruncateAfterCursor()
{
    while (events.GetSize() > cursor)
        events.RemoveLast();
}

// The check runs on a fresh destructive generator, so this generator's own list and cursor are not
// used as working space.
bool BIGenerator::CheckOrder(const EventList& order, const PrimitiveSet& base)
{
    RefPointer<BIGeneratorDestructive> checker = Make<BIGeneratorDestructive>(owner);
    return checker->CheckOrder(order, base);
}

bool BIGenerator::Rebuild()
{
    return RebuildPieces();
}

bool BIGenerator::RebuildPieces()
{
    BIBrick* substep = owner.GetCurrentSubstep();
    if (!substep)
        return true;
    // This is a working copy. Each round takes one connected component out of it, which is what
    // ends the loop.
    PrimitiveSet remaining = substep->GetPrimitives();
    BIRemovalRecorder ownRecorder;
    // The owner's recorder is preferred; the local one stands in when there is none, so the code
    // below has a recorder either way.
    BICameraEventRecorder* recorder = owner.GetCameraChangeFinder();
    if (!recorder)
        recorder = &ownRecorder;
    recorder->Initialize(remaining);
    u32 pieces = 0;
    while (!remaining.IsEmpty())
    {
        PrimitiveSet component;
        (*remaining.begin())->CollectConnected(component, remaining);
        if (component.GetSize() > 1 && BIBrick::CountModelBricks(component) == 1)
        {
            // A piece that is one brick of several parts is no sub-assembly: its parts come
            // off last first, so that they are placed in an order that holds together.
            const BasicArray<BIBrickPrimitive*> order = OrderPiecePartsJoined(component);
            for (u32 i = order.GetSize(); i > 0; --i)
                recorder->RemoveBrick(order[i - 1]);
        }
        else
        {
            // A lone primitive is recorded as itself. A larger piece becomes a substep registered
            // in the repository, so that it is removed as one brick.
            BIBrick* piece = *component.begin();
            if (component.GetSize() > 1)
                piece = GetRepository().AddSubstep(Make<BIBrickSubstep>(component, nullptr, 1.0f));
            recorder->RemoveBrick(piece);
        }
        ++pieces;
        for (BIBrickPrimitive* primitive : component)
            remaining.Erase(primitive);
    }
    // A substep in one piece needs no opening steps. The existing events stay as they are, and
    // GenerateSubstep of the constructive generator then goes on to compute an order if the list
    // is empty.
    if (pieces < 2)
        return true;
    EventList found;
    recorder->InsertCameraEvents(found);
    EventList opened;
    for (u32 i = 0; i < found.GetSize(); ++i)
    {
        // The parts of one brick share its step.
        if (i > 0 && found[i]->GetBrick() && found[i - 1]->GetKind() != BIEvent::StepKind &&
            !ContinuesModelBrick(found[i - 1].Get(), found[i].Get()))
            opened.Append(Make<BIEventStep>(nullptr));
        opened.Append(found[i]);
    }
    SetEvents(opened);
    return true;
}

// With events A, B, C, D, cursor 3 and a brick overlapping B, before is A, between is C and after
// is D. The new list is A, C, brick, D with cursor 2, so C stays applied and the brick comes next.
// When the order is refused, list and cursor are unchanged.
bool BIGenerator::InsertBrickEvent(BIBrick* brick)
{
    EventList before;
    EventList between;
    EventList replacement;
    EventList after;
    for (u32 i = 0; i < events.GetSize(); ++i)
    {
        const RefPointer<BIEvent>& event = events[i];
        BIBrick* own = event->GetBrick();
        if (own && own->Overlaps(brick))
        {
            if (replacement.IsEmpty())
                replacement.Append(Make<BIEventBrick>(brick));
        }
        else if (i >= cursor)
            after.Append(event);
        else if (replacement.IsEmpty())
            before.Append(event);
        else
            between.Append(event);
    }
    if (replacement.IsEmpty())
        replacement.Append(Make<BIEventBrick>(brick));
    EventList tail = between;
    for (const RefPointer<BIEvent>& event : replacement)
        tail.Append(event);
    for (const RefPointer<BIEvent>& event : after)
        tail.Append(event);
    // Primitives without an event in the old list are taken as already in place, together with
    // those of the events before the change. Just the tail has to be tested on top of them.
    PrimitiveSet base;
    CollectMissingPrimitives(base, false, false, EventList());
    BIEvent::ApplyToBricks(before, base);
    if (!CheckOrder(tail, base))
        return false;
    EventList list = before;
    for (const RefPointer<BIEvent>& event : tail)
        list.Append(event);
    events = list;
    cursor = before.GetSize() + between.GetSize();
    return true;
}

// Collects unused bricks that overlap nothing covered by the list, pending events included, and
// passes on the result of Run.
int BIGenerator::RegenerateMissing()
{
    BrickSet missing;
    CollectMissingBricks(missing, false, false, EventList());
    return Run(missing, true);
}

void BIGenerator::CollectSteps(BasicArray<BIEventGroup>& out) const
{
    BIEvent::SplitIntoStepGroups(events, out);
}

void BIGenerator::CollectBrickEvents(EventList& out) const
{
    for (const RefPointer<BIEvent>& event : events)
    {
        if (event->GetBrick())
            out.Append(event);
    }
}

// The cursor is not adjusted, so from here on it refers to a position in the new list.
void BIGenerator::SetEvents(const EventList& list)
{
    if (&list != &events)
        events = list;
}

void BIGenerator::CollectAppliedEvents(EventList& out) const
{
    // The second bound matters because SetEvents can install a list shorter than the cursor.
    for (u32 i = 0; i < cursor && i < events.GetSize(); ++i)
        out.Append(events[i]);
}

void BIGenerator::CollectAppliedBrickEvents(EventList& out) const
{
    for (u32 i = 0; i < cursor && i < events.GetSize(); ++i)
    {
        if (events[i]->GetBrick())
            out.Append(events[i]);
    }
}

void BIGenerator::CollectPendingBrickEventsReversed(EventList& out) const
{
    // The counter runs one above the index, since an unsigned index could not drop below zero to
    // end the loop. Selection is by BrickKind here, whereas CollectPendingBrickEvents takes events
    // that have a brick.
    for (u32 i = events.GetSize(); i > cursor; --i)
    {
        if (events[i - 1]->GetKind() == BIEvent::BrickKind)
            out.Append(events[i - 1]);
    }
}

void BIGenerator::CollectPendingEvents(EventList& out) const
{
    for (u32 i = cursor; i < events.GetSize(); ++i)
        out.Append(events[i]);
}

void BIGenerator::CollectPendingBrickEvents(EventList& out) const
{
    for (u32 i = cursor; i < events.GetSize(); ++i)
    {
        if (events[i]->GetBrick())
            out.Append(events[i]);
    }
}

void BIGenerator::CollectTrailingSubsteps(BasicArray<BIBrick*>& out) const
{
    // Walks back over the unbroken run of substeps at the end. For a primitive, S1, a primitive,
    // S2, S3 it stops at index 3 and returns S2 and S3; S1 is cut off by the primitive after it.
    u32 first = events.GetSize();
    while (first > 0 && events[first - 1]->GetBrick() && events[first - 1]->GetBrick()->IsSubstep())
        --first;
    for (u32 i = first; i < events.GetSize(); ++i)
        out.Append(events[i]->GetBrick());
}

// A brick is barred if it was rejected as a replacement or if the analyzer that produced it is
// among those registered with the owner. A brick without a producer can be barred by rejection
// alone.
bool BIGenerator::IsExcluded(BIBrick* brick) const
{
    if (rejected.Contains(brick))
        return true;
    BIAnalyzer* producer = brick->GetProducer();
    return producer && owner.HasAnalyzer(producer);
}

void BIGenerator::CollectCoveredPrimitives(PrimitiveSet& out, bool onlyApplied) const
{
    const u32 end = onlyApplied ? cursor : events.GetSize();
    for (u32 i = 0; i < end && i < events.GetSize(); ++i)
    {
        if (BIBrick* brick = events[i]->GetBrick())
            brick->CollectPrimitives(out);
    }
}

void BIGenerator::CollectPlacedOrCovered(PrimitiveSet& out, bool onlyApplied, bool fromRepository)
{
    if (fromRepository)
        owner.CollectPlacedPrimitives(out, !onlyApplied);
    else
        CollectCoveredPrimitives(out, onlyApplied);
}

// The events in extra count as covered on top of the chosen source, so a caller can ask what would
// be missing after them. Without a current substep the output is left untouched.
void BIGenerator::CollectMissingPrimitives(PrimitiveSet& out, bool onlyApplied, bool fromRepository,
                                           const EventList& extra)
{
    BIBrick* substep = owner.GetCurrentSubstep();
    if (!substep)
        return;
    PrimitiveSet covered;
    CollectPlacedOrCovered(covered, onlyApplied, fromRepository);
    BIEvent::ApplyToBricks(extra, covered);
    PrimitiveSet candidates;
    if (fromRepository)
        GetRepository().CollectUnusedPrimitives(candidates);
    else
        candidates = substep->GetPrimitives();
    for (BIBrickPrimitive* primitive : candidates)
    {
        if (!covered.Contains(primitive))
            out.Insert(primitive);
    }
}

void BIGenerator::CollectMissingBricks(BrickSet& out, bool onlyApplied, bool fromRepository,
                                       const EventList& extra)
{
    BIBrick* substep = owner.GetCurrentSubstep();
    if (!substep)
        return;
    PrimitiveSet covered;
    CollectPlacedOrCovered(covered, onlyApplied, fromRepository);
    // Bricks after a pending marker count as placed already.
    u32 marker = events.GetSize();
    for (u32 i = 0; i < events.GetSize() && marker == events.GetSize(); ++i)
    {
        if (events[i]->GetKind() == BIEvent::UnknownKind)
            marker = i;
    }
    // With P1, P2, marker, P3, cursor 1 and onlyApplied set, P1 is covered by being applied and P3
    // by standing after the marker, so P2 remains missing. When neither flag is set, the whole
    // list is covered already and this pass would add nothing.
    if (marker < events.GetSize() && marker >= cursor && (fromRepository || onlyApplied))
    {
        for (u32 i = marker + 1; i < events.GetSize(); ++i)
        {
            if (BIBrick* brick = events[i]->GetBrick())
                brick->CollectPrimitives(covered);
        }
    }
    BIEvent::ApplyToBricks(extra, covered);
    BrickSet candidates;
    if (fromRepository)
        GetRepository().CollectUnusedBricks(candidates);
    else
        GetRepository().CollectUnusedBricksWithin(substep->GetPrimitives(), candidates);
    for (BIBrick* candidate : candidates)
    {
        // A candidate that overlaps the covered primitives is dropped whole, because placing it
        // would put some of them in twice.
        if (!candidate->Overlaps(covered))
            out.Insert(candidate);
    }
}

// Inside a step, this walks back to the step event that opened it and forward to the next one. For
// B1, step, B2, B3, step, B4 with cursor 3, the result is B2 and B3.
void BIGenerator::CollectCurrentStepBrickEvents(EventList& out) const
{
    u32 end = std::min(cursor, events.GetSize());
    while (end > 0 && events[end - 1]->GetKind() == BIEvent::StepKind)
        --end;
    u32 begin = end;
    while (begin > 0 && events[begin - 1]->GetKind() != BIEvent::StepKind)
        --begin;
    for (u32 i = begin; i < std::min(cursor, events.GetSize()); ++i)
    {
        if (events[i]->GetKind() == BIEvent::BrickKind)
            out.Append(events[i]);
    }
    for (u32 i = cursor; i < events.GetSize() && events[i]->GetKind() != BIEvent::StepKind; ++i)
    {
        if (events[i]->GetKind() == BIEvent::BrickKind)
            out.Append(events[i]);
    }
}

// The result is an offset for GetEvent, not a list index, and stays unset on failure. The search
// ends where GetEvent returns null, so a start outside the list finds nothing: with cursor 0, a
// forward search must start at 1.
bool BIGenerator::FindNextEventIndexOfKind(u32 kind, int& found, int start) const
{
    for (int offset = start; BIEvent* event = GetEvent(offset); ++offset)
    {
        if (event->GetBrick() && event->GetBrick()->GetKind() == kind)
        {
            found = offset;
            return true;
        }
    }
    return false;
}

BIEvent* BIGenerator::FindNextEventOfKind(u32 kind, int start) const
{
    int found = 0;
    return FindNextEventIndexOfKind(kind, found, start) ? GetEvent(found) : nullptr;
}

BIEvent* BIGenerator::FindPreviousEventOfKind(u32 kind, int start) const
{
    for (int offset = start; BIEvent* event = GetEvent(offset); --offset)
    {
        if (event->GetBrick() && event->GetBrick()->GetKind() == kind)
            return event;
    }
    return nullptr;
}

// The upper position is exclusive: 2 and 5 cover positions 2, 3 and 4. A single primitive is
// returned as itself, several are wrapped in a new substep that is not registered in the
// repository here.
RefPointer<BIBrick> BIGenerator::GetBrickForEventRange(u32 first, u32 last) const
{
    if (first > events.GetSize() || last <= first || last > events.GetSize())
        return nullptr;
    PrimitiveSet primitives;
    for (u32 i = first; i < last; ++i)
    {
        if (BIBrick* brick = events[i]->GetBrick())
            brick->CollectPrimitives(primitives);
    }
    if (primitives.IsEmpty())
        return nullptr;
    if (primitives.GetSize() == 1)
        return RefPointer<BIBrick>(*primitives.begin());
    return Make<BIBrickSubstep>(primitives, nullptr, 1.0f);
}

// A second marker is refused, so searches for it can stop at the first hit.
bool BIGenerator::AddUnknownEvent()
{
    for (const RefPointer<BIEvent>& event : events)
    {
        if (event->GetKind() == BIEvent::UnknownKind)
            return false;
    }
    events.Append(Make<BIEventUnknown>());
    return true;
}

// The position handed back is a list index, not an offset from the cursor, and is left unset when
// there is no marker.
bool BIGenerator::RemoveUnknownEvent(int& position)
{
    for (u32 i = 0; i < events.GetSize(); ++i)
    {
        if (events[i]->GetKind() == BIEvent::UnknownKind)
        {
            events.Erase(i);
            position = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

} // namespace VARO
