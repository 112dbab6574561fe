#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"

namespace VARO {

class BIPlacementScene;
struct BIEventGroup;

// One entry of a building instruction as the engine plays it: a brick placed, a step
// begun, or a marker.
class BIEvent : public Object
{
public:
    static constexpr u32 UnknownKind = 0;
    static constexpr u32 BrickKind = 1;
    static constexpr u32 StepKind = 3;
    static constexpr u32 JumperKind = 4;

    using EventList = BasicArray<RefPointer<BIEvent>>;

    u32 GetKind() const { return kind; }
    virtual BIBrick* GetBrick() const { return nullptr; }
    // Forward puts the event's brick into the scene, backward takes it out; events without
    // a brick change nothing.
    bool Execute(BIPlacementScene& scene, bool forward) const;

    // Duplicates kept, in event order.
    static void CollectBrickArray(const EventList& events, BIBrick::BrickArray& out);
    static void CollectBricks(const EventList& events, BIBrick::BrickSet& out);
    // The primitives of every event's brick.
    static void ApplyToBricks(const EventList& events, BIBrick::PrimitiveSet& out);
    // Every step boundary and every substep brick starts a group; boundaries are not copied.
    static void SplitIntoStepGroups(const EventList& events, BasicArray<BIEventGroup>& out);

protected:
    explicit BIEvent(u32 eventKind) : kind(eventKind) {}

private:
    u32 kind;
};

// Each substep's own event list; the whole model's list stands under the null key.
using BISubstepEventMap = BasicMap<BIBrickSubstep*, BIEvent::EventList, BIBrickSerialLess>;

} // namespace VARO
