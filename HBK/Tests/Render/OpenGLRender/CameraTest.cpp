/*
 * Checks the camera's geometry by placing a camera, applying a move and comparing eye, target or
 * matrices with values worked out by hand. Cameras come from MakeCamera and differ in their mode.
 * In mode 0 a vertical orbit may pass over the target, and in mode 1 it may not. Mode 2 turns
 * horizontally about the eye, and its zoom carries the target along. Nearly all tests call SetView
 * first, because the moves start from the current eye and target.
 */
#include "Render/OpenGLRender/Camera.h"

#include "Base/RefPointer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VARO;

namespace {

// Default slack for one coordinate. Checks at distances near 1400 pass a larger one, since
// neighbouring floats there are already about 0.0001 apart.
constexpr float kTolerance = 1e-3f;

RefPointer<Camera> MakeCamera(u32 mode)
{
    // 0.9 and 1500 are the near and far depths, 80 is the focal length and 1400 the largest
    // distance between eye and target. The expected values below repeat these numbers, so a change
    // here must be carried into them.
    return Make<Camera>(0.9f, 1500.0f, 80.0f, 1400.0f, mode);
}

float Distance(const Camera& camera)
{
    return (camera.GetTarget() - camera.GetPosition()).GetLength();
}

void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance = kTolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace

TEST(CameraTest, NewCameraHasIdentityMatricesUntilUpdated)
{
    RefPointer<Camera> camera = MakeCamera(1);
    EXPECT_EQ(Matrix3D::GetIdentity(), camera->GetViewMatrix());
    EXPECT_EQ(Matrix3D::GetIdentity(), camera->GetProjectionMatrix());
}

TEST(CameraTest, ProjectionFollowsFocalLengthAndAspect)
{
    RefPointer<Camera> camera = MakeCamera(1);
    camera->UpdateProjection(800.0f, 600.0f);
    const Matrix3D& m = camera->GetProjectionMatrix();
    // The focal length enters doubled: 2 * 80 / 35 = 4.571. The vertical scale is that times 800 /
    // 600, which is 6.095.
    EXPECT_NEAR(160.0f / 35.0f, m.m[0], 1e-4f);
    EXPECT_NEAR(160.0f / 35.0f * 800.0f / 600.0f, m.m[5], 1e-4f);
    // With w = -z from m[11], these depth terms send z = -0.9 to depth 0 and z = -1500 to depth 1.
    EXPECT_NEAR(1500.0f / (0.9f - 1500.0f), m.m[10], 1e-5f);
    EXPECT_EQ(-1.0f, m.m[11]);
    EXPECT_NEAR(0.9f * 1500.0f / (0.9f - 1500.0f), m.m[14], 1e-4f);
    EXPECT_EQ(0.0f, m.m[15]);
    // The full angle across the width, about 0.431 radians. The tangent of its half is the inverse
    // of m[0], so the two must agree.
    EXPECT_NEAR(2.0f * std::atan(35.0f / 160.0f), camera->GetFieldOfView(), 1e-6f);
}

TEST(CameraTest, ViewClampsTheDistanceAlongTheViewingLine)
{
    struct Case
    {
        Vector3 eye;
        Vector3 expectedEye;
    };
    const Vector3 target(5.0f, 2.0f, 0.0f);
    // An eye 0.5 away is pushed out to 1, one 2000 away is pulled in to 1400, and one 30 away
    // stays. An eye on the target gives no direction to move along, so it is left where it is.
    const Case cases[] = {
        {Vector3(5.0f, 2.0f, 0.5f), Vector3(5.0f, 2.0f, 1.0f)},
        {Vector3(5.0f, 2.0f, 2000.0f), Vector3(5.0f, 2.0f, 1400.0f)},
        {Vector3(5.0f, 2.0f, 30.0f), Vector3(5.0f, 2.0f, 30.0f)},
        {target, target},
    };
    for (const Case& c : cases)
    {
        RefPointer<Camera> camera = MakeCamera(1);
        camera->SetView(c.eye, target, Vector3(0.0f, 1.0f, 0.0f));
        ExpectNear(c.expectedEye, camera->GetPosition(), 1e-2f);
        ExpectNear(target, camera->GetTarget());
    }
}

TEST(CameraTest, ViewMatrixTakesTheEyeToTheOrigin)
{
    RefPointer<Camera> camera = MakeCamera(1);
    camera->SetView(Vector3(10.0f, 20.0f, 30.0f), Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 1.0f, 0.0f));
    // Points are row vectors and multiply the matrix from the left.
    ExpectNear(Vector3(0.0f, 0.0f, 0.0f), camera->GetPosition() * camera->GetViewMatrix());
    const float distance = Distance(*camera);
    // The camera looks down its own -z, so the target lands straight ahead at minus the distance.
    ExpectNear(Vector3(0.0f, 0.0f, -distance), camera->GetTarget() * camera->GetViewMatrix());
}

