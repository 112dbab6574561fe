#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Sphere.h"
#include "Base/Key.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/ModelFraming.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/CameraFit.h"
#include "Render/OpenGLRender/RenderGrid.h"
#include "UI/ControlManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VARO {

namespace {

// The secondary button orbits, pans and focuses.
constexpr int kCameraButton = 1;
// A press that moves farther than this (squared, in pixels) is a drag, not a click.
constexpr float kClickSquaredDistance = 3.0f;
constexpr float kOrbitPerPixel = 0.005f;
// What the control's default handler hears per wheel notch.
constexpr float kWheelZoomFactor = 5.0f;
// One notch brings the eye this many times nearer the target.
constexpr float kZoomPerNotch = 1.15f;
constexpr float kFramingMargin = 0.025f;
// A framed model fills this share of the view's width or height, leaving a tenth on each side.
constexpr float kFramedShare = 0.8f;
// Panels covering more than half the view's height leave the framing to the whole view.
constexpr float kLeastFreeShare = 0.5f;
// The film width the camera's focal length is measured against, in millimetres.
constexpr float kFilmWidth = 35.0f;
// A stored camera nearer its target than this looks 10 ahead instead.
constexpr float kShortestStoredDistance = 0.5f;
constexpr float kDefaultStoredDistance = 10.0f;

// Developer overlay fields stepped by "1", "2" and "3": each runs 0, 1, 2, 3 and back to 0.
constexpr u32 kOverlayFieldMasks[3] = {0x30, 0xC0, 0x300};
constexpr u32 kOverlayFieldSteps[3] = {0x10, 0x40, 0x100};

u32 StepOverlayField(u32 mask, u32 fieldMask, u32 step)
{
    const u32 next = ((mask & fieldMask) + step) & fieldMask;
    return (mask & ~fieldMask) | next;
}

// False for a stored camera that would put the view nowhere: a transformation with a NaN
// or infinity, a rotation part without volume (all zeros, as a record nobody filled in), a
// distance that is not a number, or no usable field of view.
bool IsUsableStoredCamera(const StorageScene2::Camera& stored)
{
    const float* m = stored.transformation.m;
    for (int i = 0; i < 16; ++i)
    {
        if (!std::isfinite(m[i]))
            return false;
    }
    const Vector3 x(m[0], m[1], m[2]);
    const Vector3 y(m[4], m[5], m[6]);
    const Vector3 z(m[8], m[9], m[10]);
    const float volume = Dot(Cross(x, y), z);
    if (!(std::fabs(volume) > 1.0e-6f))
        return false;
    if (!std::isfinite(stored.distance))
        return false;
    return std::isfinite(stored.fieldOfView) && stored.fieldOfView > 0.0f;
}

// Raises eye and target together until the model framed round the view's middle stands the
// given number of pixels lower at the target's depth. The viewing direction stays, so a second
// reset frames the same way.
void LowerFramedModel(Camera& camera, float pixels, float width)
{
    if (pixels == 0.0f)
        return;
    const float focalPixels = camera.GetFocalLength() * width / kFilmWidth;
    if (!(focalPixels > 0.0f))
        return;
    const float distance = (camera.GetTarget() - camera.GetPosition()).GetLength();
    const Vector3 rise = camera.GetScreenUp() * (distance * pixels / focalPixels);
    camera.SetPosition(camera.GetPosition() + rise);
    camera.SetTargetOnly(camera.GetTarget() + rise);
}

} // namespace

// Placing the camera.

void BrickConnectSceneControl::SetCameraLookAt(const Vector3& eye, const Vector3& lookAt, const Vector3& up)
{
    if (!camera)
        return;
    camera->SetView(eye, lookAt, up);
    camera->UpdateProjection(GetSize().x, GetSize().y);
}

const Vector3& BrickConnectSceneControl::GetCameraPosition() const
{
    return camera->GetPosition();
}

const Vector3& BrickConnectSceneControl::GetCameraTarget() const
{
    return camera->GetTarget();
}

const Vector3& BrickConnectSceneControl::GetCameraUp() const
{
    return camera->GetUp();
}

void BrickConnectSceneControl::FrameScene(Camera* target, float width, float height)
{
    if (target)
        FrameScene(target, width, height, GetModelBox());
}

void BrickConnectSceneControl::FrameScene(Camera* target, float width, float height,
                                          const BoundingBox& modelBox)
{
    if (!target)
        return;
    if (!scene || scene->IsEmpty())
    {
        target->SetPosition(Vector3(40.0f, 40.0f, 40.0f));
        target->SetTargetOnly(Vector3());
        return;
    }
    const Sphere bounds(modelBox);
    // The fit turns its planes with the view matrix the camera is about to get.
    Camera updated(*target);
    updated.UpdateView();
    CameraFit fit(updated, bounds.center, width, height, kFramedShare);
    ModelFraming framing(kFramingMargin);
    if (!framing.Fit(*scene, fit))
        return;
    target->UpdateView();
    fit.ApplyTo(*target);
}

