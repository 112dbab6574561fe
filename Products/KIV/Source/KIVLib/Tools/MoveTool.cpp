/*
 * Takes bricks out of a view into a content scene of the tool's own, slides them with a gizmo and
 * returns them to the same view. A press picks an element, a drag past the threshold calls PickUp,
 * and later drags move dragFrame, from which each cast derives the placement that is drawn. A
 * non-null pickupSource marks that bricks are held, from PickUp until FinishMove. The content
 * scene is made once by Initialize and reused, so Initialize must succeed before PickUp can take
 * anything.
 */
#include "KIVLib/Tools/MoveTool.h"

#include "Base/Color.h"
#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Plane.h"
#include "Base/Key.h"
#include "Base/Preferences.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Core/KIVResources.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Tools/CarriedContent.h"
#include "KIVLib/Tools/GizmoHandles.h"
#include "KIVLib/Tools/PickTool.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Resources/SimpleSound.h"
#include "UI/ControlManager.h"

#include <limits>

namespace VARO {

namespace {

using namespace GizmoHandles;

Matrix3D TranslationBy(const Vector3& offset)
{
    Matrix3D matrix;
    matrix.SetTranslation(offset);
    return matrix;
}

} // namespace

// The undo step of a move in progress.

MoveTool::UndoSetContent::UndoSetContent(BrickConnectSceneManager* manager, MoveTool* moveTool)
    : sceneManager(manager), tool(moveTool)
{
}

void MoveTool::UndoSetContent::Execute()
{
    // Without a result the move puts the bricks back where they were taken from.
    if (tool)
    {
        // The result goes first, because FinishMove would otherwise commit the bricks where the
        // last cast joined them.
        tool->ClearResult();
        tool->FinishMove();
    }
    if (sceneManager)
        sceneManager->SetCurrentTool(nullptr);
}

// Set-up.

MoveTool::MoveTool(BrickConnectSceneManager* manager)
    : sceneManager(manager), brickConnect(manager ? manager->GetBrickConnect() : nullptr),
      meshSource(manager), contentMeshes(&meshSource)
{
}

MoveTool::~MoveTool() = default;

void MoveTool::FinalRelease()
{
    PreferencesObserver::Disconnect();
    BrickConnectSceneControlTool::FinalRelease();
}

bool MoveTool::Initialize(Render* newRender, BrickConnectSceneManager* manager)
{
    render = newRender;
    SetTestInPlace(false);
    SetRedrawRequest(true);
    if (!brickConnect)
        return false;
    contentScene = brickConnect->CreateSceneWithPhysics(nullptr);
    if (!contentScene)
        return false;
    wireCubeMesh = CarriedContent::CreateTargetBoxMesh(render.Get(), manager);
    if (render)
    {
        SingleMesh* sharedAxes = manager ? manager->GetAxesMesh() : nullptr;
        axesMesh = CreateAxesMesh(render.Get(), Color(1.0f, 0.0f, 0.0f, GizmoAlpha),
                                  Color(0.0f, 1.0f, 0.0f, GizmoAlpha), Color(0.0f, 0.0f, 1.0f, GizmoAlpha),
                                  sharedAxes ? sharedAxes->GetMaterial() : nullptr, false);
    }
    dropSound = KIVResources::Get()->LoadSound(String("IA_drop.mp3"));
    if (RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
    return true;
}

void MoveTool::OnPreferenceChanged(const String& key)
{
    if (key.EqualsNoCase(String("PLAYSOUND")))
        dropSound = KIVResources::Get()->LoadSound(String("IA_drop.mp3"));
}

bool MoveTool::IsSpaceHeld() const
{
    BrickConnectSceneControl* view = GetView();
    return view && view->GetManager() && view->GetManager()->IsKeyPressed(Key::Space);
}

// Attach and detach.

void MoveTool::OnConnect(BrickConnectSceneControl* view)
{
    BrickConnectSceneControlTool::OnConnect(view);
    // Detaching leaves moveState and axis as they were. Without this reset the first press after
    // attaching again would look for a gizmo handle instead of picking a brick.
    moveState = Idle;
    axis = NoAxis;
    grabbedElement = nullptr;
}

void MoveTool::OnDisconnect(BrickConnectSceneControl* view)
{
    const RefPointer<MoveTool> self(this);
    // DropPendingUndo reaches the undo history through the attached view, so the move is finished
    // before the base class lets go of that view.
    FinishMove();
    if (view)
        view->UpdateGridWithContent(nullptr);
    InvalidateView();
    contentMeshes.Clear();
    grabbedElement = nullptr;
    BrickConnectSceneControlTool::OnDisconnect(view);
}

void MoveTool::OnElementsChanged()
{
    // The element of the last press may be gone.
    if (moveState == Idle)
        grabbedElement = nullptr;
}

// Taking bricks out and putting them back.

void MoveTool::BeginContentCast(PrimitiveElement* grabElement, bool grabbedElementOnly)
{
    // The meshes are made from the content scene, so the parts must already have been detached
    // into it.
    contentMeshes.Clear();
    BasicArray<RefPointer<Part>> parts;
    contentScene->GetParts(parts);
    for (const RefPointer<Part>& part : parts)
        contentMeshes.AddPart(*part, BrickConnectSceneManager::kBuildingViewKind);
    Begin(GetView()->GetScene(), contentScene.Get(), grabElement, grabbedElementOnly);
}

void MoveTool::PickUp(const BasicArray<RefPointer<Part>>& parts, PrimitiveElement* grabElement,
                      const Vector3& point, bool grabbedElementOnly)
{
    BrickConnectSceneControl* view = GetView();
    if (!view || !contentScene)
        return;
    // The parts may be the view's selection, which taking them out clears.
    const BasicArray<RefPointer<Part>> picked = parts;
    // The content scene serves one move at a time; bricks still held from an earlier move would
    // otherwise mix with the new ones.
    FinishMove();
    shownPlacement.SetIdentity();
    SetGrabTransformation(Matrix3D());
    pickupSource = view;
    view->DetachParts(picked, contentScene.Get());
    // When nothing came across, the move is given up. StartMove then finds pickupSource null and
    // stays idle.
    if (contentScene->IsEmpty())
    {
        pickupSource = nullptr;
        if (sceneManager)
            sceneManager->SetCurrentTool(nullptr);
        return;
    }
    // Shifts the grabbed point to the origin, so that a cast can place it by the drag frame's
    // position alone. A grab at (5, 0, 2) gives an offset of (-5, 0, -2); with the frame at (9, 0,
    // 2) the bricks are then cast 4 along X from where they were.
    SetGrabOffset(TranslationBy(point * -1.0f));
    BeginContentCast(grabElement, grabbedElementOnly);
    UpdateDragBounds();
    pendingUndo = Make<UndoSetContent>(sceneManager, this);
    if (UndoManager* history = view->GetUndoManager())
        history->Add(pendingUndo.Get());
    SetTemporaryCursor(CarryCursor);
}

void MoveTool::PutContentBack()
{
    // Where the bricks were taken from, joined again where they fit there. They go back
    // even where they no longer fit: a move never takes bricks out of the model for good.
    const Scene::ConnectionResult back = CarriedContent::PlacementWhereTaken(GetTargetScene());
    End(true);
    pickupSource->InsertSceneContent(contentScene.Get(), back, true);
}

void MoveTool::FinishMove()
{
    // Lets the call be repeated: after Execute has finished a move, the call from OnDisconnect
    // finds pickupSource null and does nothing.
    if (!pickupSource)
        return;
    const RefPointer<MoveTool> self(this);
    if (IsConnected())
    {
        // Copied by value, because the insertion still needs it after End has closed the cast.
        const Scene::ConnectionResult found = GetResult();
        End(false);
        pickupSource->InsertSceneContent(contentScene.Get(), found, true);
        ClearResult();
    }
    else
    {
        PutContentBack();
    }
    pickupSource->ClearContentBricks();
    pickupSource = nullptr;
    contentMeshes.Clear();
    targetParts.Clear();
    DropPendingUndo();
}

void MoveTool::DropPendingUndo()
{
    if (!pendingUndo)
        return;
    // The undo step goes together with the move. Left in the history, it would offer to give up a
    // move that is already over.
    BrickConnectSceneControl* view = GetSceneControl();
    if (UndoManager* history = view ? view->GetUndoManager() : nullptr)
        history->RemoveAction(pendingUndo.Get());
    pendingUndo = nullptr;
}

// Pointer.

bool MoveTool::IsOwnViewWithLeftButton(Control* control) const
{
    return control && control == static_cast<Control*>(GetView()) &&
           (control->GetPressedButtons() & Control::PrimaryButtonBit);
}

void MoveTool::OnMousePressed(Control* control, const Vector2& point, int button)
{
    BrickConnectSceneControl* view = GetView();
    if (button != Control::PrimaryButton || !view || control != static_cast<Control*>(view))
        return;
    if (moveState == Idle)
    {
        // A press on its own takes nothing out of the model; the position and element wait here
        // until StartMove sees a long enough drag.
        pressPosition = point;
        grabbedElement = view->PickElement(point, &grabPoint, false, nullptr, false,
                                           BasicArray<RefPointer<Part>>(), BasicArray<RefPointer<Part>>());
        return;
    }
    // While bricks are held a press only chooses a handle. One that misses all three sets the axis
    // to NoAxis, so the drag after it moves nothing.
    ChooseAxisHandle(point);
}

void MoveTool::ChooseAxisHandle(const Vector2& point)
{
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    GetView()->GetPickRay(point, origin, direction, length);
    direction.Normalize();
    float best = std::numeric_limits<float>::max();
    u32 chosen = NoAxis;
    Vector3 chosenHit;
    for (u32 index = 0; index < AxisCount; ++index)
    {
        // The centre lies half a handle's length out along the axis, so the handle starts at the
        // gizmo's origin. Multiplying by the frame turns and shifts a point, while GetRotated only
        // turns, as a direction needs.
        const Vector3 centre = (UnitAxis(index) * HandleHalfHeight) * dragFrame;
        const Vector3 handleAxis = UnitAxis(index).GetRotated(dragFrame);
        Vector3 hit;
        if (!RayCylinderIntersect(origin, direction, centre, handleAxis, HandleHalfHeight, HandleRadius,
                                  &hit))
            continue;
        // Strictly nearer wins: on a tie the earlier axis stays.
        const float distance = (hit - origin).GetSquaredLength();
        if (distance < best)
        {
            best = distance;
            chosen = index;
            chosenHit = hit;
        }
    }
    axis = chosen;
    if (axis == NoAxis)
        return;
    // The hit is kept in the frame's own coordinates, so it travels with the frame. With an
    // unrotated frame at (10, 0, 0), a hit at (12, 0, 0) is stored as (2, 0, 0).
    Matrix3D inverse;
    inverse.Invert(dragFrame);
    axisGrabPoint = chosenHit * inverse;
}

void MoveTool::OnMouseMoved(Control* control, const Vector2& point)
{
    if (!IsOwnViewWithLeftButton(control))
        return;
    // The drag that picks the bricks up leaves the axis at NoAxis, so they stay in place until a
    // new press lands on a handle.
    if (moveState == Idle)
        StartMove(point);
    else if (axis != NoAxis)
        DragAlongAxis(point);
}

void MoveTool::OnMouseReleased(Control*, const Vector2&, int)
{
    // Releasing places nothing: the move ends when the tool is detached.
}

void MoveTool::StartMove(const Vector2& point)
{
    const float width = std::abs(point.x - pressPosition.x);
    const float height = std::abs(point.y - pressPosition.y);
    if (!grabbedElement || !PickTool::IsBeyondDragThreshold(width, height))
        return;
    BrickConnectSceneControl* view = GetView();
    // This is a copy of the selection, so adding the grabbed part does not select it; AppendUnique
    // keeps a part that is already selected from being listed twice.
    BasicArray<RefPointer<Part>> parts = view->GetSelection();
    if (Part* grabbedPart = grabbedElement->GetPart())
        parts.AppendUnique(RefPointer<Part>(grabbedPart));
    const u32 modifiers = view->GetManager() ? view->GetManager()->GetModifiers() : 0;
    PrimitiveElement* element = grabbedElement;
    // Cleared before the pick-up, so after a failed start another press is needed before the next
    // attempt.
    grabbedElement = nullptr;
    // Handing the bricks to the tool keeps each element's world placement.
    element->GetTransformation(dragFrame);
    // The gizmo is turned like the grabbed element but stands at the grabbed point, not at the
    // element's own origin.
    dragFrame.SetTranslation(grabPoint);
    const RefPointer<MoveTool> self(this);
    PickUp(parts, element, grabPoint, (modifiers & KeyModifierShift) != 0);
    // PickUp may have held nothing or led to the tool being detached, and in both cases the state
    // must not become Moving.
    if (IsAttached() && pickupSource)
        moveState = Moving;
}

void MoveTool::DragAlongAxis(const Vector2& point)
{
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    GetView()->GetPickRay(point, origin, direction, length);
    const Vector3 worldGrab = axisGrabPoint * dragFrame;
    const Vector3 worldAxis = UnitAxis(axis).GetRotated(dragFrame);
    // The world offset from the frame's origin to the grabbed point. Subtracting it below keeps
    // that point of the handle under the pointer instead of making the gizmo's origin jump there.
    // With an offset of (2, 0, 0) and a nearest axis point of (15, 0, 0), the frame goes to (13,
    // 0, 0).
    const Vector3 grabbedFromFrame = axisGrabPoint.GetRotated(dragFrame);
    if (!IsSpaceHeld())
    {
        Vector3 onRay;
        Vector3 onAxis;
        float s = 0.0f;
        float t = 0.0f;
        // Parallel lines leave the frame where it is.
        if (ClosestPointsOnLines(origin, origin + direction, worldGrab, worldGrab + worldAxis, onRay, onAxis,
                                 s, t))
            dragFrame.SetTranslation(onAxis - grabbedFromFrame);
    }
    else
    {
        Vector3 hit;
        // The axis is the plane's normal, so the frame moves in the other two directions and keeps
        // its position along the axis. A ray that misses the plane leaves the frame where it is.
        if (LinePlaneIntersect(origin, direction, Plane(worldAxis, worldGrab), hit))
            dragFrame.SetTranslation(hit - grabbedFromFrame);
    }
    CastAtDragFrame();
}

void MoveTool::CastAtDragFrame()
{
    BrickConnectSceneControl* view = GetView();
    if (!GetDraggedScene())
        return;
    // Only the frame's translation enters the cast. Its rotation serves the gizmo and would turn
    // the bricks if it were included.
    CastSimple(TranslationBy(dragFrame.GetTranslation()) * GetGrabTransformation() * GetGrabOffset());
    // The placement found by the cast is drawn but not written back to dragFrame, so snapping does
    // not add up from one drag step to the next, and the gizmo can stand slightly apart from the
    // bricks.
    shownPlacement = GetPlacement();
    ClickStickCastUtility::GetTargetParts(targetParts);
    CarriedContent::ShowFootprint(view, contentScene.Get(), shownPlacement);
    InvalidateView();
}

// Drawing.

void MoveTool::OnRender(const Matrix3D& world, Render*, RenderQueue* queue, RenderQueue* brickQueue)
{
    if (contentMeshes.IsEmpty() || !brickQueue)
        return;
    Matrix3D eye;
    if (BrickConnectSceneControl* view = GetView(); view && view->GetCamera())
        eye.SetTranslation(view->GetCamera()->GetPosition());
    const Matrix3D placed = world * shownPlacement;
    // Translucent bricks are not joined to anything: finishing the move now would return them to
    // where they were taken from, not to where they are drawn.
    if (!IsConnected())
    {
        contentMeshes.RenderAtTranslucent(*brickQueue, eye, placed);
        return;
    }
    contentMeshes.RenderAt(*brickQueue, eye, placed);
    CarriedContent::QueueTargetBoxes(queue, wireCubeMesh.Get(), targetParts);
}

void MoveTool::OnRenderOverlay(Render* target)
{
    if (moveState != Moving || !axesMesh || !target)
        return;
    // Once faint through the bricks, then solid where nothing is in front.
    target->EnableBlending(true);
    target->EnableDepthTest(false);
    // The faint pass writes no depth, since the second pass is depth-tested and would otherwise be
    // compared with the gizmo's own first drawing.
    target->SetDepthWrite(false);
    DrawGizmo(target);
    target->SetDepthWrite(true);
    target->EnableDepthTest(true);
    target->EnableBlending(false);
    DrawGizmo(target);
}

void MoveTool::DrawGizmo(Render* target)
{
    target->SetWorldMatrix(dragFrame);
    axesMesh->BeginDraw(target);
    axesMesh->Draw(target, 0.0f, true);
    // Draw only binds the gizmo's buffer and material; this draws it.
    target->DrawVertexBuffer();
    axesMesh->EndDraw(target);
}

} // namespace VARO
