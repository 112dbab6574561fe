// The hinge tool's rings and boxes: what it draws at the selected joint, the ring
// highlight under the pointer, and the ring drag.
#include "KIVLib/Tools/HingeTool.h"

#include "Base/Color.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Intersection.h"
#include "Connectivity/ConnectionManipulator.h"
#include "Connectivity/RigidElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVSceneGeometry.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "PhysicsInterfaces/PhysicsConnection.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/ReverseWindingTexturedMaterial.h"
#include "Render/OpenGLRender/SelectableMesh.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/RenderControlManager.h"

#include <cmath>
#include <numbers>

namespace VARO {

namespace {

// Applied through the render's alpha while a back band is drawn, on top of whatever alpha its
// material carries.
constexpr float BackBandAlpha = 0.25f;
// Alpha of the four looks that are not highlighted; the highlighted ones use opaque white.
constexpr float TranslucentAlpha = 0.35f;

// Puts one colour, alpha included, in all four lighting terms, so a look's translucency does not
// depend on which term is read.
MaterialColor AllColors(const Color& color)
{
    MaterialColor colors;
    colors.diffuse = colors.ambient = colors.specular = colors.emissive = color;
    return colors;
}

// Leaves out the translation, because callers turn axis directions with the result and a direction
// must not be shifted by where the element stands.
Matrix3D RotationPart(RigidElement* element)
{
    Matrix3D transform;
    if (element)
        element->GetWorldTransformation(transform);
    transform.SetTranslation(Vector3());
    return transform;
}

} // namespace

// Finds where the ray meets the ring's plane, pushes that hit out to the radius to get the nearest
// point of the ring, then measures how far from that point the ray crosses the plane touching the
// ring there. The tolerance grows with the ring: radius 2 accepts distances below 2 * 0.5 + 0.2 =
// 1.2. The axis needs unit length, as it serves as a plane normal.
bool HingeTool::HitsRing(const Vector3& origin, const Vector3& direction, const Vector3& center,
                         const Vector3& axis, float radius, Vector3* planePoint, Vector3* ringPoint)
{
    Vector3 hit;
    if (!RayPlaneIntersect(origin, direction, Plane(axis, center), hit))
        return false;
    Vector3 toHit = hit - center;
    // A hit exactly on the centre has no direction that could be stretched to the radius.
    if (toHit.GetSquaredLength() == 0.0f)
        return false;
    toHit.SetLength(radius);
    const Vector3 nearest = center + toHit;
    const Vector3 tangentNormal = Vector3(toHit).Normalize();
    Vector3 tangentHit;
    // Both outputs are written before the last test, so they can be set even when the result is
    // false; use them only after a hit.
    if (planePoint)
        *planePoint = hit;
    if (ringPoint)
        *ringPoint = nearest;
    if (!RayPlaneIntersect(origin, direction, Plane(tangentNormal, nearest), tangentHit))
        return false;
    return (tangentHit - nearest).GetLength() < radius * 0.5f + 0.2f;
}

// Signed angle from one unit vector to another, positive when the turn is counterclockwise about
// the axis. From (1,0,0) to (0,1,0) about (0,0,1) the dot is 0, acos gives pi/2 and the cross
// product agrees with the axis, so the result is +pi/2; about (0,0,-1) it is -pi/2.
float HingeTool::AngleBetween(const Vector3& from, const Vector3& to, const Vector3& axis)
{
    const float c = from.Dot(to);
    float angle = 0.0f;
    // Rounding can push the dot of two unit vectors just past 1 or -1, where acos gives NaN, so
    // both ends are handled without it: above 0.99999 the angle stays 0, below -0.99999 it is pi.
    if (c < -0.99999f)
        angle = std::numbers::pi_v<float>;
    else if (c <= 0.99999f)
        angle = std::acos(c);
    return axis.Dot(Cross(from, to)) < 0.0f ? -angle : angle;
}

// Resources.

bool HingeTool::Initialize(ControlManager* controls, BrickConnectSceneManager* sceneManager)
{
    Render* render = nullptr;
    if (auto* renderControls = dynamic_cast<RenderControlManager*>(controls))
        render = renderControls->GetRender();
    // The scene manager's render is the fallback when the controls are not a RenderControlManager
    // or have no render.
    if (!render && sceneManager)
        render = sceneManager->GetRender();
    const RefPointer<Texture> arrow =
        KIVControlMaking::LoadTexture(String("Graphics/EditScreen/Rotation_Arrow.png"), render);
    if (!arrow)
        return false;
    const RefPointer<Texture> selected =
        KIVControlMaking::LoadTexture(String("Graphics/EditScreen/Rotation_Arrow_Selected.png"), render);
    if (!selected)
        return false;
    CreateAnglePanel(controls);
    const MaterialColor translucent = AllColors(Color(1.0f, 1.0f, 1.0f, TranslucentAlpha));
    const MaterialColor opaque = AllColors(Color::White());
    // The index encodes the look: odd means back band, and an odd half means highlighted. Index 3
    // is a highlighted back (3 % 2 = 1, 3 / 2 = 1), index 4 a plain front. The RingLook
    // enumerators have to keep this order.
    for (u32 look = 0; look < RingLookCount; ++look)
    {
        Texture* texture = look < Selected ? arrow.Get() : selected.Get();
        const bool back = (look % 2) == 1;
        const bool highlight = (look / 2) % 2 == 1;
        const MaterialColor& colors = highlight ? opaque : translucent;
        // A back band shows the inside of the cylinder, so it takes the material with reversed
        // winding.
        ringMaterials[look] = back ? RefPointer<Material>(Make<ReverseWindingTexturedMaterial>(colors, texture))
                                   : RefPointer<Material>(Make<TexturedMaterial>(colors, texture));
    }
    // Has to follow the loop, since the bands are created with the materials it fills in.
    return CreateRings(render, sceneManager);
}

// Builds the hinge's band pair, three pairs for a ball joint and the two wire boxes. Without a
// render no mesh is made and the result is false; a missing scene manager only means the boxes get
// no silhouette material.
bool HingeTool::CreateRings(Render* render, BrickConnectSceneManager* sceneManager)
{
    const auto band = [&](RingLook look, bool outward) {
        return render ? KIVSceneGeometry::CreateRotationHandle(render, ringMaterials[look].Get(), outward,
                                                               0.5f, 64)
                      : RefPointer<SelectableMesh>();
    };
    hingeRingFront = band(Selected, true);
    hingeRingBack = band(SelectedBack, false);
    // Emptied first, so that a second call still ends with three pairs and not six.
    ballRings.Clear();
    bool complete = hingeRingFront && hingeRingBack;
    for (int ring = 0; ring < 3; ++ring)
    {
        CylinderPair pair{band(Arrow, true), band(ArrowBack, false)};
        complete = complete && pair.front && pair.back;
        ballRings.Append(pair);
    }
    Material* silhouette = sceneManager ? sceneManager->GetSilhouetteMaterial() : nullptr;
    if (render)
    {
        anchorBoxMesh = CreateWireCubeMesh(render, Color::Red(), silhouette, false);
        connectingBoxMesh = CreateWireCubeMesh(render, Color::Green(), silhouette, false);
    }
    return complete && anchorBoxMesh && connectingBoxMesh;
}

// Gives null for RingLookCount and above instead of reading past the array.
Material* HingeTool::GetRingMaterial(RingLook look) const
{
    return look < RingLookCount ? ringMaterials[look].Get() : nullptr;
}

// Looks.

void HingeTool::SetLook(const CylinderPair& ring, RingLook front)
{
    if (ring.front)
        ring.front->SetMaterial(ringMaterials[front].Get());
    // Each back look directly follows its front look in RingLook, so callers pass the front one
    // only.
    if (ring.back)
        ring.back->SetMaterial(ringMaterials[front + 1].Get());
}

void HingeTool::SetHingeLook(RingLook front)
{
    SetLook(CylinderPair{hingeRingFront, hingeRingBack}, front);
}

// Makes a pair the active ring: the former one falls back to Arrow and the new one is lit as
// selected and under the pointer. Calling it again with the same front band changes nothing, not
// even the look.
void HingeTool::SelectRing(SelectableMesh* front, SelectableMesh* back)
{
    if (front == activeRingFront.Get())
        return;
    if (activeRingFront || activeRingBack)
        SetLook(CylinderPair{activeRingFront, activeRingBack}, Arrow);
    activeRingFront = front;
    activeRingBack = back;
    SetLook(CylinderPair{activeRingFront, activeRingBack}, SelectedHighlight);
    Redraw();
}

// Gives the first ball ring the selected look and the others the plain one; which ring counts as
// active is not changed here.
void HingeTool::ResetRingMaterials()
{
    for (u32 ring = 0; ring < ballRings.GetSize(); ++ring)
        SetLook(ballRings[ring], ring == 0 ? Selected : Arrow);
}

// Axes.

void HingeTool::GetWorldBallAxes(Vector3 axes[3]) const
{
    Vector3 a;
    Vector3 b;
    if (PhysicsConnection* joint = GetJoint())
        joint->GetLocalFrame(ComputeAnchorSide(), &a, &b, nullptr);
    // The joint's axes are local to the anchor side, so the anchor element's rotation takes them
    // to world space.
    const Matrix3D rotation = RotationPart(GetAnchorRigidElement());
    axes[0] = a.GetRotated(rotation);
    axes[1] = b.GetRotated(rotation);
    // The third axis is square to the first two. The order matches ballRings, so one index names
    // both an axis and its ring.
    axes[2] = Cross(a, b).Normalize().GetRotated(rotation);
}

// Dragging.

bool HingeTool::TryStartDrag(const Vector2& point)
{
    PhysicsConnection* joint = GetJoint();
    if (!joint)
        return false;
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    GetSceneControl()->GetPickRay(point, origin, direction, length);
    Vector3 facing;
    // This plane is square to the ray and passes through the pivot, so the ray meets it at its
    // closest approach to the pivot. With a ring radius of 2, a ray passing 2.5 from the pivot is
    // turned away before any ring is tested.
    if (!RayPlaneIntersect(origin, direction, Plane(direction, pivot), facing) ||
        (facing - pivot).GetLength() > ringRadius)
        return false;
    if (joint->GetType() == PhysicsConnectionType::Hinge)
        return TryStartHingeDrag(origin, direction);
    if (joint->GetType() == PhysicsConnectionType::Ball)
        return TryStartBallDrag(origin, direction);
    return false;
}

// Expects a joint, which TryStartDrag has checked. The drag state is written only after a hit, so
// a miss leaves it as it was.
bool HingeTool::TryStartHingeDrag(const Vector3& origin, const Vector3& direction)
{
    Vector3 axis;
    GetJoint()->GetWorldFrame(&axis, nullptr, nullptr);
    Vector3 ringPoint;
    if (!HitsRing(origin, direction, pivot, axis, ringRadius, nullptr, &ringPoint))
        return false;
    dragPlane = Plane(axis, pivot);
    dragReference = (ringPoint - pivot).Normalize();
    // Drag measures the whole sweep against this angle, not step by step.
    dragStartAngle = manipulator->GetHingeAngle();
    dragging = true;
    Redraw();
    return true;
}

// Tests the rings in index order and takes the first that is hit on its near half, even if a later
// ring is hit as well.
bool HingeTool::TryStartBallDrag(const Vector3& origin, const Vector3& direction)
{
    Vector3 axes[3];
    GetWorldBallAxes(axes);
    // The normal points from the pivot towards the ray's origin, so a negative distance means a
    // point beyond the pivot.
    const Plane viewPlane(Vector3(origin - pivot).Normalize(), pivot);
    Vector3 a;
    Vector3 b;
    GetJoint()->GetLocalFrame(ComputeAnchorSide(), &a, &b, nullptr);
    // Same axes in the same order as GetWorldBallAxes, but left in the anchor side's local frame:
    // the world ones are for picking, while ballAxis goes to ApplyAngleDelta in local form.
    const Vector3 localAxes[3] = {a, b, Cross(a, b).Normalize()};
    for (u32 i = 0; i < 3; ++i)
    {
        Vector3 planePoint;
        Vector3 ringPoint;
        const bool hit = HitsRing(origin, direction, pivot, axes[i], ringRadius, &planePoint, &ringPoint);
        if (!hit || viewPlane.GetDistance(planePoint) < 0.0f)
            continue;
        dragPlane = Plane(axes[i], pivot);
        // A unit vector from the pivot to the grabbed point; Drag measures the turn from it, and
        // AngleBetween needs unit length.
        dragReference = (ringPoint - pivot).Normalize();
        ringIndex = i;
        ballAxis = localAxes[i];
        dragging = true;
        if (i < ballRings.GetSize())
            SelectRing(ballRings[i].front.Get(), ballRings[i].back.Get());
        return true;
    }
    return false;
}

void HingeTool::Drag(const Vector2& point)
{
    const u32 type = GetJointType();
    // Other joint types, or none, have no ring to turn.
    if (type != PhysicsConnectionType::Hinge && type != PhysicsConnectionType::Ball)
        return;
    const bool anchorSide = ComputeAnchorSide();
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    GetSceneControl()->GetPickRay(point, origin, direction, length);
    const Vector3 normal = dragPlane.normal;
    // A ray that meets the drag volume is carried along the axis onto the drag plane, so
    // a ring seen edge-on still turns.
    Vector3 onVolume;
    const bool hitsVolume =
        type == PhysicsConnectionType::Hinge
            ? RayCylinderIntersect(origin, direction, pivot, normal, ringRadius, ringRadius, &onVolume)
            : RaySphereIntersect(origin, direction, pivot, ringRadius, &onVolume);
    Vector3 onPlane;
    if (hitsVolume)
        onPlane = dragPlane.ProjectPoint(onVolume);
    else if (!RayPlaneIntersect(origin, direction, dragPlane, onPlane))
        return;
    Vector3 toPointer = onPlane - pivot;
    // A pointer exactly on the axis gives no direction, so this move is skipped and the next one
    // continues from the same state.
    if (toPointer.GetSquaredLength() == 0.0f)
        return;
    toPointer.Normalize();
    if (type == PhysicsConnectionType::Hinge)
    {
        // Absolute from the drag's start: a drag back to the start returns the hinge exactly.
        const float swept = anchorSide ? AngleBetween(toPointer, dragReference, normal)
                                       : AngleBetween(dragReference, toPointer, normal);
        // Passes only what is still lacking. Started at 0.3 and swept by 0.5 the target is 0.8; if
        // the hinge now stands at 0.6, the delta is 0.2.
        ApplyAngleDelta(anchorSide, swept + dragStartAngle - manipulator->GetHingeAngle(), nullptr);
        return;
    }
    const float swept = AngleBetween(dragReference, toPointer, normal);
    // A ball joint turns by increments: each move is measured from the previous pointer direction,
    // so the reference has to advance every time or earlier movement would be applied again.
    dragReference = toPointer;
    ApplyAngleDelta(anchorSide, swept, &ballAxis);
}

// Hover.

void HingeTool::HoverAt(const Vector2& point)
{
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    GetSceneControl()->GetPickRay(point, origin, direction, length);
    Vector3 facing;
    if (!RayPlaneIntersect(origin, direction, Plane(direction, pivot), facing))
        facing = Vector3();
    const u32 type = GetJointType();
    // The pointer is outside the circle the rings can cover, so highlights are dropped while the
    // hinge ring and the active ball ring keep their selected look.
    if ((facing - pivot).GetLength() > ringRadius)
    {
        if (type == PhysicsConnectionType::Hinge)
        {
            SetHingeLook(Selected);
            Redraw();
        }
        else if (type == PhysicsConnectionType::Ball)
        {
            for (const CylinderPair& ring : ballRings)
            {
                SetLook(ring, IsActiveRing(ring) ? Selected : Arrow);
                Redraw();
            }
        }
        return;
    }
    if (type == PhysicsConnectionType::Hinge)
        HoverHinge(origin, direction);
    else if (type == PhysicsConnectionType::Ball)
        HoverBall(origin, direction);
}

// Uses the same HitsRing test as TryStartHingeDrag, so the ring lights up where a press would grab
// it.
void HingeTool::HoverHinge(const Vector3& origin, const Vector3& direction)
{
    Vector3 axis;
    GetJoint()->GetWorldFrame(&axis, nullptr, nullptr);
    Vector3 planePoint;
    if (!RayPlaneIntersect(origin, direction, Plane(axis, pivot), planePoint))
        return;
    SetHingeLook(HitsRing(origin, direction, pivot, axis, ringRadius, nullptr, nullptr) ? SelectedHighlight
                                                                                        : Selected);
    Redraw();
}

// Sets the look of each ring on its own, so where rings cross more than one can be lit, though a
// press takes only the first. The active ring uses the selected looks, the others the arrow ones.
void HingeTool::HoverBall(const Vector3& origin, const Vector3& direction)
{
    Vector3 axes[3];
    GetWorldBallAxes(axes);
    const Plane viewPlane(Vector3(origin - pivot).Normalize(), pivot);
    for (u32 i = 0; i < 3 && i < ballRings.GetSize(); ++i)
    {
        const CylinderPair& ring = ballRings[i];
        Vector3 planePoint;
        Vector3 ringPoint;
        if (!RayPlaneIntersect(origin, direction, Plane(axes[i], pivot), planePoint))
            continue;
        const bool grabbed = HitsRing(origin, direction, pivot, axes[i], ringRadius, &planePoint, &ringPoint);
        if (grabbed)
        {
            // The far half of a ring, behind the pivot, is neither lit nor grabbed.
            if (viewPlane.GetDistance(planePoint) < 0.0f)
                continue;
            SetLook(ring, IsActiveRing(ring) ? SelectedHighlight : ArrowHighlight);
        }
        else
            SetLook(ring, IsActiveRing(ring) ? Selected : Arrow);
        Redraw();
    }
}

// Drawing.

void HingeTool::OnRender(const Matrix3D& world, Render*, RenderQueue* overlayQueue, RenderQueue*)
{
    if (!manipulator || !overlayQueue)
        return;
    RigidElement* anchor = GetAnchorRigidElement();
    // The anchor's box needs a rigid connection; the boxes of the connecting parts below do not.
    if (manipulator->GetRigidConnection() && anchor && anchorBoxMesh)
    {
        BoundingBox box;
        anchor->GetBoundingBox(box, false);
        Matrix3D transform;
        anchor->GetWorldTransformation(transform);
        Matrix3D scaling;
        scaling.SetScaling(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
        Matrix3D translation;
        translation.SetTranslationMatrix(box.min);
        // The factors apply from left to right: size, offset to the box's minimum, the element's
        // placement, then the world. For a box from -1 to 3 in x, the scale is 4 and the offset
        // -1, so mesh coordinate 0 lands on -1 and 1 on 3.
        overlayQueue->Add(anchorBoxMesh.Get(), scaling * translation * transform * world, 0.0f, 1, 1.0f);
    }
    if (!connectingBoxMesh)
        return;
    for (const RefPointer<Part>& part : connectingParts)
    {
        Matrix3D box;
        KIVSceneGeometry::GetPartBoundingBoxMatrix(part.Get(), box, false);
        overlayQueue->Add(connectingBoxMesh.Get(), box * world, 0.0f, 0, 1.0f);
    }
}

void HingeTool::OnRenderOverlay(Render* render)
{
    PhysicsConnection* joint = GetJoint();
    if (!render || !joint)
        return;
    Vector3 a;
    Vector3 b;
    joint->GetLocalFrame(ComputeAnchorSide(), &a, &b, nullptr);
    // Recomputed on each draw, so the rings follow the anchor element as it turns.
    const Matrix3D rotation = RotationPart(GetAnchorRigidElement());
    const Vector3 worldA = a.GetRotated(rotation);
    const Vector3 worldB = b.GetRotated(rotation);
    // The ball rings are drawn only when all three pairs exist, since the loop indexes them
    // without further checks.
    if (joint->GetType() == PhysicsConnectionType::Ball && ballRings.GetSize() == 3)
    {
        const Vector3 axes[3] = {worldA, worldB, Cross(worldA, worldB)};
        for (u32 i = 0; i < 3; ++i)
        {
            DrawRing(axes[i], ballRings[i].front.Get(), render, true);
            DrawRing(axes[i], ballRings[i].back.Get(), render, false);
        }
    }
    else if (joint->GetType() == PhysicsConnectionType::Hinge)
    {
        DrawRing(worldA, hingeRingFront.Get(), render, true);
        DrawRing(worldA, hingeRingBack.Get(), render, false);
    }
}

// Places a band modelled around the y axis with unit radius: scaled to ringRadius, tilted onto the
// axis, moved to the pivot. Blending, depth test and alpha are set for this band and put back
// afterwards, so later drawing does not inherit them.
void HingeTool::DrawRing(const Vector3& axis, SelectableMesh* band, Render* render, bool isFront)
{
    if (!band)
        return;
    Matrix3D placement;
    placement.SetScaling(ringRadius, ringRadius, ringRadius);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    // For an axis along plus or minus y the cross product below is zero and gives no axis to
    // rotate about; the band already lies the right way.
    const bool vertical = std::fabs(axis.x) <= 0.00001f && std::fabs(axis.z) <= 0.00001f &&
                          std::fabs(std::fabs(axis.y) - 1.0f) <= 0.00001f;
    if (!vertical)
    {
        const float c = up.Dot(axis);
        const float angle = c > 0.99999f ? 0.0f : (c < -0.99999f ? std::numbers::pi_v<float> : std::acos(c));
        Matrix3D rotation;
        // For the axis (1,0,0) the dot is 0, the angle pi/2 and the rotation axis (0,0,-1), which
        // carries y onto x.
        rotation.SetRotation(Cross(up, axis), angle);
        placement = placement * rotation;
    }
    // Set after the rotation, so the pivot itself is not rotated.
    placement.SetTranslation(pivot);
    render->SetWorldMatrix(placement);
    render->EnableBlending(true);
    // With the depth test off, the bands show through the model instead of being hidden inside it.
    render->EnableDepthTest(false);
    if (!isFront)
        render->SetAlpha(BackBandAlpha);
    band->BeginDraw(render);
    band->Draw(render, 0.0f, true);
    // Draw only binds the band's buffer and material; this draws it.
    render->DrawVertexBuffer();
    band->EndDraw(render);
    if (!isFront)
        render->SetAlpha(1.0f);
    render->EnableDepthTest(true);
    render->EnableBlending(false);
}

} // namespace VARO