TEST(CameraTest, ZoomKeepsTheEyeBetweenOneAndTheMaximum)
{
    RefPointer<Camera> camera = MakeCamera(1);
    camera->SetView(Vector3(0.0f, 0.0f, 3.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    // Five units forward from a distance of 3 would pass through the target, so the eye stops at
    // 1.
    camera->Zoom(5.0f);
    EXPECT_NEAR(1.0f, Distance(*camera), 1e-5f);

    camera->SetView(Vector3(0.0f, 0.0f, 1395.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    // A negative zoom backs away: 1395 + 10 would be 1405, and the limit holds it at 1400.
    camera->Zoom(-10.0f);
    EXPECT_NEAR(1400.0f, Distance(*camera), 1e-2f);

    RefPointer<Camera> inPlace = MakeCamera(2);
    inPlace->SetView(Vector3(0.0f, 0.0f, 10.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    // In mode 2 eye and target advance together, 10 to 6 and 0 to -4, so the distance between them
    // stays 10.
    inPlace->Zoom(4.0f);
    ExpectNear(Vector3(0.0f, 0.0f, 6.0f), inPlace->GetPosition());
    ExpectNear(Vector3(0.0f, 0.0f, -4.0f), inPlace->GetTarget());
}

TEST(CameraTest, UprightOrbitRefusesThePoleAndFreeOrbitPassesIt)
{
    // This eye stands about 0.46 radians above the horizon. A tilt of -2 raises it to 2.46, past
    // the pole at 1.57, while the tilt of -0.1 at the end stays below it.
    const Vector3 eye(0.0f, 5.0f, 10.0f);
    // Tilting far enough carries the eye over the top of the target.
    const float angle = -2.0f;

    RefPointer<Camera> upright = MakeCamera(1);
    upright->SetView(eye, Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    const Vector3 before = upright->GetPosition();
    upright->RotateVertically(angle);
    // A refused tilt leaves the eye where it was instead of moving it part of the way to the pole.
    ExpectNear(before, upright->GetPosition());
    ExpectNear(Vector3(0.0f, 1.0f, 0.0f), upright->GetUp());

    RefPointer<Camera> free = MakeCamera(0);
    free->SetView(eye, Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    // The inverse view matrix turns the view's own up axis into world space. It has to be taken
    // before the tilt, because the free mode is expected to keep that earlier screen up as its new
    // up vector.
    Matrix3D inverse;
    inverse.Invert(free->GetViewMatrix());
    const Vector3 screenUpBefore = Vector3(0.0f, 1.0f, 0.0f).GetRotated(inverse);
    free->RotateVertically(angle);
    EXPECT_LT(free->GetPosition().z, 0.0f);
    ExpectNear(screenUpBefore, free->GetUp());
    EXPECT_NEAR(before.GetLength(), Distance(*free), 1e-3f);

    // A small tilt is allowed in the upright mode.
    upright->RotateVertically(-0.1f);
    EXPECT_GT(upright->GetPosition().y, before.y);
}

TEST(CameraTest, HorizontalTurnAndItsOppositeReturn)
{
    for (u32 mode : {0u, 1u, 2u})
    {
        RefPointer<Camera> camera = MakeCamera(mode);
        // In place the turn is about the eye's own vertical, which matches the
        // world's only for a level view.
        const float eyeHeight = mode == 2 ? 0.0f : 4.0f;
        camera->SetView(Vector3(3.0f, eyeHeight, 12.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
        const Vector3 eye = camera->GetPosition();
        const Vector3 target = camera->GetTarget();
        camera->RotateHorizontally(0.7f);
        // The pivot is what must stay fixed: the eye in mode 2, the target in the other two.
        if (mode == 2)
            ExpectNear(eye, camera->GetPosition());
        else
            ExpectNear(target, camera->GetTarget());
        camera->RotateHorizontally(-0.7f);
        ExpectNear(eye, camera->GetPosition());
        ExpectNear(target, camera->GetTarget());
    }
}

TEST(CameraTest, PanMovesWithThePointerAndDistance)
{
    RefPointer<Camera> camera = MakeCamera(1);
    camera->SetView(Vector3(0.0f, 0.0f, 1000.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    // Equal arguments mean the pointer has not moved, so nothing may shift.
    camera->PanHorizontally(100.0f, 100.0f);
    ExpectNear(Vector3(0.0f, 0.0f, 1000.0f), camera->GetPosition());
    camera->PanHorizontally(101.0f, 100.0f);
    // The eye looks down -z with y up, so the screen's right is +x.
    ExpectNear(Vector3(0.347f, 0.0f, 1000.0f), camera->GetPosition(), 1e-4f);
    ExpectNear(Vector3(0.347f, 0.0f, 0.0f), camera->GetTarget(), 1e-4f);
    camera->PanVertically(101.0f, 100.0f);
    // The sideways 0.347 remains from the pan before. A first argument above the second moves the
    // view down here, where it moved it right in the horizontal pan.
    ExpectNear(Vector3(0.347f, -0.325f, 0.0f), camera->GetTarget(), 1e-4f);
}

TEST(CameraTest, SetTargetFramesBySphereRadius)
{
    struct Case
    {
        float radius;
        float distance;
    };
    // Both distances are a radius divided by 0.19509: 1.9509 gives 10, and a radius of zero works
    // out as if it were 10, giving 51.258.
    for (const Case& c : {Case{0.0f, 51.258308f}, Case{1.9509032f, 10.0f}})
    {
        RefPointer<Camera> camera = MakeCamera(1);
        camera->SetView(Vector3(0.0f, 0.0f, 100.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
        const Vector3 newTarget(5.0f, 0.0f, 0.0f);
        camera->SetTarget(Sphere(Vector3(), c.radius), newTarget, true);
        ExpectNear(newTarget, camera->GetTarget());
        // The eye stays on the line from the new target to the old eye, (0, 0, 100) - (5, 0, 0),
        // and only its distance changes.
        ExpectNear(newTarget + Vector3(-5.0f, 0.0f, 100.0f) * (c.distance / Vector3(-5.0f, 0.0f, 100.0f).GetLength()),
                   camera->GetPosition());
    }
}

TEST(CameraTest, FrameBoxBacksOffToFitOneSphere)
{
    RefPointer<Camera> camera = MakeCamera(1);
    camera->SetView(Vector3(30.0f, 40.0f, 50.0f), Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
    // Taken before FrameBox moves the camera, since framing must keep this viewing direction.
    Vector3 direction = camera->GetTarget() - camera->GetPosition();
    direction.Normalize();

    const Vector3 center(4.0f, -2.0f, 3.0f);
    const float radius = 6.0f;
    BasicArray<Sphere> spheres;
    spheres.Append(Sphere(center, radius));
    const float width = 800.0f;
    const float height = 600.0f;
    camera->FrameBox(center, spheres, width, height);

    // The narrower half angle decides the fit. Across the width it is atan(0.219), down the height
    // atan(0.164), so the height wins. A sphere touching the edge of the view is radius /
    // sin(angle) away, here about 37.
    const float halfAngle = std::min(std::atan(35.0f / 160.0f), std::atan(35.0f * height / (2.0f * width * 80.0f)));
    ExpectNear(center, camera->GetTarget(), 1e-2f);
    ExpectNear(center - direction * (radius / std::sin(halfAngle)), camera->GetPosition(), 2e-2f);
}

TEST(CameraTest, FrameBoxWithoutSpheresMovesNothing)
{
    RefPointer<Camera> camera = MakeCamera(1);
    camera->SetView(Vector3(0.0f, 0.0f, 20.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    // The centre differs from the current target on purpose: with no spheres it must not be taken
    // over.
    camera->FrameBox(Vector3(3.0f, 3.0f, 3.0f), BasicArray<Sphere>(), 800.0f, 600.0f);
    camera->UpdateView();
    ExpectNear(Vector3(0.0f, 0.0f, 20.0f), camera->GetPosition());
    ExpectNear(Vector3(), camera->GetTarget());
}

TEST(CameraTest, ScreenUpIsOrthogonalToTheViewingDirection)
{
    RefPointer<Camera> camera = MakeCamera(1);
    camera->SetView(Vector3(0.0f, 10.0f, 10.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    const float s = std::sqrt(0.5f);
    // The up vector given is not square to a view that looks down at 45 degrees. The screen's up
    // leans forward by the same angle, which makes its dot product with the viewing direction
    // zero.
    ExpectNear(Vector3(0.0f, s, -s), camera->GetScreenUp());
}
