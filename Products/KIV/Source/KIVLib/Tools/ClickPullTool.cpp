/*
 * Lets a click grab a brick, pulls it towards the pointer through the physics solver, and lets a
 * second click settle the result. GrabAt registers an anchor with the solver callback, mouse moves
 * only aim that callback at a new ray, and it is the solver steps that move the bricks.
 * OnPullStepped rebuilds the list of elements that OnRender boxes. ReleaseGrab and FinishPull
 * share SettleAndConnect and EndGrab, and differ in what becomes of bricks that connect to
 * nothing.
 */
#include "KIVLib/Tools/ClickPullTool.h"

#include "Base/Color.h"
#include "Base/Updater.h"
#include "Connectivity/Brick.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/KIVSceneGeometry.h"
#include "KIVLib/Tools/CarriedContent.h"
#include "PhysicsInterfaces/PhysicsScene.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/RenderQueue.h"

namespace VARO {

namespace {

// Together with ReleaseTries this bounds a release: 20 steps of 1/60 s simulate at most a third of
// a second.
constexpr float ReleaseStep = 1.0f / 60.0f;

} // namespace

ClickPullTool::ClickPullTool() = default;

ClickPullTool::~ClickPullTool() = default;

bool ClickPullTool::Initialize(Render* render, BrickConnectSceneManager* sceneManager)
{
    wireCubeMesh = CarriedContent::CreateTargetBoxMesh(render, sceneManager);
    return true;
}

// The solver callback.

void ClickPullTool::CreateSolverCallback(Scene* scene)
{
    callback = scene ? scene->CreateClickPullSolverCallback() : nullptr;
}

void ClickPullTool::ReleaseSolverCallback()
{
    callback = nullptr;
}

// Detach.

void ClickPullTool::OnDisconnect(BrickConnectSceneControl* view)
{
    // The tool still touches its members after CancelPull, so it holds a reference to itself until
    // the call is over.
    const RefPointer<ClickPullTool> self(this);
    CancelPull();
    highlighted.Clear();
    PullTool::OnDisconnect(view);
}

void ClickPullTool::OnKeyPressed(Control* control, KeyCode key, u32 modifiers, bool repeat)
{
    // The base sees the key first because it may end the pull. Only then does IsPulling tell
    // whether the boxes are out of date.
    PullTool::OnKeyPressed(control, key, modifiers, repeat);
    if (!IsPulling())
        highlighted.Clear();
}

// Pointer.

void ClickPullTool::OnMousePressed(Control* control, const Vector2& point, int button)
{
    if (button != Control::PrimaryButton || !IsOwnView(control))
        return;
    // The anchor list doubles as the tool's state: empty means this click grabs, otherwise it lets
    // go.
    if (anchors.IsEmpty())
        GrabAt(point);
    else
        ReleaseGrab();
}

void ClickPullTool::GrabAt(const Vector2& point)
{
    Grab grab;
    if (!PrepareGrab(point, grab))
        return;
    const Vector3 grabPoint = grab.anchor->targetFrame.GetTranslation();
    anchors.Append(grab.anchor);
    grab.anchor->AdoptSolverAnchor(callback->AddAnchor(grab.rigid->GetPhysicsElement(), grab.anchor->attachFrame,
                                                      grab.anchor->targetFrame, grab.bodies.GetSize(),
                                                      grab.bodies.GetData(), grab.rayOrigin, grab.rayDirection,
                                                      grab.element, grabPoint));
    // Aims the callback along the click's own ray at once, so the pull has a direction before the
    // first mouse move.
    callback->PickAll(grab.rayOrigin, grab.rayDirection);
    InvalidateView();
}

void ClickPullTool::ReleaseGrab()
{
    const RefPointer<ClickPullTool> self(this);
    // The start transforms have to be restored before EndGrab, because ending the pull records
    // what has moved by then.
    if (!SettleAndConnect(true))
        PutEverythingBack();
    EndGrab();
}

void ClickPullTool::FinishPull()
{
    if (!IsPulling())
        return;
    // Unlike a second click, this keeps the bricks where the pull took them even when they
    // found nothing to connect to: the user asked to keep the work.
    const RefPointer<ClickPullTool> self(this);
    // Kept from a tool button, the bricks stay where the pointer left them: no step moves
    // them on towards where it last aimed.
    SettleAndConnect(IsPointerOverView());
    EndGrab();
}

void ClickPullTool::EndGrab()
{
    ReleaseAnchors();
    highlighted.Clear();
    StopPulling();
}

void ClickPullTool::PutEverythingBack()
{
    if (BrickConnectSceneControl* view = GetView())
        view->SetElementTransforms(startTransforms, false);
}

bool ClickPullTool::SettleAndConnect(bool mayStep)
{
    BrickConnectSceneControl* view = GetView();
    Scene* scene = view ? view->GetScene() : nullptr;
    if (!scene)
        return false;
    for (u32 tries = 0; tries < ReleaseTries; ++tries)
    {
        // The status is read before stepping, so a grab that has already met its constraints
        // connects without moving any further.
        const int status = GetPullStatus();
        if (status == AnchorPhysicsSolverAnchor::AtRest)
            return false;
        if (status == AnchorPhysicsSolverAnchor::Reached)
        {
            Scene::ConnectionResult connections;
            GetPullConnections(connections);
            BasicArray<RefPointer<Brick>> notPlaced;
            view->ReinsertBricks(connections, notPlaced);
            InvalidateView();
            return true;
        }
        // Without permission to step, only a grab that has met its constraints on this first look
        // can connect.
        if (!mayStep)
            return false;
        StepSolver(*scene, ReleaseStep);
    }
    return false;
}

void ClickPullTool::OnMouseMoved(Control*, const Vector2& point)
{
    // Re-aims whatever the buttons, wherever over the view: the view is modal meanwhile.
    BrickConnectSceneControl* view = GetView();
    if (anchors.IsEmpty() || !callback || !view || !IsPointerOverView())
        return;
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    view->GetPickRay(point, origin, direction, length);
    direction.Normalize();
    callback->PickAll(origin, direction);
}

// The heartbeat.

int ClickPullTool::GetPullStatus() const
{
    // Reading a missing callback as at rest makes SettleAndConnect give up at once instead of
    // stepping for nothing.
    return static_cast<int>(callback ? callback->GetStatus() : AnchorPhysicsSolverAnchor::AtRest);
}

void ClickPullTool::OnPullStepped()
{
    RefreshHighlighted();
}

void ClickPullTool::GetPullConnections(Scene::ConnectionResult& connections) const
{
    if (callback)
        callback->GetConnections(connections);
}

void ClickPullTool::RefreshHighlighted()
{
    // The list is rebuilt from nothing on each call, so the boxes vanish as soon as the
    // constraints are no longer met.
    highlighted.Clear();
    if (!callback || GetPullStatus() != AnchorPhysicsSolverAnchor::Reached)
        return;
    Scene::ConnectionResult connections;
    GetPullConnections(connections);
    for (const PrimitiveConnectionInfo& connection : connections.connections)
    {
        for (PrimitiveElement* element : {connection.elementA, connection.elementB})
        {
            // An element that takes part in several connections is listed once: connections A-B
            // and A-C give A, B and C.
            if (element)
                highlighted.AppendUnique(RefPointer<PrimitiveElement>(element));
        }
    }
}

// Drawing.

void ClickPullTool::OnRender(const Matrix3D&, Render*, RenderQueue* queue, RenderQueue*)
{
    if (!queue || !wireCubeMesh)
        return;
    for (const RefPointer<PrimitiveElement>& element : highlighted)
    {
        Matrix3D unitToBox;
        if (!element->GetPart())
            continue;
        // One shared cube mesh serves all boxes, and the matrix fits it to the part. The box spans
        // the whole part, not just the element that connects.
        KIVSceneGeometry::GetPartBoundingBoxMatrix(element->GetPart(), unitToBox, false);
        queue->Add(wireCubeMesh.Get(), unitToBox, 0.0f, 0, 1.0f);
    }
}

} // namespace VARO
