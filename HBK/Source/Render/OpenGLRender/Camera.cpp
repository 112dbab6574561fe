/*
 * Moves an eye about a target, or both together, and derives the view and projection matrices from
 * them. Rotating, zooming and SetTarget end in UpdateView, which limits the distance and rebuilds
 * the view matrix. Panning and FrameBox change only the points, so the view matrix is stale until
 * the caller updates it. Vertical and in-place rotation read that matrix, so it has to match the
 * eye and target before they run.
 */
#include "Render/OpenGLRender/Camera.h"

#include "Render/OpenGLRender/CameraFit.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// sin(pi/16): a framed sphere fills a half angle of 11.25 degrees.
constexpr float kFramedSphereSine = 0.19509032f;
// The framing distance of a sphere of radius 10, used for a sphere without size.
constexpr float kDefaultFramingDistance = 51.258308f;
constexpr float kHorizontalPanFactor = 0.000347f;
constexpr float kVerticalPanFactor = 0.000325f;

int SignOf(float value)
{
    return (value > 0.0f) - (value < 0.0f);
}

} // namespace

Camera::Camera(float nearValue, float farValue, float focal, float maximum, u32 cameraMode)
    : mode(cameraMode), nearDistance(nearValue), farDistance(farValue), focalLength(focal), maxDistance(maximum)
{
}

// The copy starts with a fresh Object base; only the camera's own values are taken over.
Camera::Camera(const Camera& other)
    : Object(), mode(other.mode), projection(other.projection), view(other.view), nearDistance(other.nearDistance),
      farDistance(other.farDistance), focalLength(other.focalLength), maxDistance(other.maxDistance),
      target(other.target), position(other.position), up(other.up)
{
}

void Camera::SetView(const Vector3& eye, const Vector3& point, const Vector3& upVector)
{
    position = eye;
    target = point;
    up = upVector;
    UpdateView();
}

void Camera::SetViewAndFocalLength(const Vector3& eye, const Vector3& point, const Vector3& upVector, float focal)
{
    focalLength = focal;
    SetView(eye, point, upVector);
}

void Camera::UpdateView()
{
    // Only the eye is moved to meet the limits, along the line to the target. With a maximum of
    // 100, an eye 250 away comes in to 100, and one 0.5 away backs off to 1.
    Vector3 offset = target - position;
    const float length = offset.GetLength();
    float clamped = length;
    if (length < 1.0f)
        clamped = 1.0f;
    else if (length > maxDistance)
        clamped = maxDistance;
    offset.SetLength(clamped);
    position = target - offset;
    view.SetLookAt(position, target, up);
}

void Camera::UpdateProjection(float width, float height)
{
    const float fovX = GetFieldOfView();
    // The frame's height follows the view's shape. At 800 by 400 it is 17.5, so a focal length of
    // 35 gives 2 atan(0.25), about 28 degrees, against 53 across.
    const float fovY = 2.0f * std::atan(kFrameWidth * height / (2.0f * width * focalLength));
    projection.SetPerspective(fovX, fovY, nearDistance, farDistance);
}

float Camera::GetFieldOfView() const
{
    return 2.0f * std::atan(kFrameWidth / (2.0f * focalLength));
}

Matrix3D Camera::GetInverseView() const
{
    Matrix3D inverse;
    inverse.Invert(view);
    return inverse;
}

void Camera::TurnTargetInEyeSpace(const Matrix3D& rotation)
{
    // In eye space the eye is the origin, so rotating the target there turns the gaze and leaves
    // the eye in place.
    Vector3 eyeTarget = target * view;
    eyeTarget.Rotate(rotation);
    target = eyeTarget * GetInverseView();
}

void Camera::RotateHorizontally(float angle)
{
    Matrix3D rotation;
    rotation.SetRotation(up, angle);
    if (mode == kFreeOrbit || mode == kUprightOrbit)
        position = target + (position - target).GetRotated(rotation);
    else if (mode == kInPlace)
        TurnTargetInEyeSpace(rotation);
    UpdateView();
}

