#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicSet.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIEvent.h"
#include "KIVLib/BuildingInstructions/BIFacade.h"

namespace VARO {

class BGApplication;
class BIBrickRepository;
class BIPlacementScene;
struct BIEventGroup;

// Orders the bricks of a model, or of one substep of it, into instruction events. It holds
// the event list with a cursor: the events before it are applied in the generator's
// collision scene, the rest are pending.
class BIGenerator : public BIFacade
{
public:
    using EventList = BIEvent::EventList;
    using BrickSet = BIBrick::BrickSet;
    using PrimitiveSet = BIBrick::PrimitiveSet;

    // What a placement did to the collision scene: forward inserted the event's brick.
    struct EventAction
    {
        bool forward = true;
        RefPointer<BIEvent> event;
    };
    using ActionList = BasicArray<EventAction>;

    explicit BIGenerator(BGApplication& owner);
    ~BIGenerator() override;

    int GetType() const override { return GeneratorType; }

    // 0 on success, -1 on failure or cancellation.
    virtual int GenerateSubstep(BIBrickSubstep* substep, bool analyze) = 0;
    virtual int GenerateAll(const EventList& events) = 0;
    // Offset 0 is the last applied event, 1 the next pending one; null outside the list.
    BIEvent* GetEvent(int offset) const;
    virtual BIEvent* NextEvent() = 0;
    virtual BIEvent* PreviousEvent() = 0;
    virtual BIEvent* NextEventIfIn(const BrickSet& bricks) = 0;
    virtual BIEvent* InsertEventAtCursor(BIEvent* event) = 0;
    virtual bool Rewind();
    // Puts every pending brick into the scene without executing the events.
    virtual bool ForwardToEnd();
    bool FindEventOfBrick(BIBrick* brick, int& offset) const;
    u32 GetCursor() const { return cursor; }
    u32 GetCompleteEventCount() { return IsComplete() ? events.GetSize() : 0; }
    bool IsAtStart() const { return cursor == 0; }
    bool IsAtEnd() { return GetEvent(1) ? false : IsComplete(); }
    // Whether every primitive of the current substep is covered by an event.
    bool IsComplete();
    virtual BIPlacementScene* GetScene() = 0;
    RefPointer<BIEvent> TakeNextEvent();
    void TruncateAfterCursor();
    virtual bool PlaceBrick(BIBrick* brick, ActionList& actions) = 0;
    virtual EventList GetCandidates(BIBrick* brick) = 0;
    // Whether the events, built on top of the primitives, are an order the program allows.
    virtual bool CheckOrder(const EventList& order, const PrimitiveSet& base);
    // Opens the current substep with one step per connected piece.
    virtual bool Rebuild();
    // Makes the brick the next event and drops every event it overlaps, when the order that
    // results passes CheckOrder.
    bool InsertBrickEvent(BIBrick* brick);
    int RegenerateMissing();
    virtual int Run(const BrickSet& bricks, bool splitGroups) = 0;

    void CollectSteps(BasicArray<BIEventGroup>& out) const;
    void CopyEvents(EventList& out) const { out = events; }
    u32 GetEventCount() const { return events.GetSize(); }
    void CollectBrickEvents(EventList& out) const;
    void SetEvents(const EventList& list);
    void CollectAppliedEvents(EventList& out) const;
    void CollectAppliedBrickEvents(EventList& out) const;
    void CollectPendingBrickEventsReversed(EventList& out) const;
    void CollectPendingEvents(EventList& out) const;
    void CollectPendingBrickEvents(EventList& out) const;
    // The substeps at the end of the list, in list order.
    void CollectTrailingSubsteps(BasicArray<BIBrick*>& out) const;

    bool HasEvents() const { return !events.IsEmpty(); }
    bool IsExcluded(BIBrick* brick) const;
    void CollectMissingPrimitives(PrimitiveSet& out, bool onlyApplied, bool fromRepository,
                                  const EventList& extra);
    void CollectMissingBricks(BrickSet& out, bool onlyApplied, bool fromRepository, const EventList& extra);

    // Step navigation: the brick events of the step that holds the cursor.
    void CollectCurrentStepBrickEvents(EventList& out) const;
    // From the offset on, the first event whose brick is of the kind.
    bool FindNextEventIndexOfKind(u32 kind, int& found, int start) const;
    BIEvent* FindNextEventOfKind(u32 kind, int start) const;
    BIEvent* FindPreviousEventOfKind(u32 kind, int start) const;
    // The bricks of the events at positions first to last - 1 as one brick; null for none.
    RefPointer<BIBrick> GetBrickForEventRange(u32 first, u32 last) const;

    // The marker: at most one, at the end of the list.
    bool AddUnknownEvent();
    bool RemoveUnknownEvent(int& position);

    BGApplication& GetOwner() const { return owner; }
    const BrickSet& GetRejected() const { return rejected; }
    void ClearRejected() { rejected.Clear(); }

protected:
    // The opening steps of Rebuild, which the constructive generator also runs on its own.
    bool RebuildPieces();
    BIBrickRepository& GetRepository() const;
    // The primitives of the events that have a brick, optionally only the applied ones.
    void CollectCoveredPrimitives(PrimitiveSet& out, bool onlyApplied) const;

    // A collision scene of the generator's own, made by the owner.
    void CreateOwnScene();
    BIPlacementScene* GetOwnScene() const { return ownScene; }

    BGApplication& owner;
    BrickSet rejected;
    u32 cursor = 0;
    EventList events;

private:
    // The primitives already in: from every level entered, or from this list alone.
    void CollectPlacedOrCovered(PrimitiveSet& out, bool onlyApplied, bool fromRepository);

    RefPointer<Object> ownSceneHolder;
    BIPlacementScene* ownScene = nullptr;
};

} // namespace VARO
