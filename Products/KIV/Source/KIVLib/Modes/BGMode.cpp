/*
 * Plays building instructions in the view for the application that a derived mode returns from
 * GetApplication. A navigation moves the application's cursor, applies the stored camera where
 * asked, and queues the bricks of the events passed as active parts with a start time. Update then
 * runs the queue by the clock: it drops finished parts, recomputes the transforms of the rest and
 * requests a redraw. The preview is automatic play, taking another step whenever the queue is
 * empty. The file also converts cameras between view and storage, and stores the instruction in
 * the model.
 */
#include "KIVLib/Modes/BGMode.h"

#include "Base/Clock.h"
#include "Base/MainUpdater.h"
#include "Base/Updater.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingInstructions/BGApplication.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickMeshSet.h"
#include "KIVLib/BuildingView/SceneManagerBrickMeshSource.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "UI/ControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

// The parts of every element of the scene's primitive bricks, each once, in the order first met.
BasicArray<RefPointer<Part>> CollectPlacedParts(const BIPlacementScene& scene)
{
    BasicArray<RefPointer<Part>> parts;
    for (BIBrickPrimitive* primitive : scene.GetPrimitives())
    {
        for (PrimitiveElement* element : primitive->GetElements())
        {
            // Elements may come without a part; these are left out.
            Part* part = element ? element->GetPart() : nullptr;
            if (!part)
                continue;
            const bool known = std::any_of(parts.begin(), parts.end(),
                                           [part](const RefPointer<Part>& kept) { return kept.Get() == part; });
            if (!known)
                parts.Append(RefPointer<Part>(part));
        }
    }
    return parts;
}

} // namespace

BGMode::BGMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view)
    : BrickMode(owner, ownerWindow, view)
{
}

BGMode::~BGMode() = default;

void BGMode::StartObserving()
{
    UpdateObserver::Connect(MainUpdater::Get().Get());
    if (BrickConnectSceneControl* view = GetSceneControl())
        BrickConnectSceneControlObserver::Connect(view);
}

// Disconnects in the reverse order of StartObserving.
void BGMode::StopObserving()
{
    BrickConnectSceneControlObserver::Disconnect();
    UpdateObserver::Disconnect();
}

void BGMode::FinalRelease()
{
    BrickMode::FinalRelease();
    StopObserving();
}

// Moves one part on and starts its flight. The camera is applied before the event is tested, so a
// move that yields no event can still turn the view; it sends no notification, though.
bool BGMode::NextPart(bool enterSubsteps)
{
    BGApplication* application = GetApplication();
    if (!application)
        return false;
    RefPointer<StorageScene2::Camera> camera;
    BIEvent* event = application->NextPart(enterSubsteps, &camera);
    ApplyCamera(camera.Get());
    if (!event)
        return false;
    AddActivePart(event, true, 0);
    application->NotifyChanged(false);
    return true;
}

bool BGMode::PreviousPart(bool enterSubsteps)
{
    BGApplication* application = GetApplication();
    if (!application)
        return false;
    RefPointer<StorageScene2::Camera> camera;
    BIEvent* event = application->PreviousPart(enterSubsteps, &camera);
    ApplyCamera(camera.Get());
    if (!event)
        return false;
    AddActivePart(event, false, 0);
    application->NotifyChanged(false);
    return true;
}

// Places a whole step, its parts starting one after another. The bricks are appended to bricksOut,
// which is not cleared first. Observers are notified even if there is no further step.
bool BGMode::NextStep(bool, bool animate, BasicArray<BIBrick*>& bricksOut, bool applyCamera)
{
    BGApplication* application = GetApplication();
    if (!application)
        return false;
    BIEvent::EventList events;
    RefPointer<StorageScene2::Camera> camera;
    if (!application->NextStep(events, &camera))
    {
        application->NotifyChanged(true);
        return false;
    }
    if (applyCamera)
        ApplyCamera(camera.Get());
    // Counts just the events that have a brick, so that others leave no pause: with the second of
    // three events lacking one, the delays are 0 and one stagger.
    u64 n = 0;
    for (const RefPointer<BIEvent>& event : events)
    {
        BIBrick* brick = event ? event->GetBrick() : nullptr;
        if (!brick)
            continue;
        brick->SetActive(true);
        bricksOut.Append(brick);
        AddActivePart(event.Get(), true, kStepStaggerMilliseconds * n);
        ++n;
    }
    if (!animate)
        ShowCurrentStateAtOnce();
    application->NotifyChanged(true);
    return true;
}

