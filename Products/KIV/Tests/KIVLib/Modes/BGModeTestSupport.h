/*
 * Supplies a guide mode and an application that tests can steer without generating an instruction.
 * AddStep builds a flat list of events, and position divides it: events before it have been
 * executed on the collision scene, apart from those without a brick that the part methods pass
 * over, and events from it onwards are still to come. The mode reaches the application through
 * GetApplication, and the navigation methods move position while executing events forwards or
 * undoing them backwards. InstructionBricksOf makes the bricks for the events out of bricks placed
 * in a scene.
 */
#pragma once

#include "Base/RefPointer.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BGApplication.h"
#include "KIVLib/BuildingInstructions/BGAutomaticScene.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/Modes/BGMode.h"

#include <initializer_list>
#include <vector>

namespace VARO::Testing {

// A guide application that walks a hand-made list of step markers and brick events, putting
// each brick into (and taking it out of) a real collision scene over the model as it goes.
class StepThroughApplication : public BGApplication
{
public:
    explicit StepThroughApplication(Scene* model) : collision(Make<BGAutomaticScene>(model)) {}

    // A step marker, seen through camera, then one event per brick (null: an event without one).
    void AddStep(std::initializer_list<BIBrick*> bricks, StorageScene2::Camera* camera = nullptr)
    {
        // The marker always comes first, since the step methods find the borders between steps by
        // it. An empty list leaves a marker alone, which is a valid step without bricks.
        events.Append(Make<BIEventStep>(camera));
        for (BIBrick* brick : bricks)
            events.Append(Make<BIEventBrick>(brick));
    }

    // Navigation.
    BIBrick::EventList& GetTopLevelEvents() override { return events; }
    BISubstepEventMap& GetSubstepEventMap() override { return substepEvents; }
    BIEvent* PeekEvent(int delta) override
    {
        // A delta of 0 is the event that would run next, and -1 is the one just before the
        // position. Outside the list the result is null.
        const int at = position + delta;
        return at >= 0 && at < GetEventCount() ? events[static_cast<u32>(at)].Get() : nullptr;
    }
    BIEvent* NextPart(bool, CameraOut camera) override
    {
        // Passes over markers and events without a brick and does not execute them, but hands out
        // the camera of each marker. The second marker in a row replaces the camera of the first,
        // even with null. If no brick follows, the position still ends up behind the last event.
        while (position < GetEventCount() && !events[static_cast<u32>(position)]->GetBrick())
            HandOutCamera(events[static_cast<u32>(position++)].Get(), camera);
        if (position == GetEventCount())
            return nullptr;
        BIEvent* event = events[static_cast<u32>(position++)].Get();
        event->Execute(*collision, true);
        return event;
    }
    BIEvent* PreviousPart(bool, CameraOut) override
    {
        // The position moves back over events without a brick and stays there even when no brick
        // is found, in which case it ends at 0.
        while (position > 0 && !events[static_cast<u32>(position - 1)]->GetBrick())
            --position;
        if (position == 0)
            return nullptr;
        // The position is lowered before the event is read, because it points one past the event
        // to undo.
        BIEvent* event = events[static_cast<u32>(--position)].Get();
        event->Execute(*collision, false);
        return event;
    }
    bool NextStep(BIBrick::EventList& out, CameraOut camera) override
    {
        if (position == GetEventCount())
            return false;
        // The first event is taken without a check because it is normally the marker that would
        // end the loop. For marker, A, B, marker, C the first call takes three events and stops at
        // position 3. After a NextPart in the middle of a step, only the rest of that step is
        // taken.
        do
        {
            BIEvent* event = events[static_cast<u32>(position++)].Get();
            HandOutCamera(event, camera);
            event->Execute(*collision, true);
            out.Append(RefPointer<BIEvent>(event));
        } while (position < GetEventCount() && events[static_cast<u32>(position)]->GetKind() != BIEvent::StepKind);
        return true;
    }
    bool PreviousStep(BIBrick::EventList& out, CameraOut) override
    {
        if (position == 0)
            return false;
        // Undoes events from last to first, up to and including the step's marker, so out receives
        // them in reverse order. From position 5 in marker, A, B, marker, C it gets C and then the
        // marker, and the position becomes 3.
        while (position > 0)
        {
            BIEvent* event = events[static_cast<u32>(--position)].Get();
            event->Execute(*collision, false);
            out.Append(RefPointer<BIEvent>(event));
            if (event->GetKind() == BIEvent::StepKind)
                break;
        }
        return true;
    }
    int InsertJumper() override { return 0; }
    bool EnterSubstep() override { return false; }
    BIEvent* LeaveSubstep(CameraOut) override { return nullptr; }
    bool Rewind() override
    {
        // The undone events are collected only because PreviousStep needs a list. The loop ends
        // when it reports the start, so calling this at the start changes nothing and still
        // returns true.
        BIBrick::EventList undone;
        while (PreviousStep(undone, nullptr))
        {
        }
        return true;
    }
    bool FastForward() override
    {
        BIBrick::EventList done;
        while (NextStep(done, nullptr))
        {
        }
        return true;
    }
    // Jumping is not supported: the position and both lists stay as they were.
    BIEvent* MoveTo(int, BIBrick::EventList&, BIBrick::EventList&) override { return nullptr; }
    RefPointer<BIEvent> TakeNextEvent(bool, bool) override { return nullptr; }
    bool TruncateEvents() override { return true; }
    bool ToggleBrick(BIBrick*, BIGenerator::ActionList&) override { return false; }
    bool IsAtStart() override { return position == 0; }
    bool IsAtEnd() override { return position == GetEventCount(); }
    int GetPosition() override { return position; }
    int GetEventCount() override { return static_cast<int>(events.GetSize()); }
    BIGenerator* GetCurrentGenerator() override { return nullptr; }
    void UpdateCurrentStepNumber() override {}
    void NotifyChanged(bool full) override { notified.push_back(full); }
    // The flag affects only what callers see. The navigation methods use the collision member
    // directly and keep working while it is hidden.
    BIPlacementScene* GetCollisionScene() override { return withCollisionScene ? collision.Get() : nullptr; }

