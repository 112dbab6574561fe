/*
 * Carries bricks under the pointer until a click places them. They come from brick records, from
 * parts picked up in the model or from a model file loaded on a thread, and are gathered in
 * contentScene, from which BeginContentCast takes the meshes and starts the cast. Pointer moves
 * only mark the cast as dirty; Update then runs UpdateCast, which chooses the placement that is
 * drawn. PlaceContent inserts the content and CancelContent gives it up, and both remove the undo
 * step recorded on its arrival. While a load runs, its thread owns the content scene, so pointer
 * and heartbeat handlers stand back.
 */
#include "KIVLib/Tools/ClickStickTool.h"
#include "Base/Assertions.h"

#include "Base/Color.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/MainUpdater.h"
#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/PaletteBrickPart.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Core/KIVResources.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Tools/CarriedContent.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Tools/UndoSetContent.h"
#include "ModelIO/ModelLoaderProgressBarThread.h"
#include "Platform/Qt/Application.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Resources/LocalizedString.h"
#include "Resources/SimpleSound.h"
#include "UI/ControlManager.h"

#include <cmath>

namespace VARO {

namespace {

// The turn each rotation key gives (the cast utility's modes), 0 for other keys.
u32 TurnModeOf(KeyCode key)
{
    switch (key)
    {
    case Key::W:
    case Key::UpArrow:
        return 2;
    case Key::S:
    case Key::DownArrow:
        return 1;
    case Key::D:
    case Key::RightArrow:
        return 3;
    case Key::A:
    case Key::LeftArrow:
        return 4;
    default:
        return 0;
    }
}

u32 DesignIDOf(const PrimitiveElementBrick& record)
{
    // A palette brick's own design number wins when it is positive. Otherwise the first part's
    // number stands for the brick, and 0 means there is none.
    if (auto* paletteBrick = dynamic_cast<BrickPalette::Brick*>(record.GetPaletteBrick());
        paletteBrick && paletteBrick->designID > 0)
        return static_cast<u32>(paletteBrick->designID);
    return record.GetNumberOfParts() > 0 ? record.GetPart(0)->designID : 0;
}

// Moves the grab point to the centre of the box's bottom face.
Matrix3D BottomCentreOffset(const BoundingBox& box)
{
    // For a box from (0, 1, 0) to (4, 3, 2) the centre is (2, 2, 1) and the offset (-2, -1, -1),
    // which brings the middle of the bottom, (2, 1, 1), to the origin.
    const Vector3 centre = box.GetCenter();
    Matrix3D offset;
    offset.SetTranslation(Vector3(-centre.x, -box.min.y, -centre.z));
    return offset;
}

} // namespace

ClickStickTool::ClickStickTool(BrickConnectSceneManager* manager, bool flag)
    : BrickConnectSceneControlTool(flag), sceneManager(manager),
      brickConnect(manager ? manager->GetBrickConnect() : nullptr), meshSource(manager),
      contentMeshes(&meshSource)
{
}

ClickStickTool::~ClickStickTool() = default;

void ClickStickTool::FinalRelease()
{
    // The loading thread writes into the content scene, so it has to end before the tool is taken
    // down.
    StopRunningLoad();
    PreferencesObserver::Disconnect();
    UpdateObserver::Disconnect();
    BrickConnectSceneControlTool::FinalRelease();
}

bool ClickStickTool::Initialize(Render* newRender)
{
    render = newRender;
    SetRedrawRequest(true);
    if (!brickConnect)
        return false;
    contentScene = brickConnect->CreateSceneWithPhysics(nullptr);
    if (!contentScene)
        return false;
    wireCubeMesh = CarriedContent::CreateTargetBoxMesh(render.Get(), sceneManager);
    dropSound = KIVResources::Get()->LoadSound(String("IA_drop.mp3"));
    if (RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
    return true;
}

void ClickStickTool::SetWholePitchSnap(bool on)
{
    // The flag is also kept here because PlaceContent reads it back, to reset the grab offset and
    // to give repeated content the same snapping.
    wholePitchSnap = on;
    SetNoHalfStudOffset(on);
}

BrickConnectSceneControl* ClickStickTool::GetView() const
{
    return BrickConnectSceneControlTool::GetSubject();
}

BrickConnectSceneControlTool* ClickStickTool::GetRestoreTool()
{
    return returnTool.Get();
}

void ClickStickTool::SetReturnTool(BrickConnectSceneControlTool* tool)
{
    // Naming this tool as its own successor counts as naming none, so PlaceContent then hands over
    // to null.
    returnTool = tool == this ? nullptr : tool;
}

// Content arriving.

void ClickStickTool::BeginContentCast(PrimitiveElement* grabElement, bool grabbedElementOnly)
{
    // Cleared ahead of the checks, so that a tool without a view does not keep meshes of earlier
    // content.
    contentMeshes.Clear();
    BrickConnectSceneControl* view = GetView();
    if (!view || !contentScene)
        return;
    BasicArray<RefPointer<Part>> parts;
    contentScene->GetParts(parts);
    for (const RefPointer<Part>& part : parts)
        contentMeshes.AddPart(*part, BrickConnectSceneManager::kBuildingViewKind);
    Begin(view->GetScene(), contentScene.Get(), grabElement, grabbedElementOnly);
    // Until the next UpdateCast the content is drawn at the placement the new cast starts with.
    shownPlacement = GetPlacement();
    InvalidateView();
}

void ClickStickTool::SetContent(const BrickRecords& bricks, bool repeat, BrickConnectSceneControlTool* tool,
                                bool wholePitch, bool keepOrientation)
{
    BrickConnectSceneControl* view = GetView();
    if (!view || !contentScene)
        return;
    // The records may be the view's own list, which cancelling clears.
    const BrickRecords records = bricks;
    CancelContent(view);
    // Has to follow CancelContent, which clears or resets the view's list of content bricks.
    view->SetContentBricks(records);
    SetWholePitchSnap(wholePitch);
    repeatable = repeat;
    SetReturnTool(tool);
    BuildContent(records, keepOrientation);
    // None of the records could be built. The tool gives way before an undo step is recorded,
    // since RecordPendingUndo insists on content.
    if (contentScene->IsEmpty())
    {
        HandOverTo(nullptr);
        return;
    }
    RecordPendingUndo(view);
    SetTemporaryCursor(kCarryCursor);
}

bool ClickStickTool::AddRecordBrick(const PrimitiveElementBrick& record,
                                    BasicArray<RefPointer<Brick>>& bricks, PendingBehaviors& behaviors)
{
    // Marks where this record's behaviours start, so that a failure further down can cut off just
    // those. With 5 entries queued before and 3 added since, resizing to 5 leaves the earlier
    // bricks' entries alone.
    const size_t firstBehavior = behaviors.size();
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    const RefPointer<Brick> brick(brickConnect->CreateBrick(DesignIDOf(record)));
    if (!database || !brick)
        return false;
    auto* paletteBrick = dynamic_cast<PaletteBrick*>(record.GetPaletteBrick());
    if (auto* kivBrick = dynamic_cast<KIVBrick*>(brick.Get()); kivBrick && paletteBrick)
        kivBrick->SetPaletteBrick(paletteBrick);
    for (u32 index = 0; index < record.GetNumberOfParts(); ++index)
    {
        Primitive* primitive = database->GetPrimitive(record.GetPart(index)->designID);
        if (!primitive)
        {
            behaviors.resize(firstBehavior);
            return false;
        }
        const BasicArray<Matrix3D>& bones = record.GetPartTransformations(index);
        // A record without a transformation for every bone names a shape we cannot build.
        if (bones.GetSize() < primitive->GetBoneCount())
        {
            behaviors.resize(firstBehavior);
            return false;
        }
        const RefPointer<Part> part(brickConnect->CreatePart(primitive));
        part->SetBrick(brick.Get());
        for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
        {
            const RefPointer<PrimitiveElement> element(
                brickConnect->CreatePrimitiveElement(primitive, bone, bones[bone]));
            part->SetElement(bone, element.Get());
            // The queue points at the list inside the record rather than copying it, so the
            // records must live until BuildContent has loaded the behaviours.
            behaviors.push_back({element.Get(), &record.GetBoneBehaviors(index, bone)});
        }
        part->SetMaterials(record.GetPartMaterials(index));
        part->SetDecorations(record.GetPartDecorations(index));
        part->EndDecorationUpdate();
        behaviors.push_back({part.Get(), &record.GetPartBehaviors(index)});
    }
    // The order is the bones of a part, then the part, and the brick after all its parts. A brick
    // of two parts with one bone each queues 2 + 2 + 1 = 5 entries.
    behaviors.push_back({brick.Get(), &record.GetBehaviors()});
    bricks.Append(brick);
    return true;
}

void ClickStickTool::BuildContent(const BrickRecords& records, bool keepOrientation)
{
    // Bricks built from records were not taken out of the model, so a cancel must drop them
    // instead of putting them back.
    pickupSource = nullptr;
    contentScene->Clear();
    BasicArray<RefPointer<Brick>> bricks;
    PendingBehaviors behaviors;
    for (const RefPointer<PrimitiveElementBrick>& record : records)
    {
        // A record that is null or cannot be built is left out, and the others still become
        // content.
        if (record)
            AddRecordBrick(*record, bricks, behaviors);
    }
    BasicArray<RefPointer<Brick>> notInserted;
    contentScene->BatchInsert(bricks, notInserted, nullptr, false, nullptr);
    // Behaviours join their elements once these stand in the scene.
    for (const auto& [element, list] : behaviors)
        element->LoadBehaviors(*list);
    // Comes after the insertion because the meshes are collected from the parts that stand in the
    // scene.
    BeginContentCast(nullptr, false);

    // Stays 0 for several records or a null one, so the turn is kept only for a single known
    // design.
    const u32 singleDesign = records.GetSize() == 1 && records[0] ? DesignIDOf(*records[0]) : 0;
    // The user's turn of that brick survives.
    if (keepOrientation && singleDesign != 0 && singleDesign == lastSingleDesignID)
        return;
    SetGrabTransformation(Matrix3D());
    GrabAtBottomCentre();
    // Say design 7 arrives with keepOrientation: 7 is stored, and the next 7 keeps its turn while
    // an 8 starts unturned. Content that arrives without keepOrientation stores 0, so whatever
    // follows it starts unturned too.
    lastSingleDesignID = keepOrientation ? singleDesign : 0;
}

void ClickStickTool::GrabAtBottomCentre()
{
    BoundingBox box;
    contentScene->GetBoundingBox(box, true);
    SetGrabOffset(BottomCentreOffset(box));
    // The grab point now lies on the bottom face itself, so nothing of the content is below it.
    SetLowestPointOffset(0.0f);
}

void ClickStickTool::PickUp(const BasicArray<RefPointer<Part>>& parts, PrimitiveElement* grabElement,
                            const Vector3& grabPoint, bool grabbedElementOnly, bool copy,
                            BrickConnectSceneControlTool* tool)
{
    BrickConnectSceneControl* view = GetView();
    if (!view || !contentScene)
        return;
    // The parts may be the view's selection, which detaching clears.
    const BasicArray<RefPointer<Part>> picked = parts;
    CancelContent(view);
    repeatable = false;
    SetReturnTool(tool);
    SetGrabTransformation(Matrix3D());
    lastSingleDesignID = 0;
    // A move takes the parts out of the model and remembers the view, so that CancelContent can
    // put them back. A copy leaves the model as it is and has no source, so cancelling it just
    // drops the copies.
    if (!copy)
    {
        SetWholePitchSnap(true);
        pickupSource = view;
        view->DetachParts(picked, contentScene.Get());
    }
    else
    {
        SetWholePitchSnap(false);
        pickupSource = nullptr;
        contentScene->Clear();
        Scene::CopyMaps maps;
        view->CopyParts(picked, contentScene.Get(), maps, false, 28);
        // The pressed element belongs to the model, while the cast works on the content scene. Its
        // copy takes its place, or null if it was not among the copied parts.
        PrimitiveElement* const* copied = maps.elements.Lookup(grabElement);
        grabElement = copied ? *copied : nullptr;
    }
    Matrix3D offset;
    // The content keeps its model coordinates, so the negated point brings the clicked spot to the
    // origin: (3, 1, 2) gives an offset of (-3, -1, -2).
    offset.SetTranslation(grabPoint * -1.0f);
    SetGrabOffset(offset);
    BeginContentCast(grabElement, grabbedElementOnly);
    UpdateDragBounds();
    if (contentScene->IsEmpty())
    {
        // Handing over detaches this tool, which cancels its content. Without a source, that
        // cancel does not try to put an empty scene back into the model.
        pickupSource = nullptr;
        HandOverTo(nullptr);
        return;
    }
    RecordPendingUndo(view);
    SetTemporaryCursor(kCarryCursor);
}

void ClickStickTool::RecordPendingUndo(BrickConnectSceneControl* view)
{
    VARO_ASSERT(!pendingUndo, "carried content has one undo step, not two");
    VARO_ASSERT(contentScene && !contentScene->IsEmpty(), "an undo step is recorded for no content");
    // This step stands for the content being carried. It is kept in pendingUndo so that placing or
    // cancelling can take exactly this action out of the undo manager again.
    pendingUndo = Make<UndoSetContent>(sceneManager);
    if (UndoManager* undo = view->GetUndoManager())
        undo->Add(pendingUndo.Get());
}

void ClickStickTool::DropPendingUndo(BrickConnectSceneControl* view)
{
    if (!pendingUndo)
        return;
    if (UndoManager* undo = view ? view->GetUndoManager() : nullptr)
        undo->RemoveAction(pendingUndo.Get());
    // Forgotten even when there is no view or undo manager, because the next RecordPendingUndo
    // asserts that no step is pending.
    pendingUndo = nullptr;
}

// Giving content up.

void ClickStickTool::StopRunningLoad()
{
    if (!IsLoadingContent())
        return;
    AbortLoad();
    modelLoad.End(GetLoadThread());
    // The thread was given this list to fill, so it is emptied only after the load has ended.
    loadedParts.Clear();
}

void ClickStickTool::CancelContent(BrickConnectSceneControl* view)
{
    // The loading thread fills the content scene: it ends before the scene is emptied.
    StopRunningLoad();
    if (pickupSource)
    {
        // Moved bricks go back where they were taken from, connected where they fit; they
        // never leave the model for good.
        const Scene::ConnectionResult back = CarriedContent::PlacementWhereTaken(GetTargetScene());
        // Ends the cast only after its target scene has been used to find the connections above.
        End(true);
        BrickConnectSceneControl* source = pickupSource;
        // Cleared before the insertion, so that no later cancel puts the same bricks back a second
        // time.
        pickupSource = nullptr;
        source->InsertSceneContent(contentScene.Get(), back, true);
        SetGrabOffset(Matrix3D());
        if (view)
            view->ClearContentBricks();
    }
    else
    {
        End(true);
        if (view)
            view->ResetContentBricks();
    }
    ClearContent();
    DropPendingUndo(view);
}

void ClickStickTool::ClearContent()
{
    // There is no content scene when Initialize has not run or could not create one.
    if (contentScene)
        contentScene->Clear();
    contentMeshes.Clear();
    targetParts.Clear();
}

void ClickStickTool::HandOverTo(BrickConnectSceneControlTool* tool)
{
    // Only the current tool hands over: a load may finish after another tool took over.
    if (!sceneManager || sceneManager->GetCurrentTool() != this)
        return;
    // Handing over detaches this tool, which may drop the last other reference to it.
    const RefPointer<ClickStickTool> self(this);
    // Detaching sets returnTool to null, so the next tool needs a reference of its own to last
    // until it is current.
    const RefPointer<BrickConnectSceneControlTool> next(tool);
    sceneManager->SetCurrentTool(next.Get());
}

// Placement.

void ClickStickTool::OnMousePressed(Control*, const Vector2& point, int)
{
    if (IsLoadingContent() || IsRecording() || IsReplaying())
        return;
    // A press is only remembered. Placing waits for the release, which can tell a click from a
    // drag of the camera or a slip of the hand.
    pressed = true;
    pressPosition = point;
}

void ClickStickTool::OnMouseReleased(Control*, const Vector2& point, int button)
{
    if (IsLoadingContent() || IsRecording() || IsReplaying())
        return;
    // The squared distance is compared, which needs no root: a move by (3, 4) counts as 25. The
    // release places content only if it follows a press, stays below the limit, comes from button
    // 0 and the cast found a connection.
    const Vector2 moved = point - pressPosition;
    const bool click = pressed && button == 0 &&
                       moved.x * moved.x + moved.y * moved.y < kClickDistanceSquared && IsConnected();
    pressed = false;
    if (click)
        if (BrickConnectSceneControl* view = GetView())
            PlaceContent(view);
}

void ClickStickTool::PlaceContent(BrickConnectSceneControl* view)
{
    VARO_ASSERT(!IsLoadingContent(), "content is placed while the loading thread fills it");
    const RefPointer<ClickStickTool> self(this);
    // A copy of the result, since the cast is ended and its result cleared before this method is
    // done.
    const Scene::ConnectionResult found = GetResult();
    End(false);
    DropPendingUndo(view);
    if (dropSound)
        dropSound->Play();
    view->InsertSceneContent(contentScene.Get(), found, pickupSource != nullptr);
    contentMeshes.Clear();
    targetParts.Clear();
    if (wholePitchSnap)
        SetGrabOffset(Matrix3D());
    ClearResult();
    // The view's list is cleared on the next line, but repeating needs the records, so they are
    // copied first.
    const BrickRecords placed = view->GetContentBricks();
    view->ClearContentBricks();
    // The bricks belong to the model now. If the source were still set, the cancel that comes with
    // detaching would treat them as carried and put them back.
    pickupSource = nullptr;
    const RefPointer<BrickConnectSceneControlTool> next = returnTool;
    // Picked-up parts and loaded models set repeatable to false, so they are placed once. Repeated
    // content passes keepOrientation, which lets a single brick keep the turn the user gave it.
    if (repeatable && !placed.IsEmpty() && ReadBoolPreference("REPEATPASTE"))
    {
        SetContent(placed, true, next.Get(), wholePitchSnap, true);
        return;
    }
    HandOverTo(next.Get());
}

// Model files as content.

void ClickStickTool::OnLoadStarted(StorageScene2* model)
{
    BrickConnectSceneControl* view = GetView();
    // A second load would share the content scene with the running one's thread.
    if (!model || !contentScene || IsLoadingContent() || IsLoading())
        return;
    CancelContent(view);
    repeatable = false;
    returnTool = nullptr;
    // Begin comes before the thread starts, so that OnLoadFinished can end the load properly even
    // if the thread never ran.
    modelLoad.Begin(contentScene.Get());
    loadedParts.Clear();
    SetGrabTransformation(Matrix3D());
    SetGrabOffset(Matrix3D());
    // Nobody polls a thread that never ran: finish as a failed load at once.
    if (!StartLoadThread(model))
        OnLoadFinished();
}

bool ClickStickTool::StartLoadThread(StorageScene2* model)
{
    return CreateLoadThread().StartLoad(contentScene.Get(), model, nullptr, &loadedParts);
}

void ClickStickTool::OnLoadFinished()
{
    // Nothing is left to finish when no load is open, for example after StopRunningLoad has ended
    // it.
    if (!modelLoad.End(GetLoadThread()))
        return;
    loadedParts.Clear();
    if (IsLoadAborted() || contentScene->IsEmpty() || !HasLoadedModel())
    {
        // A failed load gives up what it built; the model stays as it was.
        const bool failed = !IsLoadAborted() && !HasLoadedModel();
        // The message box comes last, once the content is gone and the tool has handed over. An
        // aborted load or a model without bricks is given up without a message.
        CancelContent(GetView());
        HandOverTo(nullptr);
        if (failed)
            ReportFailedLoad();
        return;
    }
    BrickConnectSceneControl* view = GetView();
    if (sceneManager)
    {
        // The designs, materials and decorations the thread listed go to the manager as one
        // request, ahead of BeginContentCast, which collects the meshes.
        const LazyLoadData& listed = GetLoadThread()->GetLazyLoadData();
        BrickConnectSceneManager::LazyLoadData request;
        for (u32 design : listed.designs)
            request.AddDesignID(design);
        request.AddMaterialIDs(listed.materials);
        request.AddDecorationIDs(listed.decorations);
        sceneManager->LoadLazyLoadData(request);
    }
    GrabAtBottomCentre();
    BeginContentCast(nullptr, false);
    if (view)
    {
        // Pointer moves were ignored during the load, so pointerPosition may be old. The manager
        // is asked for the current place, and the old one serves only when there is no manager.
        UpdateCast(view->GetManager() ? view->GetManager()->GetLocalMousePosition(view) : pointerPosition);
        RecordPendingUndo(view);
    }
    SetTemporaryCursor(kCarryCursor);
    SetWholePitchSnap(true);
}

void ClickStickTool::ReportFailedLoad()
{
    Application* application = Application::Get();
    if (!application)
        return;
    const String title = LocalizedString(String("UNABLETOLOADFILE")).GetText();
    const String message = LocalizedString(String("MISC_LOADFILEERROR")).GetText();
    const String ok = LocalizedString(String("OK")).GetText();
    const String none;
    application->MessageBox(1, message, &title, &ok, &none, &none);
}

// Attach and detach.

void ClickStickTool::OnConnect(BrickConnectSceneControl* view)
{
    // The base comes first because BeginContentCast below needs GetView to return this view.
    BrickConnectSceneControlTool::OnConnect(view);
    UpdateObserver::Connect(MainUpdater::Get().Get());
    castDirty = false;
    view->ClearSelection();
    BeginContentCast(nullptr, false);
    StartDeveloperRun(view);
}

void ClickStickTool::OnDisconnect(BrickConnectSceneControl* view)
{
    // Cancelling and detaching may drop other references to the tool, and its members are used
    // until the end.
    const RefPointer<ClickStickTool> self(this);
    EndDeveloperRun();
    SetTestInPlace(false);
    // Runs while the view is still attached, so that picked-up bricks can go back into it and its
    // undo step can be removed.
    CancelContent(view);
    view->UpdateGridWithContent(nullptr);
    InvalidateView();
    UpdateObserver::Disconnect();
    ClearContent();
    returnTool = nullptr;
    pressed = false;
    BrickConnectSceneControlTool::OnDisconnect(view);
}

// Pointer, heartbeat and cast.

void ClickStickTool::OnMouseMoved(Control*, const Vector2& point)
{
    if (IsLoadingContent())
        return;
    pointerPosition = point;
    // Several moves between two heartbeats cost a single cast, made at the last position.
    castDirty = true;
}

void ClickStickTool::OnMouseEnter(Control* control, const Vector2& point)
{
    OnMouseMoved(control, point);
}

void ClickStickTool::RecastAtPointer()
{
    BrickConnectSceneControl* view = GetView();
    // The scene or the content changed without a mouse move, so the pointer's place is asked for
    // again rather than taken from the last event.
    if (view && view->GetManager())
        pointerPosition = view->GetManager()->GetLocalMousePosition(view);
    castDirty = true;
}

void ClickStickTool::OnElementsMoved()
{
    RecastAtPointer();
}

void ClickStickTool::OnElementsChanged()
{
    RecastAtPointer();
}

void ClickStickTool::Update()
{
    if (IsLoadingContent())
        return;
    // A replay casts on each heartbeat, whether or not the pointer moved.
    if (castDirty || IsReplaying())
    {
        // Reset before the cast, so that a recast asked for while it runs is kept for the next
        // heartbeat.
        castDirty = false;
        UpdateCast(pointerPosition);
    }
}

void ClickStickTool::UpdateCast(const Vector2& point)
{
    BrickConnectSceneControl* view = GetView();
    // Nothing to cast without content: Begin refused it.
    if (!view || !GetDraggedScene())
        return;
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    view->GetPickRay(point, origin, direction, length);
    // The cast takes the level with the opposite sign: a grid level of 2 becomes an offset of -2.
    SetGridLevelOffset(-view->GetGridLevel());
    // Content that fits nowhere near the pointer hangs under it: a failed cast leaves its
    // placement at the model's origin, and a cast into the sky puts it far along the ray,
    // where it would be drawn away from the pointer or too small to see.
    const bool cast = Cast(origin, direction, length);
    if (cast && (IsConnected() || IsWithinReach(origin)))
        shownPlacement = GetPlacement();
    else
        shownPlacement = HangingPlacement(origin, direction);
    ClickStickCastUtility::GetTargetParts(targetParts);
    // Follows the choice above because the footprint is drawn for shownPlacement, which may be the
    // hanging one.
    UpdateGridToContent(view);
    InvalidateView();
}

float ClickStickTool::GetHangingDepth() const
{
    BrickConnectSceneControl* view = GetView();
    if (!view || !view->GetCamera())
        return GetGrabDistance();
    // Hanging content sits as far away as the point the camera looks at, so it appears at a usable
    // size at any zoom. A camera at (0, 3, 4) aimed at the origin gives a depth of 5.
    return (view->GetCameraTarget() - view->GetCameraPosition()).GetLength();
}

bool ClickStickTool::IsWithinReach(const Vector3& eye) const
{
    BoundingBox box;
    contentScene->GetBoundingBox(box, true);
    const BoundingBox placed = box * GetPlacement();
    const Vector3 centre = (placed.min + placed.max) * 0.5f;
    const float size = (placed.max - placed.min).GetLength();
    // The box diagonal is added so that large content is not turned away just because its centre
    // lies far off. With a depth of 10 and a diagonal of 2, the centre may be up to 10 times
    // kHangingReach plus 2 from the eye.
    return (centre - eye).GetLength() <= kHangingReach * GetHangingDepth() + size;
}

Matrix3D ClickStickTool::HangingPlacement(const Vector3& origin, const Vector3& direction) const
{
    const float depth = GetHangingDepth();
    Vector3 way = direction;
    way.Normalize();
    // The grab point is the content's bottom centre; the content hangs its height below.
    BoundingBox box;
    contentScene->GetBoundingBox(box, true);
    // From an eye at (0, 5, 0) looking along (0, 0, -1), with a depth of 10 and content 2 high,
    // the point on the ray is (0, 5, -10) and the bottom goes to (0, 3, -10).
    const Vector3 bottom = origin + way * depth - Vector3(0.0f, box.max.y - box.min.y, 0.0f);
    Matrix3D hanging;
    hanging.SetTranslation(bottom);
    // Read from right to left: the grab point moves to the origin, the content is turned there,
    // and only then is it carried out to the hanging position. Another order would swing it around
    // the wrong point.
    return hanging * GetGrabTransformation() * GetOrientation() * GetGrabOffset();
}

void ClickStickTool::UpdateGridToContent(BrickConnectSceneControl* view)
{
    CarriedContent::ShowFootprint(view, contentScene.Get(), shownPlacement);
}

// Keys.

void ClickStickTool::OnKeyPressed(Control*, KeyCode key, u32 modifiers, bool)
{
    // The plain keys alone are handled here; with a modifier held they do nothing in this tool.
    if (modifiers != 0)
        return;
    if (key == Key::I)
    {
        if (!ReadBoolPreference("DeveloperMode"))
            return;
        // Stays on until the key is released, and the turn keys are ignored meanwhile.
        SetTestInPlace(true);
        Reset();
        InvalidateView();
        RecastAtPointer();
        return;
    }
    if (IsTestInPlace())
        return;
    if (const u32 mode = TurnModeOf(key))
        TurnContent(mode);
}

void ClickStickTool::TurnContent(u32 mode)
{
    BrickConnectSceneControl* view = GetView();
    Camera* camera = view ? view->GetCamera() : nullptr;
    if (!camera)
        return;
    // Points from the target back to the camera. Together with the screen's up direction it ties
    // the turn to the current view rather than to the model's axes.
    Vector3 viewDirection = camera->GetPosition() - camera->GetTarget();
    viewDirection.Normalize();
    Vector3 screenUp = camera->GetScreenUp();
    screenUp.Normalize();
    SetOrientationFromAxes(mode, viewDirection, screenUp);
    InvalidateView();
    // Turned content may fit somewhere else, so the cast has to run again even though the pointer
    // stood still.
    RecastAtPointer();
}

void ClickStickTool::OnKeyReleased(Control*, KeyCode key, u32 modifiers)
{
    if (key != Key::I || modifiers != 0 || !ReadBoolPreference("DeveloperMode"))
        return;
    SetTestInPlace(false);
    InvalidateView();
    RecastAtPointer();
}

bool ClickStickTool::ReadBoolPreference(const char* key)
{
    RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    bool value = false;
    // A preference that is missing or cannot be read as a boolean counts as off.
    if (!preferences || !preferences->GetPreference(String(key), text) || !FromString(value, text))
        return false;
    return value;
}

void ClickStickTool::OnPreferenceChanged(const String& key)
{
    // Loads the sound anew when the setting changes. PlaceContent checks the pointer, so a null
    // sound just means a silent drop.
    if (key.EqualsNoCase(String("PLAYSOUND")))
        dropSound = KIVResources::Get()->LoadSound(String("IA_drop.mp3"));
}

// Drawing.

void ClickStickTool::OnRender(const Matrix3D& world, Render*, RenderQueue* queue, RenderQueue* brickQueue)
{
    if (contentMeshes.IsEmpty() || !brickQueue)
        return;
    const Matrix3D M = world * shownPlacement;
    Matrix3D eye;
    // Without a camera the eye stays at the origin, and distances are measured from there.
    if (BrickConnectSceneControl* view = GetView(); view && view->GetCamera())
        eye.SetTranslation(view->GetCamera()->GetPosition());
    if (!IsConnected())
    {
        for (const BrickMeshSet::Entry& entry : contentMeshes.GetEntries())
        {
            const Matrix3D placed = M * entry.transformation;
            const Vector3 distance = placed.GetTranslation() - eye.GetTranslation();
            // Content without a connection is drawn see-through. The squared distance from the eye
            // goes along as its depth: an offset of (1, 2, 2) gives 9.
            for (const RefPointer<Mesh>& mesh : entry.meshes)
                brickQueue->AddTransparent(mesh.Get(), placed, Dot(distance, distance), 0, kNoResultAlpha);
        }
        return;
    }
    contentMeshes.RenderAt(*brickQueue, eye, M);
    // The boxes around the target parts are queued only when the content is connected, since the
    // branch above has returned otherwise.
    CarriedContent::QueueTargetBoxes(queue, wireCubeMesh.Get(), targetParts);
}

void ClickStickTool::OnRenderOverlay(Render* target)
{
    if (contentMeshes.IsEmpty() || IsConnected() || !target)
        return;
    target->EnableBlending(true);
    target->SetBlendFunction(Render::kSourceAlpha, Render::kOneMinusSourceAlpha);
    // With the depth test off, unconnected content shows faintly even through bricks that stand in
    // front of it. Depth writes are off as well, so this pass does not hide anything drawn later.
    target->EnableDepthTest(false);
    target->SetDepthWrite(false);
    target->SetMaterial(nullptr);
    for (const BrickMeshSet::Entry& entry : contentMeshes.GetEntries())
    {
        target->SetWorldMatrix(shownPlacement * entry.transformation);
        target->SetAlpha(kSeeThroughAlpha);
        for (const RefPointer<Mesh>& mesh : entry.meshes)
        {
            mesh->BeginDraw(target);
            mesh->Draw(target, 0.0f, true);
            target->DrawVertexBuffer();
            mesh->EndDraw(target);
        }
    }
    // Puts the alpha, depth and blending settings back, because the render object is shared and
    // later drawing would inherit them.
    target->SetAlpha(1.0f);
    target->SetDepthWrite(true);
    target->EnableDepthTest(true);
    target->EnableBlending(false);
}

bool ClickStickTool::CarriesNewContent() const
{
    // Picked-up parts are already part of the model and are only being moved, so they do not count
    // as new.
    if (pickupSource)
        return false;
    // A running load counts as new content even before its first brick. It is also tested first,
    // so the scene is not read while the thread fills it.
    return IsLoadingContent() || (contentScene && !contentScene->GetBricks().IsEmpty());
}

} // namespace VARO