// Takes a step back with the same stagger. It asks for no camera, so the view stays where the user
// has it.
bool BGMode::PreviousStep(bool, bool animate)
{
    BGApplication* application = GetApplication();
    if (!application)
        return false;
    BIEvent::EventList events;
    if (!application->PreviousStep(events, nullptr))
    {
        application->NotifyChanged(true);
        return false;
    }
    u64 n = 0;
    for (const RefPointer<BIEvent>& event : events)
    {
        if (!event || !event->GetBrick())
            continue;
        AddActivePart(event.Get(), false, kStepStaggerMilliseconds * n);
        ++n;
    }
    if (!animate)
        ShowCurrentStateAtOnce();
    application->NotifyChanged(true);
    return true;
}

// Ends all flights and hands the view the parts of the collision scene as they stand. The
// application must exist, which both callers have tested.
void BGMode::ShowCurrentStateAtOnce()
{
    activeParts.Clear();
    BIPlacementScene* scene = GetApplication()->GetCollisionScene();
    BrickConnectSceneControl* view = GetSceneControl();
    // Without a collision scene there is no current state to show.
    if (!scene || !view)
        return;
    view->SetPlacedMeshesFromParts(CollectPlacedParts(*scene), BasicArray<RefPointer<Part>>());
}

// Sets the flag by which Update plays the steps by itself, then refreshes the commands that may
// depend on it.
bool BGMode::ShowPreview()
{
    previewShown = true;
    UpdateCommands();
    return true;
}

bool BGMode::HidePreview()
{
    previewShown = false;
    UpdateCommands();
    return true;
}

void BGMode::GoToStart()
{
    BGApplication* application = GetApplication();
    if (!application)
        return;
    // Rewinding only the sub-assembly shown would leave out every step of the model around it.
    const bool left = LeaveAllSubsteps(*application);
    // Rewind has to be the left operand: with the order swapped, having left a sub-assembly would
    // skip it. The flag still causes a notification when there was nothing to rewind.
    if (application->Rewind() || left)
        application->NotifyChanged(false);
}

// Returns whether at least one level was left. A path of length 1 is the top level, so a length of
// 3 takes two rounds.
bool BGMode::LeaveAllSubsteps(BGApplication& application)
{
    bool left = false;
    while (application.GetSubstepPath().GetSize() > 1)
    {
        const u32 depth = application.GetSubstepPath().GetSize();
        application.LeaveSubstep(nullptr);
        // If the path did not get shorter, going on would loop forever.
        if (application.GetSubstepPath().GetSize() >= depth)
            break;
        left = true;
    }
    return left;
}

void BGMode::GoToEnd()
{
    BGApplication* application = GetApplication();
    if (application && application->FastForward())
        application->NotifyChanged(false);
}

// Queues an event's brick for its flight; events without a brick are ignored. The delay lets the
// parts of a step start in turn.
void BGMode::AddActivePart(BIEvent* event, bool forward, u64 delay)
{
    if (!event || !event->GetBrick())
        return;
    ActivePart part;
    part.event = RefPointer<BIEvent>(event);
    part.direction = forward ? kPlacing : kRemoving;
    part.startTime = Clock::NowMilliseconds() + delay;
    const u64 start = part.startTime;
    activeParts.Append(part);
    // Gives the new part its transforms at once, so that it has a place before the next Update.
    UpdateActiveParts(start);
}

// Moves each part along its insertion offset. A quarter into the flight, a part being placed is
// still 0.75 of the offset away, and one being removed has gone 0.25 of it.
void BGMode::UpdateActiveParts(u64 time)
{
    BGApplication* application = GetApplication();
    BIPlacementScene* scene = application ? application->GetCollisionScene() : nullptr;
    for (ActivePart& part : activeParts)
    {
        // A delayed part starts later than the given time, and the unsigned difference would wrap;
        // it waits at progress 0 instead.
        float t = part.startTime < time
                      ? static_cast<float>(time - part.startTime) / static_cast<float>(kFlightMilliseconds)
                      : 0.0f;
        // A finished part waiting to leave the queue stands at its place.
        t = std::min(t, 1.0f);
        BIBrick* brick = part.event->GetBrick();
        if (!brick || brick->GetElements().IsEmpty())
            continue;
        const Vector3 offset = brick->ComputeInsertionTransform(scene, true);
        const Vector3 shift = part.direction == kPlacing ? offset * (1.0f - t) : offset * t;
        for (PrimitiveElement* element : brick->GetElements())
        {
            Matrix3D placed;
            element->GetTransformation(placed);
            placed.SetTranslation(placed.GetTranslation() + shift);
            part.transforms[element] = placed;
        }
    }
}

