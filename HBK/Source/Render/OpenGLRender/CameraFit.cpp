/*
 * Finds the eye position from which all the spheres shown fit the view. The constructor lays four
 * side planes through the wanted centre, turned like the camera's frustum, and Add pushes them
 * outward. ApplyTo then intersects the left and right sides in one line and the bottom and top
 * sides in another, and takes the eye from the one that lies farther out.
 */
#include "Render/OpenGLRender/CameraFit.h"

#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Matrix3D.h"
#include "Render/OpenGLRender/Camera.h"

#include <cmath>

namespace VARO {

namespace {

constexpr float kHalfTurn = 3.1415927f;

} // namespace

CameraFit::CameraFit(const Camera& camera, const Vector3& fitCenter, float width, float height, float share)
    : center(fitCenter)
{
    Matrix3D inverse;
    inverse.Invert(camera.GetViewMatrix());
    const float focalLength = camera.GetFocalLength();
    const float horizontalHalf = std::atan(share * Camera::kFrameWidth / (2.0f * focalLength));
    // The angle between a side's normal and the viewing axis. With focal length 35 and share 1 the
    // half angle is 26.6 degrees and b is 63.4, which gives the first normal as (0.894, 0,
    // -0.447), pointing into the frustum.
    const float b = (kHalfTurn - 2.0f * horizontalHalf) / 2.0f;
    const float verticalHalf = std::atan(share * Camera::kFrameWidth * height / (2.0f * width * focalLength));
    const float e = (kHalfTurn - 2.0f * verticalHalf) / 2.0f;

    const Vector3 eyeNormals[4] = {
        Vector3(std::sin(b), 0.0f, -std::cos(b)),
        Vector3(-std::sin(b), 0.0f, -std::cos(b)),
        Vector3(0.0f, -std::sin(e), -std::cos(e)),
        Vector3(0.0f, std::sin(e), -std::cos(e)),
    };
    for (int i = 0; i < 4; ++i)
    {
        Vector3 normal = eyeNormals[i].GetRotated(inverse);
        normal.Normalize();
        planes[i] = Plane(normal, camera.GetPosition());
        // Only the orientation comes from the camera; from here on each side starts at the centre.
        planes[i].SetPoint(center);
    }
}

void CameraFit::ApplyTo(Camera& camera) const
{
    if (count == 0)
        return;
    Vector3 p1, d1, p2, d2;
    IntersectPlanes(planes[0], planes[1], p1, d1);
    IntersectPlanes(planes[2], planes[3], p2, d2);

    // Closest points of the two lines, each given as p and p + 10 d.
    const Vector3 p13 = p1 - p2;
    const Vector3 p43 = d2 * 10.0f;
    const Vector3 p21 = d1 * 10.0f;
    const float d1343 = Dot(p13, p43);
    const float d4321 = Dot(p43, p21);
    const float d1321 = Dot(p13, p21);
    const float d4343 = Dot(p43, p43);
    const float d2121 = Dot(p21, p21);
    // One line runs along the eye's y axis and the other along its x axis, so they are never
    // parallel and the divisor is not 0.
    const float mua = (d1343 * d4321 - d1321 * d4343) / (d2121 * d4343 - d4321 * d4321);
    const float mub = (d1343 + d4321 * mua) / d4343;
    const Vector3 pa = p1 + p21 * mua;
    const Vector3 pb = p2 + p43 * mub;

    // The eye moves; it keeps looking the way it did.
    const Vector3 position = (pa - center).GetSquaredLength() > (pb - center).GetSquaredLength() ? pa : pb;
    // The direction has to be read before the eye is moved.
    Vector3 direction = camera.GetTarget() - camera.GetPosition();
    direction.Normalize();
    camera.SetPosition(position);
    // The target becomes the point on the new line of sight that is nearest to the centre.
    camera.SetTargetOnly(position + direction * Dot(direction, center - position));
}

} // namespace VARO