void BrickConnectSceneControl::SetFramingInsets(float top, float bottom)
{
    const float newTop = std::isfinite(top) ? std::max(top, 0.0f) : 0.0f;
    const float newBottom = std::isfinite(bottom) ? std::max(bottom, 0.0f) : 0.0f;
    if (newTop == framingTop && newBottom == framingBottom)
        return;
    framingTop = newTop;
    framingBottom = newBottom;
    const bool untouched = framed && camera && camera->GetPosition() == lastFramedEye &&
                           camera->GetTarget() == lastFramedTarget;
    if (untouched)
    {
        ResetCamera();
        InvalidateView();
    }
}

void BrickConnectSceneControl::ResetCamera()
{
    // The load's end frames the model it brings.
    if (!camera || IsSceneBeingFilled())
        return;
    const float width = GetSize().x;
    const float height = GetSize().y;
    // In a view too low for the panels the model is framed in the whole view instead.
    const bool inset = framingTop + framingBottom < height * kLeastFreeShare;
    const float freeHeight = inset ? height - framingTop - framingBottom : height;
    const BoundingBox modelBox = GetModelBox();
    FrameScene(camera.Get(), width, freeHeight, modelBox);
    if (inset && scene && !scene->IsEmpty() && width > 0.0f)
        LowerFramedModel(*camera, (framingTop - framingBottom) / 2.0f, width);
    camera->UpdateView();
    UpdateGridAround(modelBox, false);
    framed = true;
    lastFramedEye = camera->GetPosition();
    lastFramedTarget = camera->GetTarget();
}

void BrickConnectSceneControl::ApplyStoredCamera(StorageScene2* model)
{
    if (!camera)
        return;
    const StorageScene2::Camera* stored = model ? model->camera.Get() : nullptr;
    if (!stored || !IsUsableStoredCamera(*stored))
    {
        ResetCamera();
        return;
    }
    const Matrix3D& placement = stored->transformation;
    const Vector3 eye = placement.GetTranslation();
    const float distance =
        stored->distance < kShortestStoredDistance ? kDefaultStoredDistance : stored->distance;
    const Vector3 lookAt = Vector3(0.0f, 0.0f, -distance) * placement;
    Vector3 up(0.0f, 1.0f, 0.0f);
    if (camera->GetMode() != Camera::kUprightOrbit && camera->GetMode() != Camera::kInPlace)
        up = up.GetRotated(placement);
    // The stored field-of-view value is the camera's focal length.
    camera->SetViewAndFocalLength(eye, lookAt, up, stored->fieldOfView);
    // The projection follows the new focal length at once, not at the next resize.
    camera->UpdateProjection(GetSize().x, GetSize().y);
    // The grid reaches under the model it now shows.
    UpdateGrid(false);
}

// Orbiting, zooming and focusing.

void BrickConnectSceneControl::RotateLeftRight(float angle)
{
    if (!camera || IsSceneBeingFilled())
        return;
    camera->RotateHorizontally(invertedCameraX ? -angle : angle);
    UpdateGrid(false);
    InvalidateView();
}

void BrickConnectSceneControl::RotateUpDown(float angle)
{
    if (!camera || IsSceneBeingFilled())
        return;
    camera->RotateVertically(invertedCameraY ? -angle : angle);
    UpdateGrid(false);
    InvalidateView();
}

void BrickConnectSceneControl::Zoom(float distance)
{
    if (!camera || IsSceneBeingFilled())
        return;
    camera->Zoom(distance);
    UpdateGrid(false);
    InvalidateView();
}

void BrickConnectSceneControl::ZoomByNotches(float notches)
{
    if (!camera || !std::isfinite(notches) || IsSceneBeingFilled())
        return;
    const float distance = (camera->GetTarget() - camera->GetPosition()).GetLength();
    float step = distance - distance / std::pow(kZoomPerNotch, notches);
    if (step > 0.0f)
        step = std::min(step, GetRoomBeforeModel());
    Zoom(step);
}

