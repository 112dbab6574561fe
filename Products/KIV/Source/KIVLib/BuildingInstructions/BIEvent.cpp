/*
 * Plays single events into a scene and turns event lists into bricks, primitives or step groups.
 * The list functions skip null entries and add to what out already holds.
 */
#include "KIVLib/BuildingInstructions/BIEvent.h"

#include "KIVLib/BuildingInstructions/BIEventGroup.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"

namespace VARO {

void BIEvent::CollectBrickArray(const EventList& events, BIBrick::BrickArray& out)
{
    for (const RefPointer<BIEvent>& event : events)
    {
        if (BIBrick* brick = event ? event->GetBrick() : nullptr)
            out.Append(brick);
    }
}

void BIEvent::CollectBricks(const EventList& events, BIBrick::BrickSet& out)
{
    for (const RefPointer<BIEvent>& event : events)
    {
        if (BIBrick* brick = event ? event->GetBrick() : nullptr)
            out.Insert(brick);
    }
}

bool BIEvent::Execute(BIPlacementScene& scene, bool forward) const
{
    BIBrick* brick = GetBrick();
    // An event without a brick counts as done, so the caller doesn't take it for a failed
    // placement.
    if (!brick)
        return true;
    return forward ? scene.AddBrick(brick, true) : scene.RemoveBrick(brick, true);
}

void BIEvent::ApplyToBricks(const EventList& events, BIBrick::PrimitiveSet& out)
{
    for (const RefPointer<BIEvent>& event : events)
    {
        if (BIBrick* brick = event ? event->GetBrick() : nullptr)
            brick->CollectPrimitives(out);
    }
}

void BIEvent::SplitIntoStepGroups(const EventList& events, BasicArray<BIEventGroup>& out)
{
    // A group is opened only when an event needs one, so steps in a row or at the end leave no
    // empty group. The list A, step 1, step 2, B, substep brick C gives {A}, {B} and {C}; A has no
    // step data, B and C both carry step 2's camera.
    bool openGroup = true;
    RefPointer<Object> step;
    for (const RefPointer<BIEvent>& event : events)
    {
        if (!event)
            continue;
        if (event->GetKind() == StepKind)
        {
            step = static_cast<const BIEventStep&>(*event).GetCamera();
            openGroup = true;
            continue;
        }
        const BIBrick* brick = event->GetBrick();
        // A substep brick opens a group but leaves step alone, so it keeps the camera of the step
        // around it.
        if (event->GetKind() == BrickKind && brick && brick->IsSubstep())
            openGroup = true;
        if (openGroup)
        {
            out.Append(BIEventGroup{{}, step});
            openGroup = false;
        }
        out.GetLast().events.Append(event);
    }
}

} // namespace VARO
