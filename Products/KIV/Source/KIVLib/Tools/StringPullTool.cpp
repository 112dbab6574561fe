/*
 * Lets the pointer fasten strings to bricks and drag their free ends, which the solver then
 * follows. A press is tested against the gizmo handles first and otherwise tries to add an anchor
 * at the brick under it; mouse moves then shift the selected anchor's target frame and pass it to
 * its solver anchor. The selection is an index into the anchors plus an axis number, so whatever
 * removes anchors must reset both. Drawing reads the same target frames, reusing one line buffer
 * and one axes mesh for all strings.
 */
#include "KIVLib/Tools/StringPullTool.h"

#include "Base/Color.h"
#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Plane.h"
#include "Base/Key.h"
#include "Base/ObjectFactory.h"
#include "Base/Updater.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "KIVLib/Tools/GizmoHandles.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "UI/ControlManager.h"

#include <limits>

namespace VARO {

namespace {

using namespace GizmoHandles;

// Makes a two-point line in half-transparent white. The positions stay unset here because
// DrawStrings writes both ends anew for each string, which is why the buffer is dynamic.
RefPointer<VertexBuffer> CreateLineVertexBuffer(Render* render)
{
    ObjectFactory* factory = render ? render->GetObjectFactory() : nullptr;
    if (!factory)
        return nullptr;
    VertexBuffer::CreateArgs args;
    args.vertexCount = 2;
    args.indexCount = 2;
    args.colorFrameCount = 1;
    args.dynamic = true;
    const RefPointer<VertexBuffer> buffer = factory->Make<VertexBuffer>(&args);
    if (!buffer)
        return nullptr;
    const float colours[] = {1.0f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f};
    const u32 indices[] = {0, 1};
    buffer->SetPrimitiveType(VertexBuffer::kLines);
    buffer->SetColors(colours, 0, 2, 0);
    buffer->SetIndices(indices, 0, 2, 0);
    return buffer;
}

} // namespace

StringPullTool::StringPullTool() = default;

StringPullTool::~StringPullTool() = default;

bool StringPullTool::Initialize(Render* render, BrickConnectSceneManager* sceneManager)
{
    lineVertexBuffer = CreateLineVertexBuffer(render);
    if (lineVertexBuffer)
    {
        Material* silhouette = sceneManager ? sceneManager->GetSilhouetteMaterial() : nullptr;
        lineMesh = Make<SingleMesh>(silhouette, lineVertexBuffer.Get());
    }
    SingleMesh* sharedAxes = sceneManager ? sceneManager->GetAxesMesh() : nullptr;
    axesMesh = CreateAxesMesh(render, Color(1.0f, 0.0f, 0.0f, GizmoAlpha), Color(0.0f, 1.0f, 0.0f, GizmoAlpha),
                              Color(0.0f, 0.0f, 1.0f, GizmoAlpha), sharedAxes ? sharedAxes->GetMaterial() : nullptr,
                              false);
    return true;
}

bool StringPullTool::IsSpaceHeld() const
{
    BrickConnectSceneControl* view = GetView();
    return view && view->GetManager() && view->GetManager()->IsKeyPressed(Key::Space);
}

// The solver callback.

void StringPullTool::CreateSolverCallback(Scene* scene)
{
    callback = scene ? scene->CreateStringPullSolverCallback() : nullptr;
}

void StringPullTool::ReleaseSolverCallback()
{
    callback = nullptr;
}

// Detach.

void StringPullTool::OnDisconnect(BrickConnectSceneControl* view)
{
    // Holds a reference for the length of the call, so the tool outlives it even if a step below
    // drops the last other one.
    const RefPointer<StringPullTool> self(this);
    selectedAnchor = NoAnchor;
    selectedAxis = NoAxis;
    ReleaseAnchors();
    StopPulling();
    PullTool::OnDisconnect(view);
}

// However the pull ends, no gizmo axis stays grabbed.
void StringPullTool::EndPull()
{
    selectedAnchor = NoAnchor;
    selectedAxis = NoAxis;
    PullTool::EndPull();
}

// Pointer and keys.

void StringPullTool::OnMousePressed(Control* control, const Vector2& point, int button)
{
    if (button != Control::PrimaryButton || !IsOwnView(control))
        return;
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    GetView()->GetPickRay(point, origin, direction, length);
    direction.Normalize();
    // Handles take precedence over bricks, even when a brick is nearer, which fits the gizmo being
    // drawn through the bricks.
    if (SelectGizmoAxis(origin, direction))
        return;
    AddString(point);
}

bool StringPullTool::SelectGizmoAxis(const Vector3& origin, const Vector3& direction)
{
    float best = std::numeric_limits<float>::max();
    s32 bestAnchor = NoAnchor;
    u32 bestAxis = NoAxis;
    Vector3 bestHit;
    for (u32 i = 0; i < anchors.GetSize(); ++i)
    {
        const Matrix3D& frame = anchors[i]->targetFrame;
        for (u32 axis = 0; axis < AxisCount; ++axis)
        {
            // A handle's cylinder is centred half its height out along its axis, so it runs from
            // the gizmo's origin to twice HandleHalfHeight.
            const Vector3 centre = (UnitAxis(axis) * HandleHalfHeight) * frame;
            Vector3 hit;
            if (!RayCylinderIntersect(origin, direction, centre, UnitAxis(axis).GetRotated(frame), HandleHalfHeight,
                                      HandleRadius, &hit))
                continue;
            // Strictly nearer wins: on a tie the earlier string and axis stay.
            const float distance = (hit - origin).GetSquaredLength();
            if (distance < best)
            {
                best = distance;
                bestAnchor = static_cast<s32>(i);
                bestAxis = axis;
                bestHit = hit;
            }
        }
    }
    if (bestAnchor == NoAnchor)
        return false;
    selectedAnchor = bestAnchor;
    selectedAxis = bestAxis;
    Anchor& anchor = *anchors[static_cast<u32>(bestAnchor)];
    Matrix3D inverse;
    inverse.Invert(anchor.targetFrame);
    // The hit point is kept in the gizmo's own space, so DragFreeEnd can find the same spot again
    // after the frame has moved.
    anchor.grabOffset = bestHit * inverse;
    return true;
}

void StringPullTool::AddString(const Vector2& point)
{
    Grab grab;
    // A failed grab still reports the element it hit, if there was one: a click on a brick that
    // cannot take a string keeps the selected axis.
    if (!PrepareGrab(point, grab))
    {
        // A click beside every brick lets go of the axis.
        if (!grab.element)
        {
            selectedAnchor = NoAnchor;
            selectedAxis = NoAxis;
        }
        return;
    }
    grab.anchor->AdoptSolverAnchor(callback->AddAnchor(grab.rigid->GetPhysicsElement(), grab.anchor->attachFrame,
                                                      grab.anchor->targetFrame, grab.bodies.GetSize(),
                                                      grab.bodies.GetData()));
    anchors.Append(grab.anchor);
    InvalidateView();
}

void StringPullTool::OnMouseMoved(Control* control, const Vector2& point)
{
    // A selected axis alone does not drag; the primary button must be down too. So a string can
    // stay selected for Delete while the mouse moves freely.
    if (selectedAnchor < 0 || selectedAxis >= NoAxis || !IsOwnView(control) ||
        !(control->GetPressedButtons() & Control::PrimaryButtonBit))
        return;
    DragFreeEnd(point);
}

// Moves the free end by the grabbed spot rather than by its centre, so it does not jump to the
// pointer. For example, an unrotated gizmo at the origin, grabbed at (0.5, 0, 0) and pulled to
// (3.5, 0, 0), ends up at (3, 0, 0).
void StringPullTool::DragFreeEnd(const Vector2& point)
{
    Anchor& anchor = *anchors[static_cast<u32>(selectedAnchor)];
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    GetView()->GetPickRay(point, origin, direction, length);
    const Vector3 grabbed = anchor.grabOffset * anchor.targetFrame;
    const Vector3 axis = UnitAxis(selectedAxis).GetRotated(anchor.targetFrame);
    Vector3 reached;
    // With Space the pick line is cut with the plane through the grabbed point at right angles to
    // the axis, giving movement in two directions; without it the grabbed point goes to the spot
    // on the axis line closest to the pick line, giving one.
    if (IsSpaceHeld())
    {
        // A pick line parallel to the plane leaves the free end where it is.
        if (!LinePlaneIntersect(origin, direction, Plane(axis, grabbed), reached))
            return;
    }
    else
    {
        Vector3 onRay;
        float s = 0.0f;
        float t = 0.0f;
        if (!ClosestPointsOnLines(origin, origin + direction, grabbed, grabbed + axis, onRay, reached, s, t))
            return;
    }
    // The grabbed point, not the gizmo's origin, follows the pointer.
    anchor.targetFrame.SetTranslation(reached - anchor.grabOffset.GetRotated(anchor.targetFrame));
    if (AnchorPhysicsSolverAnchor* solverAnchor = anchor.GetSolverAnchor())
        solverAnchor->SetTargetTransformation(anchor.targetFrame);
    InvalidateView();
}

void StringPullTool::OnKeyPressed(Control* control, KeyCode key, u32 modifiers, bool repeat)
{
    if (key == Key::Delete && selectedAnchor >= 0 && IsOwnView(control))
    {
        RemoveSelectedString();
        return;
    }
    PullTool::OnKeyPressed(control, key, modifiers, repeat);
}

void StringPullTool::RemoveSelectedString()
{
    // The last string takes the removed one's place; the pull goes on even without strings.
    const RefPointer<Anchor> removed = anchors[static_cast<u32>(selectedAnchor)];
    // Taking out index 0 of A, B, C leaves C, B, so an index kept from before may name another
    // string or none; both selection fields are reset for that reason.
    anchors.EraseUnordered(static_cast<u32>(selectedAnchor));
    selectedAxis = NoAxis;
    selectedAnchor = NoAnchor;
    InvalidateView();
}

// Drawing.

void StringPullTool::OnRenderOverlay(Render* render)
{
    if (anchors.IsEmpty() || !render)
        return;
    // Once faint through the bricks, then solid where nothing is in front.
    render->EnableBlending(true);
    render->EnableDepthTest(false);
    // The solid pass compares against the bricks' depth, so the faint one must leave the depth
    // buffer as it is.
    render->SetDepthWrite(false);
    DrawStrings(render);
    render->SetDepthWrite(true);
    render->EnableDepthTest(true);
    // The line's alpha of 0.5 counts only while blending is on; with it off the same meshes come
    // out opaque.
    render->EnableBlending(false);
    DrawStrings(render);
}

void StringPullTool::DrawMesh(Render* render, SingleMesh& mesh)
{
    mesh.BeginDraw(render);
    mesh.Draw(render, 0.0f, true);
    // Draw only binds the mesh's buffer and material; this draws it.
    render->DrawVertexBuffer();
    mesh.EndDraw(render);
}

void StringPullTool::DrawStrings(Render* render)
{
    for (const RefPointer<Anchor>& anchor : anchors)
    {
        if (lineMesh)
        {
            // One buffer serves all strings, so each line is drawn before the next string's ends
            // overwrite it. The ends are already in world space, hence the plain world matrix.
            const Vector3 attach = anchor->GetAttachPoint();
            const Vector3 free = anchor->targetFrame.GetTranslation();
            const float positions[] = {attach.x, attach.y, attach.z, free.x, free.y, free.z};
            lineVertexBuffer->SetPositions(positions, 0, 2, 0);
            render->SetWorldMatrix(Matrix3D());
            DrawMesh(render, *lineMesh);
        }
        if (axesMesh)
        {
            render->SetWorldMatrix(anchor->targetFrame);
            DrawMesh(render, *axesMesh);
        }
    }
}

} // namespace VARO