    // Generation, which the guide modes never ask for.
    BIBrickRepository& GetRepository() override { return *repository; }
    bool IsCancelled() const override { return false; }
    const BasicArray<BIBrick*>& GetSubstepPath() const override { return noPath; }
    bool ProduceSubsteps(BIBrickSubstep*) override { return false; }
    void ApplySubstepFilters(BIBrick::BrickSet&) override {}
    BIFilter* GetProgram() override { return nullptr; }
    BIProducer* GetProducer() override { return nullptr; }
    BICameraEventRecorder* GetCameraChangeFinder() override { return nullptr; }
    Scene* GetScene() override { return collision->GetScene(); }
    RefPointer<Object> CreateCollisionScene() override { return nullptr; }
    // Reads the collision scene, so the result follows the events executed so far and not the
    // whole list.
    void CollectPlacedPrimitives(BIBrick::PrimitiveSet& out, bool) override { collision->CopyPrimitives(out); }
    void ClearAnalyzers() override {}
    void AddAnalyzer(BIAnalyzer*) override {}
    bool HasAnalyzer(BIAnalyzer*) const override { return false; }
    void AdvanceProgress() override {}
    void SaveProgress() override {}
    void RestoreProgress() override {}

    BIBrick::EventList events;
    BISubstepEventMap substepEvents;
    // Stays between 0 and GetEventCount() inclusive, which is what makes the casts to u32 safe to
    // index with after the end check.
    int position = 0;
    RefPointer<BGAutomaticScene> collision;
    bool withCollisionScene = true;
    // The argument of every NotifyChanged, in order.
    std::vector<bool> notified;

private:
    static void HandOutCamera(BIEvent* event, CameraOut camera)
    {
        // The kind is checked before the cast, since only step markers have a camera. A marker
        // without one writes null, which clears a camera handed out earlier in the same call.
        if (camera && event->GetKind() == BIEvent::StepKind)
            *camera = RefPointer<StorageScene2::Camera>(static_cast<BIEventStep*>(event)->GetCamera());
    }

    // GetRepository returns a reference, so a real object has to exist even though it is left
    // empty.
    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    BasicArray<BIBrick*> noPath;
};

// The guide mode on that application; counts how often it re-evaluates its commands.
class StepThroughMode : public BGMode
{
public:
    StepThroughMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view,
                    BGApplication* guideApplication)
        : BGMode(owner, ownerWindow, view), application(guideApplication)
    {
    }

    // The application is not owned and must outlive the mode.
    BGApplication* GetApplication() override { return application; }
    // Counts instead of calling the base class, so the commands themselves are not refreshed in
    // these tests.
    void UpdateCommands() override { ++commandUpdates; }

    using BGMode::StartObserving;
    using BGMode::StopObserving;

    BGApplication* application;
    int commandUpdates = 0;
};

// An instruction brick for each of the scene bricks.
inline std::vector<RefPointer<BIBrickPrimitive>> InstructionBricksOf(const std::vector<Brick*>& bricks)
{
    // The result keeps the order of the input, so made[i] belongs to bricks[i]. The elements of
    // all parts go into one instruction brick, and their placements are read now, so the scene
    // bricks must already stand where they belong.
    std::vector<RefPointer<BIBrickPrimitive>> made;
    for (Brick* brick : bricks)
    {
        RefPointer<BIBrickPrimitive> primitive = Make<BIBrickPrimitive>();
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            for (const RefPointer<PrimitiveElement>& element : part->GetElements())
            {
                Matrix3D placed;
                element->GetTransformation(placed);
                primitive->AddElement(element.Get(), placed);
            }
        }
        made.push_back(primitive);
    }
    return made;
}

} // namespace VARO::Testing