void Camera::RotateVertically(float angle)
{
    Matrix3D rotation;
    rotation.SetRotationX(angle);
    const Matrix3D inverse = GetInverseView();
    if (mode == kFreeOrbit || mode == kUprightOrbit)
    {
        const Vector3 oldOffset = position - target;
        // The offset is laid on the eye's z axis, tilted about its x axis and only then turned
        // into world space. Its length, and so the distance to the target, is kept.
        const Vector3 offset = Vector3(0.0f, 0.0f, oldOffset.GetLength()).GetRotated(rotation).GetRotated(inverse);
        if (mode == kFreeOrbit)
        {
            position = target + offset;
            // This is the y axis of the view before the turn. Carrying it along lets the free
            // orbit pass over the top.
            up = Vector3(0.0f, 1.0f, 0.0f).GetRotated(inverse);
        }
        else if (SignOf(offset.x) == SignOf(oldOffset.x) && SignOf(offset.z) == SignOf(oldOffset.z))
        {
            // Refused otherwise: the upright eye never passes over the pole.
            position = target + offset;
        }
    }
    else if (mode == kInPlace)
    {
        TurnTargetInEyeSpace(rotation);
    }
    UpdateView();
}

void Camera::Zoom(float amount)
{
    Vector3 offset = target - position;
    if (mode == kFreeOrbit || mode == kUprightOrbit)
    {
        // A positive amount moves closer, but the floor of 1 keeps the eye from passing through
        // the target: from 10, an amount of 4 gives 6 and an amount of 30 gives 1.
        offset.SetLength(std::max(1.0f, offset.GetLength() - amount));
        position = target - offset;
    }
    else if (mode == kInPlace)
    {
        // Eye and target advance together, so their distance stays the same.
        offset.SetLength(amount);
        position += offset;
        target += offset;
    }
    UpdateView();
}

void Camera::PanHorizontally(float from, float to)
{
    const Vector3 offset = target - position;
    Vector3 step = Cross(offset, up);
    // The step grows with the distance to the target: going from 100 to 80 at distance 50 slides
    // 20 * 50 * 0.000347 = 0.347 units.
    step.SetLength((from - to) * offset.GetLength() * kHorizontalPanFactor);
    position += step;
    target += step;
}

void Camera::PanVertically(float from, float to)
{
    const Vector3 offset = target - position;
    const Vector3 right = Cross(offset, up);
    // Crossing with the offset a second time gives the screen's downward direction, so a positive
    // difference slides both points down.
    Vector3 step = Cross(offset, right);
    step.SetLength((from - to) * offset.GetLength() * kVerticalPanFactor);
    position += step;
    target += step;
}

void Camera::SetTarget(const Sphere& bounds, const Vector3& point, bool frame)
{
    target = point;
    if (frame)
    {
        Vector3 offset = position - target;
        // Only the radius of the bounds counts; the view is centred on the given point, not on the
        // sphere's own centre.
        offset.SetLength(bounds.radius != 0.0f ? bounds.radius / kFramedSphereSine : kDefaultFramingDistance);
        position = target + offset;
    }
    UpdateView();
}

void Camera::FrameBox(const Vector3& center, const BasicArray<Sphere>& spheres, float width, float height,
                      float share)
{
    CameraFit fit(*this, center, width, height, share);
    for (const Sphere& sphere : spheres)
        fit.Add(sphere);
    fit.ApplyTo(*this);
}

Vector3 Camera::GetScreenUp() const
{
    Vector3 back = position - target;
    back.Normalize();
    // Taking away the part of up that lies along the viewing axis leaves the part perpendicular to
    // it.
    Vector3 screenUp = up - back * Dot(up, back);
    screenUp.Normalize();
    return screenUp;
}

} // namespace VARO