// Removes from the front and stops at the first unfinished part. The queue is in order of adding,
// not of start: a part added during a staggered step can finish first and then waits behind the
// step's last parts.
void BGMode::RemoveFinishedParts(u64 now)
{
    while (!activeParts.IsEmpty())
    {
        const u64 start = activeParts.GetFirst().startTime;
        // The first test keeps the subtraction from wrapping for a part that has not started yet.
        if (start > now || now - start < kFlightMilliseconds)
            break;
        activeParts.RemoveFirst();
    }
}

// Advances automatic play first and the flights second, so a step taken here is already placed by
// the clock in the same call.
void BGMode::Update()
{
    if (previewShown && activeParts.IsEmpty())
    {
        BasicArray<BIBrick*> shown;
        // Passes false for the camera, so automatic play leaves the user's view alone.
        NextStep(true, true, shown, false);
        // The step queued nothing, as at the end of the instruction, so play stops. The flag is
        // read again because the notification sent by NextStep may have led to its being cleared.
        if (previewShown && activeParts.IsEmpty())
            HidePreview();
    }
    const u64 now = Clock::NowMilliseconds();
    if (activeParts.IsEmpty())
        return;
    RemoveFinishedParts(now);
    UpdateActiveParts(now);
    // Also requested when the last part has just left the queue, so that the view is drawn once
    // more without it.
    RequestRedraw();
}

// Skips the request while the control manager is drawing.
void BGMode::RequestRedraw()
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view)
        return;
    ControlManager* controls = view->GetManager();
    if (controls && controls->IsDrawing())
        return;
    view->Invalidate(false);
}

// Rebuilds eye and target from a camera-to-world matrix, the camera looking along its negative z
// axis. With no rotation, the eye at (1, 2, 3) and distance 10, the target is (1, 2, -7). The up
// vector is kept from the current view.
void BGMode::ApplyCamera(const StorageScene2::Camera* camera)
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!camera || !view || !view->GetCamera())
        return;
    const Matrix3D& m = camera->transformation;
    const Vector3 eye = m.GetTranslation();
    const Vector3 target = Vector3(0.0f, 0.0f, -camera->distance) * m;
    const Vector3 up = view->GetCamera()->GetUp();
    view->SetCameraLookAt(eye, target, up);
}

// The counterpart of ApplyCamera: inverts the view matrix to get the camera-to-world form used
// there. If the inversion fails, the argument has already been overwritten, so callers must not
// use it after false.
bool BGMode::CaptureCamera(StorageScene2::Camera& camera)
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view || !view->GetCamera())
        return false;
    const Camera& viewCamera = *view->GetCamera();
    camera.transformation = viewCamera.GetViewMatrix();
    camera.distance = (viewCamera.GetPosition() - viewCamera.GetTarget()).GetLength();
    Matrix3D cameraToWorld;
    if (!cameraToWorld.Invert(camera.transformation))
        return false;
    camera.transformation = cameraToWorld;
    return true;
}

// Writes the application's events, with those of its sub-assemblies, into the model's instruction.
bool BGMode::StoreInstruction()
{
    BrickConnectSceneControl* view = GetSceneControl();
    BI* instruction = view ? BI::From(view->GetBI()) : nullptr;
    if (!instruction)
        return false;
    BGApplication* application = GetApplication();
    if (!application)
        return false;
    const RefPointer<BIStorage> storage = Make<BIStorage>();
    if (!storage->SetFromEvents(application->GetTopLevelEvents(), application->GetSubstepEventMap()))
    {
        // Events that cannot be stored also remove the instruction held before, so the model does
        // not keep one that no longer matches. The earlier returns leave it untouched.
        instruction->Clear();
        return false;
    }
    instruction->SetStorage(storage);
    return true;
}

// Drops playback state without moving the application's cursor. The flag is cleared directly, so
// unlike HidePreview this does not update the commands.
void BGMode::Reset()
{
    geometryCache.Clear();
    activeParts.Clear();
    previewShown = false;
}

} // namespace VARO
