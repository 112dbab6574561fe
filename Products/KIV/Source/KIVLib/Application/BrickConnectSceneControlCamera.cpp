/*
 * Places the view's camera and hands out its position, target and up vector. FrameScene does the
 * placing for a given camera and viewport size; ResetCamera runs it on the view's own camera and
 * then refreshes the grid. Mouse and key events pass through unchanged to
 * BufferedAbleRenderControl.
 */
#include "KIVLib/Application/BrickConnectSceneControl.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Sphere.h"
#include "Render/OpenGLRender/Camera.h"

namespace VARO {

void BrickConnectSceneControl::FrameScene(Camera* target, float width, float height)
{
    if (!target)
        return;
    // With no model there is nothing to measure, so the camera gets a fixed place and the size
    // goes unused. The view is not updated on this path; ResetCamera does that itself after the
    // call.
    if (!scene || scene->IsEmpty())
    {
        target->SetPosition(Vector3(40.0f, 40.0f, 40.0f));
        target->SetTargetOnly(Vector3());
        return;
    }
    BoundingBox box;
    scene->GetBoundingBox(box, true);
    const Sphere bounds(box);
    // Keep the viewing direction, look at the model's centre, then back off until it fits.
    const Vector3 offset = target->GetPosition() - target->GetTarget();
    // Position and target move together. A camera at (40, 40, 40) looking at (0, 0, 0) has the
    // offset (40, 40, 40); a model centred on (10, 0, 5) puts it at (50, 40, 45).
    target->SetView(bounds.center + offset, bounds.center, target->GetUp());
    target->UpdateView();
    BasicArray<Sphere> spheres;
    spheres.Append(bounds);
    target->FrameBox(bounds.center, spheres, width, height);
}

void BrickConnectSceneControl::ResetCamera()
{
    if (!camera)
        return;
    FrameScene(camera.Get(), GetSize().x, GetSize().y);
    camera->UpdateView();
    UpdateGrid(false);
}

void BrickConnectSceneControl::SetCameraLookAt(const Vector3&, const Vector3&, const Vector3&) {}

// The camera must be set before this or the two getters below are called; ResetCamera alone
// tolerates its absence.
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

void BrickConnectSceneControl::RotateLeftRight(float) {}

void BrickConnectSceneControl::RotateUpDown(float) {}

void BrickConnectSceneControl::Zoom(float) {}

void BrickConnectSceneControl::FocusOnElement(PrimitiveElement*, bool) {}

void BrickConnectSceneControl::ApplyStoredCamera(StorageScene2*)
{
    ResetCamera();
}

void BrickConnectSceneControl::OnMousePressed(const Vector2& point, int button)
{
    BufferedAbleRenderControl::OnMousePressed(point, button);
}

void BrickConnectSceneControl::OnMouseMoved(const Vector2& point)
{
    BufferedAbleRenderControl::OnMouseMoved(point);
}

void BrickConnectSceneControl::OnMouseReleased(const Vector2& point, int button)
{
    BufferedAbleRenderControl::OnMouseReleased(point, button);
}

void BrickConnectSceneControl::OnMouseWheel(int axis, float delta)
{
    BufferedAbleRenderControl::OnMouseWheel(axis, delta);
}

void BrickConnectSceneControl::OnKeyPressed(KeyCode key, u32 modifiers, bool repeat)
{
    BufferedAbleRenderControl::OnKeyPressed(key, modifiers, repeat);
}

void BrickConnectSceneControl::OnChar(u16 character, u32 modifiers, bool repeat)
{
    BufferedAbleRenderControl::OnChar(character, modifiers, repeat);
}

} // namespace VARO
