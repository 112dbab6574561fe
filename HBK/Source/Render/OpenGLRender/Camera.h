#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Sphere.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

// The perspective camera of the 3D views: eye, target, up and a focal length
// against a frame 35 mm wide. It computes its projection and view matrices on
// request and draws nothing.
class Camera : public virtual Object
{
public:
    enum Mode : u32
    {
        kFreeOrbit = 0,
        kUprightOrbit = 1,
        kInPlace = 2,
    };

    // The frame the focal length is measured against, in millimetres.
    static constexpr float kFrameWidth = 35.0f;

    Camera(float nearDistance, float farDistance, float focalLength, float maxDistance, u32 mode);
    Camera(const Camera& other);
    Camera& operator=(const Camera&) = delete;

    void SetView(const Vector3& position, const Vector3& target, const Vector3& up);
    void SetViewAndFocalLength(const Vector3& position, const Vector3& target, const Vector3& up,
                               float focalLength);
    // Keeps the eye between 1 and the maximum distance from the target, then
    // rebuilds the view matrix.
    void UpdateView();
    void UpdateProjection(float width, float height);
    float GetFieldOfView() const;

    void RotateHorizontally(float angle);
    void RotateVertically(float angle);
    void Zoom(float amount);
    // Both slide position and target; the caller rebuilds the view.
    void PanHorizontally(float from, float to);
    void PanVertically(float from, float to);

    void SetTarget(const Sphere& bounds, const Vector3& target, bool frame);
    // Backs the eye off along the current viewing direction until every sphere
    // fits the frustum, centred on it; the caller rebuilds the view. An empty array
    // moves nothing. With a share below 1 the spheres fit the middle share of the
    // view's width and height, leaving the rest as an even margin around them.
    void FrameBox(const Vector3& center, const BasicArray<Sphere>& spheres, float width, float height,
                  float share = 1.0f);

    Vector3 GetScreenUp() const;

    const Vector3& GetPosition() const { return position; }
    const Vector3& GetTarget() const { return target; }
    const Vector3& GetUp() const { return up; }
    void SetPosition(const Vector3& eye) { position = eye; }
    void SetTargetOnly(const Vector3& point) { target = point; }
    float GetFocalLength() const { return focalLength; }
    void SetFocalLength(float length) { focalLength = length; }
    float GetNear() const { return nearDistance; }
    float GetFar() const { return farDistance; }
    u32 GetMode() const { return mode; }
    const Matrix3D& GetViewMatrix() const { return view; }
    const Matrix3D& GetProjectionMatrix() const { return projection; }

private:
    Matrix3D GetInverseView() const;
    // Turns the target about the eye with a rotation given in eye space.
    void TurnTargetInEyeSpace(const Matrix3D& rotation);

    u32 mode;
    Matrix3D projection;
    Matrix3D view;
    float nearDistance;
    float farDistance;
    float focalLength;
    float maxDistance;
    Vector3 target{0.0f, 0.0f, 0.0f};
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
};

} // namespace VARO