float BrickConnectSceneControl::GetRoomBeforeModel() const
{
    constexpr float unlimited = std::numeric_limits<float>::max();
    if (!scene || scene->IsEmpty())
        return unlimited;
    BoundingBox box;
    scene->GetBoundingBox(box, true);
    const Sphere bounds(box);
    Vector3 way = camera->GetTarget() - camera->GetPosition();
    way.Normalize();
    const Vector3 toCenter = bounds.center - camera->GetPosition();
    const float squaredRadius = bounds.radius * bounds.radius;
    const float squaredDistance = Dot(toCenter, toCenter);
    // An eye already inside the sphere (after focusing on one brick) moves freely.
    if (squaredDistance <= squaredRadius)
        return unlimited;
    const float along = Dot(toCenter, way);
    const float squaredMiss = squaredDistance - along * along;
    if (along <= 0.0f || squaredMiss >= squaredRadius)
        return unlimited;
    const float entry = along - std::sqrt(squaredRadius - squaredMiss);
    return std::max(entry - camera->GetNear(), 0.0f);
}

void BrickConnectSceneControl::FocusOnElement(PrimitiveElement* element, bool zoom)
{
    if (!camera || !element || !element->GetPart())
        return;
    BoundingBox box;
    Matrix3D placement;
    element->GetPart()->GetOrientedBoundingBox(box, placement);
    const Sphere bounds(box);
    camera->SetTarget(bounds, bounds.center * placement, zoom);
    InvalidateView();
}

// Mouse and keys.

PrimitiveElement* BrickConnectSceneControl::PickUnderMouse(const Vector2& point)
{
    if (!camera || !scene)
        return nullptr;
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    GetPickRay(point, origin, direction, length);
    const BasicArray<RefPointer<Part>> noParts;
    return PickElementOnRay(origin, direction, length, nullptr, false, noParts, noParts);
}

void BrickConnectSceneControl::OnMousePressed(const Vector2& point, int button)
{
    // The camera waits for the load's end, which frames the model, rather than pick among
    // bricks the loading thread is placing.
    if (button == kCameraButton && !IsSceneBeingFilled())
    {
        InvalidateView();
        lastMousePosition = point;
        focusCandidate = PickUnderMouse(point);
    }
    BufferedAbleRenderControl::OnMousePressed(point, button);
}

void BrickConnectSceneControl::OnMouseMoved(const Vector2& point)
{
    if ((GetPressedButtons() & (1u << kCameraButton)) && camera && !IsSceneBeingFilled())
    {
        if (focusCandidate && DistanceSquared(lastMousePosition, point) > kClickSquaredDistance)
            focusCandidate = nullptr;
        const bool xChanged = point.x != lastMousePosition.x;
        const bool yChanged = point.y != lastMousePosition.y;
        const bool shift = GetManager() && (GetManager()->GetModifiers() & KeyModifierShift);
        if (shift)
        {
            // Panning leaves the grid where it was.
            if (xChanged)
                camera->PanHorizontally(lastMousePosition.x, point.x);
            if (yChanged)
                camera->PanVertically(lastMousePosition.y, point.y);
            if (xChanged || yChanged)
                camera->UpdateView();
        }
        else
        {
            if (xChanged)
                RotateLeftRight((lastMousePosition.x - point.x) * kOrbitPerPixel);
            if (yChanged)
                RotateUpDown((lastMousePosition.y - point.y) * kOrbitPerPixel);
        }
        if (xChanged || yChanged)
            motionResolution.SetDragging(true);
        InvalidateView();
        lastMousePosition = point;
    }
    BufferedAbleRenderControl::OnMouseMoved(point);
}

void BrickConnectSceneControl::OnMouseReleased(const Vector2& point, int button)
{
    if (button == kCameraButton && !IsSceneBeingFilled())
    {
        InvalidateView();
        // The candidate is only used when the same pick finds it again, so it is alive.
        if (focusCandidate && PickUnderMouse(point) == focusCandidate)
        {
            FocusOnElement(focusCandidate, zoomToSelection);
            UpdateGrid(false);
        }
        focusCandidate = nullptr;
        motionResolution.SetDragging(false);
    }
    BufferedAbleRenderControl::OnMouseReleased(point, button);
}

void BrickConnectSceneControl::OnMouseWheel(int axis, float delta)
{
    if (axis == 0)
    {
        ZoomByNotches(delta);
        delta *= kWheelZoomFactor;
    }
    BufferedAbleRenderControl::OnMouseWheel(axis, delta);
}

void BrickConnectSceneControl::OnKeyPressed(KeyCode key, u32 modifiers, bool repeat)
{
    // The current tool hears Escape before it is left, so that it can give up what it
    // holds instead of finishing it.
    BufferedAbleRenderControl::OnKeyPressed(key, modifiers, repeat);
    if (key == Key::Escape && sceneManager)
        sceneManager->SetCurrentTool(nullptr);
}

void BrickConnectSceneControl::OnChar(u16 character, u32 modifiers, bool repeat)
{
    if (developerMode && (modifiers == 0 || modifiers == KeyModifierShift))
        RunDeveloperKey(character);
    BufferedAbleRenderControl::OnChar(character, modifiers, repeat);
}

// Developer displays, one key each; other keys do nothing here.
void BrickConnectSceneControl::RunDeveloperKey(u16 character)
{
    using View = BrickConnectSceneControl;
    // The shapes most keys share: flip a bit of a display mask, step the debug colours
    // through one or two modes and back to none, step an overlay field, toggle a display.
    static constexpr auto flip = [](View& view, u32& mask, u32 bit) {
        mask ^= bit;
        view.RebuildSceneMeshes();
    };
    static constexpr auto cycle = [](View& view, u32 first, u32 second) {
        const u32 mode = view.debugColourMode;
        view.debugColourMode = mode == first ? second : (mode == second && second != 0 ? 0 : first);
        view.RebuildSceneMeshes();
    };
    static constexpr auto step = [](View& view, u32 field) {
        view.physicsOverlayMask =
            StepOverlayField(view.physicsOverlayMask, kOverlayFieldMasks[field], kOverlayFieldSteps[field]);
        view.RebuildSceneMeshes();
    };
    static constexpr auto toggle = [](View& view, bool& shown) {
        shown = !shown;
        view.RebuildSceneMeshes();
    };
    struct DeveloperKey
    {
        char key;
        void (*run)(View&);
    };
    static constexpr DeveloperKey kDeveloperKeys[] = {
        {'1', [](View& v) { step(v, 0); }},
        {'2', [](View& v) { step(v, 1); }},
        {'3', [](View& v) { step(v, 2); }},
        {'k', [](View& v) { flip(v, v.patchMask, 1); }},
        {'q', [](View& v) { flip(v, v.patchMask, 2); }},
        {'Q', [](View& v) { flip(v, v.patchMask, 4); }},
        {'K', [](View& v) { flip(v, v.patchMask, 8); }},
        {'c', [](View& v) { flip(v, v.physicsOverlayMask, 1); }},
        {'b', [](View& v) { flip(v, v.physicsOverlayMask, 8); }},
        {'h', [](View& v) { cycle(v, 3, 0); }},
        {'o', [](View& v) { cycle(v, 4, 0); }},
        {'r', [](View& v) { cycle(v, 1, 2); }},
        {'v', [](View& v) { cycle(v, 5, 6); }},
        {'P', [](View& v) { toggle(v, v.showPathOverlay); }},
        {'W', [](View& v) { toggle(v, v.wireframe); }},
        {'G',
         [](View& v) {
             v.gridShown = !v.gridShown;
             if (v.gridShown)
                 v.currentGrid = v.dynamicGrid;
             else
                 v.currentGrid = v.emptyGrid;
             v.InvalidateView();
         }},
        {'M',
         [](View& v) {
             v.ReleaseIsolation();
             v.isolateMode = false;
             v.RebuildSceneMeshes();
         }},
        {'V',
         [](View& v) {
             v.physicsDebugFlag = !v.physicsDebugFlag;
             if (v.debugColourMode == 5 || v.debugColourMode == 6)
                 v.RebuildSceneMeshes();
         }},
        {'g',
         [](View& v) {
             v.showBrickMeshes = !v.showBrickMeshes;
             v.UpdateStatistics();
             v.InvalidateView();
         }},
        {'p',
         [](View& v) {
             v.showLivePhysics = !v.showLivePhysics;
             v.InvalidateView();
         }},
        {'j',
         [](View& v) {
             if (!v.camera)
                 return;
             v.camera->SetPosition(Vector3(1.0f, 0.0f, 10.0f));
             v.camera->SetTargetOnly(Vector3(1.0f, 0.0f, 0.0f));
             v.camera->UpdateView();
         }},
        // Ends a running simulation as failed; the scene tells the view of the moves.
        {'l',
         [](View& v) {
             if (v.scene)
                 v.scene->StopSolver(false);
         }},
        {'J',
         [](View& v) {
             v.visualDebugger->ClearAll();
             v.InvalidateView();
         }},
        {'R', [](View& v) { v.ResetCamera(); }},
        {'S', [](View& v) { v.ToggleStatisticsPanel(); }},
        {'A', [](View& v) { v.ShowNextDeveloperReportPage(); }},
        {'m', [](View& v) { v.ToggleIsolateSelection(false); }},
        {'t', [](View& v) { v.TogglePostProcessingChooser(); }},
        {'x', [](View& v) { v.ReloadPostProcessor(); }},
    };
    for (const DeveloperKey& entry : kDeveloperKeys)
    {
        if (static_cast<u16>(entry.key) == character)
            return entry.run(*this);
    }
}

} // namespace VARO
