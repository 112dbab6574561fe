/*
 * Drives a scene control's camera with simulated input, preference changes and stored models, and
 * compares the resulting eye, target, projection and switches with expected values. The fixture
 * sets up scene, controls and view in that order and then connects a log to the view. Tests place
 * bricks, aim the camera with Look, and send input either through the control manager, which
 * tracks held buttons and Shift, or straight to the view's handlers. The framing tests project the
 * model's corners themselves to measure how much of the picture it takes, and a derived fixture
 * adds models that carry a stored camera.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Sphere.h"
#include "Base/Key.h"
#include "Base/Platform.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Core/UndoManager.h"
#include "PhysicsInterfaces/AnimatePhysicsSolver.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/RenderGrid.h"
#include "SceneControlTestSupport.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"
#include "UI/ControlObserver.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using View = BrickConnectSceneControl;

// The log writes this number behind the event's name, as in "Pressed1".
constexpr u32 kCameraButton = 1;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// What the control's default handlers pass on to the control's observers.
class InputLog : public ControlObserver
{
public:
    std::vector<std::string> lines;

    void OnMousePressed(Control*, const Vector2&, int button) override { Add("Pressed", button); }
    void OnMouseReleased(Control*, const Vector2&, int button) override { Add("Released", button); }
    void OnMouseMoved(Control*, const Vector2&) override { lines.push_back("Moved"); }
    void OnMouseWheel(Control*, int axis, float delta) override
    {
        // std::to_string writes a float with six decimals, so a turn of 5 on axis 0 becomes
        // "Wheel0:5.000000"; expected lines must be spelt that way.
        lines.push_back("Wheel" + std::to_string(axis) + ":" + std::to_string(delta));
    }
    void OnKeyPressed(Control*, KeyCode key, u32, bool) override { Add("Key", static_cast<int>(key)); }
    void OnChar(Control*, u16 character, u32, bool) override { Add("Char", character); }

private:
    // The right-hand side is a std::string, so this joins text and does not move the pointer.
    void Add(const char* what, int value) { lines.push_back(what + std::to_string(value)); }
};

class SceneCameraTest : public SceneControlFixture<>
{
protected:
    SceneCameraTest() : SceneControlFixture("scenecamera") {}

    void SetUp() override
    {
        // A fatal failure inside a helper only leaves the helper. The wrapper ends the setup as
        // well, so the lines below do not run without a scene.
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        ProvideGridPicture();
        ASSERT_TRUE(controls->Initialize());
        CreateView();
        ASSERT_TRUE(view->Create(controls->GetBackground(), nullptr, 7, Rect(0.0f, 0.0f, kWidth, kHeight),
                                 Control::InteractionMouse, true));
        ASSERT_TRUE(view->Initialize(scene.Get()));
        log->Connect(view.Get());
    }
    void TearDown() override
    {
        // The log leaves the view first, before the base fixture takes down what the view belongs
        // to.
        log->Disconnect(view.Get());
        SceneControlFixture::TearDown();
    }

    // The driver holds the run's preferences; the view hears of every change.
    void Prefer(const char* key, bool on)
    {
        driver.preferences->SetPreference(String(key), String(on ? "true" : "false"));
    }

    RefPointer<Brick> Put(u32 designID, const Vector3& at) { return PutBrick(designID, Translation(at)); }

    // The centre of the brick's box in the world and its box's bounding sphere.
    static Sphere FocusOf(Brick* brick)
    {
        BoundingBox box;
        Matrix3D placement;
        brick->GetParts()[0]->GetOrientedBoundingBox(box, placement);
        const Sphere local(box);
        // Only the centre is carried into the world; the radius is taken over as it is, which
        // holds for a placement that turns and moves but does not scale. Only the brick's first
        // part is looked at, so it must have one.
        return Sphere(local.center * placement, local.radius);
    }

    Camera& TheCamera() { return *view->GetCamera(); }

    // Also sets the projection for a window of kWidth by kHeight. A test that gives the view
    // another size has to call UpdateProjection again afterwards.
    void Look(const Vector3& eye, const Vector3& target)
    {
        TheCamera().SetView(eye, target, Vector3(0.0f, 1.0f, 0.0f));
        TheCamera().UpdateProjection(kWidth, kHeight);
    }

    // Mouse input as the window sends it, so the held-button mask is the manager's.
    void Press(const Vector2& at) { controls->OnMouseDown(at, kCameraButton); }
    void MoveTo(const Vector2& at) { controls->OnMouseMove(at); }
    void Release(const Vector2& at) { controls->OnMouseUp(at, kCameraButton); }
    void Drag(const Vector2& from, const Vector2& to)
    {
        // The pointer is brought to the start before the button goes down, so the drag is measured
        // from there and not from where an earlier step left it.
        MoveTo(from);
        Press(from);
        MoveTo(to);
        Release(to);
    }
    void HoldShift(bool held)
    {
        // Mouse moves carry no modifiers here, so Shift has to reach the manager as a key event
        // before the move it is meant to affect.
        if (held)
            controls->OnKeyDown(Key::Shift, KeyModifierShift, false);
        else
            controls->OnKeyUp(Key::Shift, 0);
    }

    static void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    // The corners of every collision volume and of every brick's drawn geometry (studs
    // included) in normalised screen coordinates: their lowest and highest x and y.
    void ModelOnScreen(Vector2& lowest, Vector2& highest)
    {
        // Results go out through references because the ASSERT macros need a function returning
        // void. Callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop with it.
        BasicArray<Sphere> points;
        scene->GetCollisionVolumePoints(points, 0.0f);
        ASSERT_FALSE(points.IsEmpty());
        for (const RefPointer<PrimitiveElement>& element : scene->GetPrimitiveElements())
        {
            const BoundingBox& drawn = element->GetPrimitive()->GetBoundingBox();
            Matrix3D world;
            element->GetTransformation(world);
            // The three bits of corner choose the high or low side on x, y and z: corner 5, binary
            // 101, takes the highest x, the lowest y and the highest z.
            for (int corner = 0; corner < 8; ++corner)
            {
                const Vector3 local((corner & 1) ? drawn.max.x : drawn.min.x,
                                    (corner & 2) ? drawn.max.y : drawn.min.y,
                                    (corner & 4) ? drawn.max.z : drawn.min.z);
                points.Append(Sphere(local * world, 0.0f));
            }
        }
        const Matrix3D& projection = TheCamera().GetProjectionMatrix();
        // Both start at the opposite edge, so points inside the picture pull them in. Points
        // outside still widen the range: a lowest value under -1 or a highest over 1 means the
        // model is cut off.
        lowest = Vector2(1.0f, 1.0f);
        highest = Vector2(-1.0f, -1.0f);
        for (const Sphere& point : points)
        {
            const Vector3 eye = point.center * TheCamera().GetViewMatrix();
            ASSERT_LT(eye.z, 0.0f) << "in front of the camera";
            // The camera looks along negative z, so -eye.z is the depth, and the assertion above
            // keeps it positive. With m[0] = 2, a point at x = 3 and z = -10 lands at 0.6.
            const float x = eye.x * projection.m[0] / -eye.z;
            const float y = eye.y * projection.m[5] / -eye.z;
            lowest = Vector2(std::min(lowest.x, x), std::min(lowest.y, y));
            highest = Vector2(std::max(highest.x, x), std::max(highest.y, y));
        }
    }

    // How far the model reaches from the picture's middle, as a share of its half width and height.
    Vector2 ExtentOnScreen()
    {
        Vector2 lowest;
        Vector2 highest;
        ModelOnScreen(lowest, highest);
        // The farther side counts on each axis: a model from -0.7 to 0.5 reaches 0.7, so one that
        // sits off centre is not averaged away.
        return Vector2(std::max(-lowest.x, highest.x), std::max(-lowest.y, highest.y));
    }

    RefPointer<InputLog> log = Make<InputLog>();
};

// A press and release of the camera button on a brick focuses on it; a move of more than
// about 1.7 pixels in between makes it a drag that focuses nothing.
TEST_F(SceneCameraTest, AClickFocusesAndADragDoesNot)
{
    RefPointer<Brick> brick = Put(3001, Vector3());
    view->RebuildSceneMeshes();
    const Sphere focus = FocusOf(brick.Get());
    // The starting target lies beside the brick's middle, so a focus is seen to change it and a
    // drag is seen to leave it.
    const Vector3 aside(0.3f, 0.2f, 0.1f);
    struct Case
    {
        Vector2 move;
        bool click;
    };
    // The squared lengths are 1, 2, 4 and 4. With a limit of about 1.7 pixels, or 2.9 squared, the
    // diagonal move of 1.41 pixels is still a click and both moves of 2 pixels are drags.
    for (const Case& test : {Case{Vector2(1.0f, 0.0f), true}, Case{Vector2(1.0f, 1.0f), true},
                             Case{Vector2(2.0f, 0.0f), false}, Case{Vector2(0.0f, -2.0f), false}})
    {
        SCOPED_TRACE(testing::Message() << "squared distance " << DistanceSquared(Vector2(), test.move));
        Look(Vector3(3.0f, 20.0f, 20.0f), aside);
        MoveTo(kCentre);
        Press(kCentre);
        ASSERT_EQ(view->GetFocusCandidate(), ElementOf(brick.Get()));
        MoveTo(kCentre + test.move);
        // The candidate is given up during the move itself, not first at the release.
        EXPECT_EQ(view->GetFocusCandidate() != nullptr, test.click);
        // Taken after the move, since a drag may already have turned the eye by then; what is
        // checked is that the release adds nothing.
        const Vector3 eye = TheCamera().GetPosition();
        Release(kCentre + test.move);
        EXPECT_EQ(view->GetFocusCandidate(), nullptr);
        ExpectNear(TheCamera().GetTarget(), test.click ? focus.center : aside);
        // Without zoomToSelection the eye stays where it is.
        ExpectNear(TheCamera().GetPosition(), eye);
    }

    // The release must find the pressed brick again: hidden in between, it is not focused.
    Look(Vector3(3.0f, 20.0f, 20.0f), aside);
    Press(kCentre);
    ASSERT_EQ(view->GetFocusCandidate(), ElementOf(brick.Get()));
    brick->SetHidden(true);
    Release(kCentre);
    ExpectNear(TheCamera().GetTarget(), aside);
    // Shown again, so that the press below misses because of where it lands and not because the
    // brick is hidden.
    brick->SetHidden(false);

    // A press over empty space has nothing to focus on.
    Look(Vector3(3.0f, 20.0f, 20.0f), aside);
    MoveTo(Vector2(2.0f, 2.0f));
    Press(Vector2(2.0f, 2.0f));
    EXPECT_EQ(view->GetFocusCandidate(), nullptr);
    Release(Vector2(2.0f, 2.0f));
    ExpectNear(TheCamera().GetTarget(), aside);
}

TEST_F(SceneCameraTest, WithZoomToSelectionAClickAlsoMovesTheCameraToTheBrick)
{
    RefPointer<Brick> brick = Put(3001, Vector3(4.0f, 0.0f, 0.0f));
    view->RebuildSceneMeshes();
    Prefer("ZoomToSelection", true);
    const Sphere focus = FocusOf(brick.Get());
    Look(Vector3(30.0f, 40.0f, 60.0f), Vector3(4.0f, 0.3f, 0.0f));
    // The click changes the camera, so the old eye has to be kept for the direction check at the
    // end.
    const Vector3 before = TheCamera().GetPosition();
    MoveTo(kCentre);
    Press(kCentre);
    Release(kCentre);
    ExpectNear(TheCamera().GetTarget(), focus.center);
    // The divisor puts the eye about 5.13 radii from the centre: a sphere of radius 2 is seen from
    // about 10.25.
    EXPECT_NEAR(Distance(TheCamera().GetPosition(), focus.center), focus.radius / 0.19509032f, 1e-3f);
    // Along the line from the new target through the old position.
    Vector3 was = before - focus.center;
    Vector3 now = TheCamera().GetPosition() - focus.center;
    was.Normalize();
    now.Normalize();
    // For unit vectors a dot product of 1 means the same direction; an eye that ended on the far
    // side of the brick would give -1.
    EXPECT_NEAR(Dot(was, now), 1.0f, 1e-4f);
}

TEST_F(SceneCameraTest, TheControlDefaultsHearEveryEvent)
{
    // These two moves are expected to leave a single "Moved" line; the first one brings the
    // pointer onto the view.
    MoveTo(kCentre);
    MoveTo(kCentre + Vector2(1.0f, 0.0f));
    Press(kCentre + Vector2(1.0f, 0.0f));
    Release(kCentre + Vector2(1.0f, 0.0f));
    // Axis 0 reaches the observers five times as large, as 5.000000, while the same turn on axis 1
    // stays 1.000000.
    controls->OnMouseWheel(0, 1.0f);
    controls->OnMouseWheel(1, 1.0f);
    // Keys and characters go straight to the view's handlers here, not through the manager. The
    // 114 expected below is the character code of 'r'.
    view->OnKeyPressed(Key::A, 0, false);
    view->OnChar('r', 0, false);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"Moved", "Pressed1", "Released1", "Wheel0:5.000000",
                                                    "Wheel1:1.000000", "Key30", "Char114"}));
}

// One notch brings the eye 1.15 times nearer the target; turning back takes it away again.
TEST_F(SceneCameraTest, EachWheelNotchScalesTheDistanceToTheTarget)
{
    Look(Vector3(0.0f, 0.0f, 30.0f), Vector3());
    MoveTo(kCentre);
    controls->OnMouseWheel(0, 1.0f);
    ExpectNear(TheCamera().GetPosition(), Vector3(0.0f, 0.0f, 30.0f / 1.15f));
    // Two notches back from 30 / 1.15 undo the first and add one more: 30 / 1.15 * 1.15 * 1.15 =
    // 34.5.
    controls->OnMouseWheel(0, -2.0f);
    ExpectNear(TheCamera().GetPosition(), Vector3(0.0f, 0.0f, 30.0f * 1.15f));
    // The other wheel axis must leave the distance as it is.
    controls->OnMouseWheel(1, 1.0f);
    ExpectNear(TheCamera().GetPosition(), Vector3(0.0f, 0.0f, 30.0f * 1.15f));
    ExpectNear(TheCamera().GetTarget(), Vector3());
}

// However far the wheel turns, the eye stops before the model's bounding sphere, so the
// near plane never cuts into it; an eye already inside it (after focusing on one brick of a
// large model) still moves.
TEST_F(SceneCameraTest, TheWheelNeverCarriesTheEyeIntoTheModel)
{
    Put(3001, Vector3(0.0f, 0.0f, 0.0f));
    Put(3001, Vector3(0.0f, 0.96f, 0.0f));
    BoundingBox box;
    scene->GetBoundingBox(box, true);
    const Sphere bounds(box);
    // The second target lies one unit in front of the centre. A stop measured from the target
    // instead of from the model's sphere would leave the eye one unit too far out there and miss
    // the upper bound of 0.5.
    const struct
    {
        const char* name;
        Vector3 target;
    } cases[] = {{"at the model's centre", bounds.center},
                 {"at its edge", bounds.center + Vector3(0.0f, 0.0f, 1.0f)}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        Look(entry.target + Vector3(0.0f, 0.0f, 40.0f), entry.target);
        MoveTo(kCentre);
        // Without a stop, forty notches would shrink the distance of 40 to about 0.15, far inside
        // the model.
        for (int notch = 0; notch < 40; ++notch)
            controls->OnMouseWheel(0, 1.0f);
        const float fromCentre = (TheCamera().GetPosition() - bounds.center).GetLength();
        // The near plane lies ahead of the eye, so the eye has to keep the near distance on top of
        // the radius; the small allowance is for rounding.
        EXPECT_GE(fromCentre, bounds.radius + TheCamera().GetNear() - 1e-3f);
        EXPECT_LT(fromCentre, bounds.radius + TheCamera().GetNear() + 0.5f) << "it comes close, though";
    }
    const float inside = 0.8f * bounds.radius;
    // One notch must still end more than one unit from the target, or the camera's own limit would
    // decide the result instead of the rule for an eye inside the sphere.
    ASSERT_GT(inside / 1.15f, 1.0f) << "beyond the camera's own nearest distance";
    Look(bounds.center + Vector3(0.0f, 0.0f, inside), bounds.center);
    controls->OnMouseWheel(0, 1.0f);
    EXPECT_NEAR((TheCamera().GetPosition() - bounds.center).GetLength(), inside / 1.15f, 1e-3f);
}

TEST_F(SceneCameraTest, DraggingOrbitsAndInvertedXTurnsTheOtherWay)
{
    const Vector3 eye(0.0f, 0.0f, 30.0f);
    Look(eye, Vector3());
    Drag(kCentre, kCentre + Vector2(10.0f, 0.0f));
    const Vector3 right = TheCamera().GetPosition();
    EXPECT_GT(std::fabs(right.x), 1.0f);
    ExpectNear(TheCamera().GetTarget(), Vector3());

    Prefer("INVERTEDCAMERAX", true);
    Look(eye, Vector3());
    Drag(kCentre, kCentre + Vector2(10.0f, 0.0f));
    // The eye starts on the z axis, so equal turns to the left and to the right are mirror images:
    // x changes its sign, while y and z agree.
    ExpectNear(TheCamera().GetPosition(), Vector3(-right.x, right.y, right.z));
    // A command's turn is inverted the same way.
    Look(eye, Vector3());
    view->RotateLeftRight(0.05f);
    const Vector3 inverted = TheCamera().GetPosition();
    // With the switch off again, the opposite angle must lead to the same eye: 0.05 inverted
    // equals -0.05 plain.
    Prefer("INVERTEDCAMERAX", false);
    Look(eye, Vector3());
    view->RotateLeftRight(-0.05f);
    ExpectNear(TheCamera().GetPosition(), inverted);

    // Up and down turn with y, inverted by their own switch.
    Look(eye, Vector3());
    Drag(kCentre, kCentre + Vector2(0.0f, 10.0f));
    const Vector3 down = TheCamera().GetPosition();
    EXPECT_GT(std::fabs(down.y), 1.0f);
    // The x switch was turned off above, so only y may be mirrored here.
    Prefer("INVERTEDCAMERAY", true);
    Look(eye, Vector3());
    Drag(kCentre, kCentre + Vector2(0.0f, 10.0f));
    ExpectNear(TheCamera().GetPosition(), Vector3(down.x, -down.y, down.z));
}

// Shift pans and leaves the grid; without Shift the same drag orbits and refits it.
TEST_F(SceneCameraTest, ShiftDraggingPansAndReleasingShiftOrbits)
{
    auto* grid = dynamic_cast<RenderGrid*>(view->GetCurrentGrid());
    ASSERT_NE(grid, nullptr);
    Look(Vector3(0.0f, 0.0f, 100.0f), Vector3());
    view->UpdateGrid(false);
    // The known starting step; without it the later change to 4 would prove nothing.
    ASSERT_EQ(grid->GetStep(), 1u);
    // Farther away the grid would take a wider step, once refitted.
    TheCamera().Zoom(-250.0f);
    // Measured after the zoom. A pan shifts eye and target together, so this distance must survive
    // it.
    const float distance = Distance(TheCamera().GetPosition(), TheCamera().GetTarget());

    MoveTo(kCentre);
    Press(kCentre);
    // Shift goes down after the button, so the choice between pan and orbit has to follow the key
    // during a drag, not just at the press.
    HoldShift(true);
    MoveTo(kCentre + Vector2(10.0f, 5.0f));
    const Vector3 panned = TheCamera().GetTarget();
    EXPECT_GT(Distance(panned, Vector3()), 0.5f) << "the target moves with the eye";
    EXPECT_NEAR(Distance(TheCamera().GetPosition(), panned), distance, 1e-2f);
    EXPECT_EQ(grid->GetStep(), 1u) << "a pan leaves the grid";

    // The button is still held, so the next move continues the same drag, now as an orbit around
    // the panned target.
    HoldShift(false);
    const Vector3 eyeBefore = TheCamera().GetPosition();
    MoveTo(kCentre + Vector2(20.0f, 5.0f));
    ExpectNear(TheCamera().GetTarget(), panned, 1e-3f);
    EXPECT_GT(Distance(TheCamera().GetPosition(), eyeBefore), 1.0f) << "orbiting";
    // The zoom further up only shows in the grid now: the step had stayed at 1 through the pan and
    // jumps to 4 with the first refit.
    EXPECT_EQ(grid->GetStep(), 4u) << "an orbit refits the grid";
    Release(kCentre + Vector2(20.0f, 5.0f));

    // Without the button held, a move does nothing to the camera.
    const Vector3 eyeAfter = TheCamera().GetPosition();
    MoveTo(kCentre + Vector2(60.0f, 30.0f));
    ExpectNear(TheCamera().GetPosition(), eyeAfter);
}

TEST_F(SceneCameraTest, EscapeSelectsTheDefaultTool)
{
    RefPointer<BrickConnectSceneControlTool> fallback = Make<BrickConnectSceneControlTool>();
    RefPointer<BrickConnectSceneControlTool> other = Make<BrickConnectSceneControlTool>();
    manager->SetDefaultTool(fallback.Get());
    manager->SetCurrentTool(other.Get());
    // Another key comes first and must change nothing, so the switch below is due to Escape alone.
    view->OnKeyPressed(Key::A, 0, false);
    EXPECT_EQ(manager->GetCurrentTool(), other.Get());
    view->OnKeyPressed(Key::Escape, 0, false);
    EXPECT_EQ(manager->GetCurrentTool(), fallback.Get());
    // Both are cleared so that the manager is not left with tools made for this test.
    manager->SetCurrentTool(nullptr);
    manager->SetDefaultTool(nullptr);
}

TEST_F(SceneCameraTest, DeveloperKeysStepTheirSwitches)
{
    Prefer("DEVELOPERMODE", true);
    // Hands back the colour mode after the key; calls for keys that work other switches ignore the
    // result.
    const auto press = [&](char key) {
        view->OnChar(static_cast<u16>(key), 0, false);
        return view->GetDebugColourMode();
    };
    // The keys share one mode number: r steps through 1, 2 and 0, h switches between 3 and 0, and
    // v goes on to 5 and 6. Pressing o while 6 is set replaces it with 4, and pressing it again
    // gives 0.
    EXPECT_EQ(press('r'), 1u);
    EXPECT_EQ(press('r'), 2u);
    EXPECT_EQ(press('r'), 0u);
    EXPECT_EQ(press('h'), 3u);
    EXPECT_EQ(press('h'), 0u);
    EXPECT_EQ(press('v'), 5u);
    EXPECT_EQ(press('v'), 6u);
    EXPECT_EQ(press('o'), 4u);
    EXPECT_EQ(press('o'), 0u);

    // The three two-bit overlay fields run 1, 2, 3 and back to 0, each leaving the others.
    std::vector<u32> masks;
    for (char key : {'1', '1', '2', '3', '3', '3', '1', '1', '3'})
    {
        press(key);
        masks.push_back(view->GetPhysicsOverlayMask());
    }
    // Key 1 counts in steps of 0x10, key 2 of 0x40 and key 3 of 0x100. From 0x360 the next 1 makes
    // 0x370, another wraps its field to give 0x340, and the last 3 wraps the top field, leaving
    // 0x040.
    EXPECT_EQ(masks, (std::vector<u32>{0x10, 0x20, 0x60, 0x160, 0x260, 0x360, 0x370, 0x340, 0x040}));
    press('c');
    press('b');
    // Between them, c and b add the single bits 1 and 8 below the fields: 0x040 becomes 0x049.
    EXPECT_EQ(view->GetPhysicsOverlayMask(), 0x049u);

    // Kept for comparison, so the test does not depend on the starting mask: between them the four
    // keys must flip exactly the lowest four bits.
    const u32 patches = view->GetPatchMask();
    press('k');
    press('q');
    press('Q');
    press('K');
    EXPECT_EQ(view->GetPatchMask(), patches ^ 15u);
    // Case matters: P and p work two different switches. The brick meshes are shown at first, so g
    // is the one that ends up off.
    press('W');
    press('g');
    press('P');
    press('p');
    press('V');
    EXPECT_TRUE(view->IsWireframe());
    EXPECT_FALSE(view->IsShowingBrickMeshes());
    EXPECT_TRUE(view->IsShowingPathOverlay());
    EXPECT_TRUE(view->IsShowingLivePhysics());
    EXPECT_TRUE(view->GetPhysicsDebugFlag());

    press('j');
    ExpectNear(TheCamera().GetPosition(), Vector3(1.0f, 0.0f, 10.0f));
    ExpectNear(TheCamera().GetTarget(), Vector3(1.0f, 0.0f, 0.0f));
    // No brick was placed in this test, so R ends at the same eye as a reset of an empty scene.
    press('R');
    ExpectNear(TheCamera().GetPosition(), Vector3(40.0f, 40.0f, 40.0f));
}

TEST_F(SceneCameraTest, DeveloperKeyJClearsTheDebugShapesTheViewGaveItsScene)
{
    Prefer("DEVELOPERMODE", true);
    constexpr u32 kConnections = 0x636F6E6E; // "conn"
    VisualDebugger* debugger = scene->GetVisualDebugger();
    ASSERT_NE(debugger, nullptr);
    EXPECT_EQ(debugger, view->GetVisualDebugger());
    // One shape goes into each of two sections, so clearing just one of them would be noticed.
    debugger->AddLine(kConnections, 0, Vector3(), Vector3(1.0f, 0.0f, 0.0f), Color());
    debugger->AddPoint(VisualDebugger::SceneSection, 0, Vector3(), Color(), 1.0f);
    // The capital letter; the small j moves the camera instead.
    view->OnChar(static_cast<u16>('J'), 0, false);
    // Emptied sections number their shapes from 1 again.
    EXPECT_EQ(debugger->CreateShapeId(kConnections), 1u);
    EXPECT_EQ(debugger->CreateShapeId(VisualDebugger::SceneSection), 1u);
}

TEST_F(SceneCameraTest, DeveloperKeyLStopsTheRunningSimulation)
{
    Prefer("DEVELOPERMODE", true);
    RefPointer<Brick> brick = Put(3001, Vector3());
    BaseBrickPhysicsScene* physicsScene = scene->GetPhysicsScene();
    BaseBrickPhysicsRigidElement* body =
        ElementOf(brick.Get())->GetPrimitiveRigidElement()->GetRigidElement()->GetPhysicsElement();
    const Vector3 gravity(0.0f, -9.81f, 0.0f);
    AnimatePhysicsSolver* falling = physicsScene->CreateAnimatingSolver(&body, 1, &gravity);
    ASSERT_NE(falling, nullptr);
    // Gives up the caller's own reference. The scene must still have an active solver afterwards,
    // as the next check confirms, or the key would have nothing to stop.
    falling->Release();
    ASSERT_NE(physicsScene->GetActiveSolver(), nullptr);
    view->OnChar('l', 0, false);
    EXPECT_EQ(physicsScene->GetActiveSolver(), nullptr);
    // Pressed once more with nothing running: no check follows, the call just has to return.
    view->OnChar('l', 0, false);
}

TEST_F(SceneCameraTest, DeveloperKeysNeedDeveloperModeAndNoCommandOrOption)
{
    view->OnChar('r', 0, false);
    EXPECT_EQ(view->GetDebugColourMode(), 0u) << "outside developer mode";
    Prefer("DEVELOPERMODE", true);
    // Shift is harmless by itself but does not lift the block: together with Command or Option the
    // key still does nothing.
    for (u32 modifiers : {KeyModifierCommand, KeyModifierOption, KeyModifierShift | KeyModifierCommand,
                          KeyModifierShift | KeyModifierOption})
    {
        view->OnChar('r', modifiers, false);
        EXPECT_EQ(view->GetDebugColourMode(), 0u) << modifiers;
    }
    view->OnChar('r', KeyModifierShift, false);
    EXPECT_EQ(view->GetDebugColourMode(), 1u) << "Shift alone";

    // Characters are case-sensitive: "G" switches the grid off, "g" the brick meshes.
    Grid* shown = view->GetCurrentGrid();
    view->OnChar('G', KeyModifierShift, false);
    EXPECT_NE(view->GetCurrentGrid(), shown);
    EXPECT_TRUE(view->IsShowingBrickMeshes());
    view->OnChar('G', KeyModifierShift, false);
    EXPECT_EQ(view->GetCurrentGrid(), shown);
}

TEST_F(SceneCameraTest, ResettingAnEmptySceneLooksAtTheOriginFromFortyFortyForty)
{
    // Starts somewhere else, so the values below can only come from the reset.
    Look(Vector3(5.0f, 6.0f, 7.0f), Vector3(1.0f, 1.0f, 1.0f));
    view->ResetCamera();
    ExpectNear(TheCamera().GetPosition(), Vector3(40.0f, 40.0f, 40.0f));
    ExpectNear(TheCamera().GetTarget(), Vector3());
}

// The first light's camera is framed to the bricks as they are when it is asked for, after
// every change of them: it looks at about the middle of the model (a fit of the model's
// corners, within a twentieth of its size).
TEST_F(SceneCameraTest, TheFirstLightsCameraFramesTheBricksAsTheyAreWhenAskedFor)
{
    // Works out the box afresh at each call, because it grows with every brick put in between.
    const auto sceneCentre = [&] {
        BoundingBox box;
        scene->GetBoundingBox(box, true);
        return (box.min + box.max) * 0.5f;
    };
    Put(3001, Vector3(40.0f, 0.0f, 0.0f));
    ExpectNear(view->GetLight(0).lightCamera->GetTarget(), sceneCentre(), 0.2f);
    Put(3001, Vector3(40.0f, 0.0f, 80.0f));
    // The bricks are 80 apart, so a twentieth is 4. The middle has moved by about 40 along z, so a
    // camera still framed to the first brick alone would miss by far.
    ExpectNear(view->GetLight(0).lightCamera->GetTarget(), sceneCentre(), 4.0f);
}

// Every corner of every collision volume and of every brick's drawn geometry (studs
// included) ends inside the middle four fifths of the picture, the model is centred, and
// the picture is used.
TEST_F(SceneCameraTest, ResettingFramesTheModelWithATenthOfTheViewAroundIt)
{
    Put(3001, Vector3(6.0f, 0.0f, -2.0f));
    Put(3001, Vector3(-6.0f, 0.0f, 2.0f));
    // The camera starts far off and aimed beside the model, so the reset has to correct both
    // distance and target.
    Look(Vector3(10.0f, 200.0f, 300.0f), Vector3(50.0f, 0.0f, 0.0f));
    view->ResetCamera();
    Vector2 lowest;
    Vector2 highest;
    ASSERT_NO_FATAL_FAILURE(ModelOnScreen(lowest, highest));
    // The picture runs from -1 to 1 on each axis, so a tenth of its width left free on either side
    // puts the limits at -0.8 and 0.8.
    EXPECT_GE(lowest.x, -0.8f - 1e-3f);
    EXPECT_GE(lowest.y, -0.8f - 1e-3f);
    EXPECT_LE(highest.x, 0.8f + 1e-3f);
    EXPECT_LE(highest.y, 0.8f + 1e-3f);
    // Those limits allow a span of 1.6 at most. Only the larger span is tested, as the model's
    // shape decides how much of the other axis it takes.
    EXPECT_GT(std::max(highest.x - lowest.x, highest.y - lowest.y), 1.5f) << "the model fills the rest";
    // Opposite edges cancel out when the model is centred: -0.8 and 0.8 add up to 0, while -0.7
    // and 0.8 would leave 0.1 and fail.
    EXPECT_NEAR(lowest.x + highest.x, 0.0f, 0.05f) << "centred across";
    EXPECT_NEAR(lowest.y + highest.y, 0.0f, 0.05f) << "centred up and down";
}

// A tower taller than it is wide, framed at window sizes from wide to tall and from every
// side: no corner of it leaves the middle four fifths of the picture, and the picture is used.
TEST_F(SceneCameraTest, ResettingFramesATallModelWholeAtEveryWindowSize)
{
    // Neighbouring courses are shifted 0.4 to opposite sides, so the tower's outline is stepped
    // and not a plain box.
    for (int course = 0; course < 6; ++course)
        Put(3001, Vector3(course % 2 ? 0.4f : -0.4f, course * 0.96f, 0.0f));
    struct Case
    {
        Vector2 size;
        Vector3 eye;
    };
    const Case cases[] = {
        {Vector2(1024.0f, 768.0f), Vector3(20.0f, 15.0f, 30.0f)},
        {Vector2(1600.0f, 400.0f), Vector3(20.0f, 15.0f, 30.0f)},
        {Vector2(400.0f, 1000.0f), Vector3(20.0f, 15.0f, 30.0f)},
        {Vector2(1024.0f, 768.0f), Vector3(0.0f, 2.0f, 40.0f)},
        {Vector2(1600.0f, 400.0f), Vector3(-30.0f, -5.0f, 2.0f)},
        {Vector2(300.0f, 300.0f), Vector3(5.0f, 60.0f, 5.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << " from " << c.eye.x << ","
                                        << c.eye.y << "," << c.eye.z);
        view->SetSize(c.size);
        Look(c.eye, Vector3(1.0f, 2.0f, 0.0f));
        // Look has just set the projection for the default window, so it is replaced by one for
        // this case's size before the reset reads the camera.
        TheCamera().UpdateProjection(c.size.x, c.size.y);
        view->ResetCamera();
        Vector2 extent;
        ASSERT_NO_FATAL_FAILURE(extent = ExtentOnScreen());
        EXPECT_LE(extent.x, 0.8f + 1e-3f);
        EXPECT_LE(extent.y, 0.8f + 1e-3f);
        // Extents are measured from the middle, so the most they can reach is 0.8; 0.75 on the
        // tighter axis rules out a camera that stands too far away.
        EXPECT_GT(std::max(extent.x, extent.y), 0.75f) << "the model fills the rest";
    }
}

// With panels over the view's top, a reset frames the model in the rows below them, with the
// margin kept there; at a size the panels would mostly cover, the whole view is used.
TEST_F(SceneCameraTest, ResettingKeepsTheModelClearOfThePanelsOverTheView)
{
    for (int course = 0; course < 6; ++course)
        Put(3001, Vector3(course % 2 ? 0.4f : -0.4f, course * 0.96f, 0.0f));
    Put(3001, Vector3(6.0f, 0.0f, 0.0f));
    const float width = 1024.0f;
    const float height = 700.0f;
    const float covered = 140.0f;
    view->SetSize(Vector2(width, height));
    view->SetFramingInsets(covered, 0.0f);
    Look(Vector3(20.0f, 15.0f, 30.0f), Vector3());
    TheCamera().UpdateProjection(width, height);
    view->ResetCamera();
    Vector2 lowest;
    Vector2 highest;
    ASSERT_NO_FATAL_FAILURE(ModelOnScreen(lowest, highest));
    // Screen rows from the top, in pixels.
    const float top = (1.0f - highest.y) * height / 2.0f;
    // Screen y falls from 1 at the top to -1 at the bottom while rows count downwards: y = 0.6 is
    // row (1 - 0.6) * 700 / 2 = 140, just where the panels end.
    const float bottom = (1.0f - lowest.y) * height / 2.0f;
    // 700 - 140 leaves 560 rows. The model must therefore lie between about row 190.4 and row
    // 649.6, with its middle within 28 rows of row 420.
    const float freeRows = height - covered;
    EXPECT_GE(top, covered + 0.09f * freeRows) << "under the panels, with a margin";
    EXPECT_LE(bottom, height - 0.09f * freeRows);
    EXPECT_NEAR((top + bottom) / 2.0f, covered + freeRows / 2.0f, 0.05f * freeRows) << "centred in the free rows";

    // A second reset frames the same way.
    const Vector3 framedEye = TheCamera().GetPosition();
    view->ResetCamera();
    ExpectNear(TheCamera().GetPosition(), framedEye, 1e-3f);

    // New rows frame a camera the user left where the reset put it again, and no other.
    view->SetFramingInsets(60.0f, 0.0f);
    EXPECT_GT(Distance(TheCamera().GetPosition(), framedEye), 0.01f);
    view->RotateLeftRight(0.3f);
    const Vector3 turnedEye = TheCamera().GetPosition();
    view->SetFramingInsets(covered, 0.0f);
    ExpectNear(TheCamera().GetPosition(), turnedEye);

    // This covers 560 of the 700 rows and leaves only 140, so the reset goes by the whole view and
    // the limits are those of a view without panels.
    view->SetFramingInsets(0.8f * height, 0.0f);
    view->ResetCamera();
    Vector2 extent;
    ASSERT_NO_FATAL_FAILURE(extent = ExtentOnScreen());
    EXPECT_LE(std::max(extent.x, extent.y), 0.8f + 1e-3f);
    EXPECT_GT(std::max(extent.x, extent.y), 0.75f);
}

class StoredCameraTest : public SceneCameraTest
{
protected:
    RefPointer<StorageScene2> ModelWith(const Matrix3D& transformation, float distance, float fieldOfView)
    {
        RefPointer<StorageScene2> model = Make<StorageScene2>();
        RefPointer<StorageScene2::Camera> stored = Make<StorageScene2::Camera>();
        stored->transformation = transformation;
        stored->distance = distance;
        stored->fieldOfView = fieldOfView;
        // The same camera object goes into the model's list and is also named as its current one.
        model->cameras.Append(stored);
        model->camera = stored;
        return model;
    }
};

TEST_F(StoredCameraTest, TheTargetLiesTheStoredDistanceAheadOrTenWhenTooNear)
{
    Matrix3D placement;
    placement.SetRotationY(1.5707964f);
    placement.SetTranslation(Vector3(1.0f, 2.0f, 3.0f));
    // A camera looks along its own negative z. Turned by the stored quarter turn about y, this
    // gives the direction in which the target has to lie.
    const Vector3 ahead = Vector3(0.0f, 0.0f, -1.0f).GetRotated(placement);
    for (float distance : {0.3f, 0.0f, 0.49f, 2.0f, 25.0f})
    {
        SCOPED_TRACE(distance);
        RefPointer<StorageScene2> model = ModelWith(placement, distance, 80.0f);
        view->ApplyStoredCamera(model.Get());
        // The distances 0.3, 0 and 0.49 fall below the limit of 0.5 and give 10, while 2 and 25
        // are used as they are.
        const float expected = distance < 0.5f ? 10.0f : distance;
        ExpectNear(TheCamera().GetPosition(), Vector3(1.0f, 2.0f, 3.0f));
        ExpectNear(TheCamera().GetTarget(), Vector3(1.0f, 2.0f, 3.0f) + ahead * expected);
        // The view camera stays upright.
        ExpectNear(TheCamera().GetUp(), Vector3(0.0f, 1.0f, 0.0f));
    }
}

TEST_F(StoredCameraTest, TheStoredFieldOfViewIsTheFocalLength)
{
    RefPointer<StorageScene2> model = ModelWith(Matrix3D(), 20.0f, 50.0f);
    view->ApplyStoredCamera(model.Get());
    EXPECT_EQ(TheCamera().GetFocalLength(), 50.0f);
    // The expected projection comes from a second camera with the same 50 and the same window
    // size, so no matrix entries have to be written out here.
    Camera expected(0.9f, 1500.0f, 50.0f, 1400.0f, 1);
    expected.UpdateProjection(kWidth, kHeight);
    EXPECT_NEAR(TheCamera().GetProjectionMatrix().m[0], expected.GetProjectionMatrix().m[0], 1e-5f)
        << "the picture takes the new focal length at once";
    EXPECT_NEAR(TheCamera().GetProjectionMatrix().m[5], expected.GetProjectionMatrix().m[5], 1e-5f);
}

// A stored camera with nothing usable in it, or none at all, frames the model as a new one.
TEST_F(StoredCameraTest, AnUnusableStoredCameraFallsBackToAReset)
{
    Matrix3D zero;
    // A new Matrix3D is not all zeros, so every entry has to be overwritten.
    for (float& entry : zero.m)
        entry = 0.0f;
    Matrix3D notANumber;
    notANumber.SetTranslation(Vector3(kNaN, 0.0f, 0.0f));
    Matrix3D turnedNaN;
    // Only an entry of the rotation is spoilt; the position stays usable, so checking the position
    // alone would not catch this case.
    turnedNaN.m[5] = kNaN;
    struct Case
    {
        const char* name;
        Matrix3D transformation;
        float distance;
        float fieldOfView;
    };
    // Apart from the first, each case spoils a single value and leaves the others usable, so the
    // fallback can be put down to that value.
    const Case cases[] = {
        {"zero transformation", zero, 0.0f, 80.0f},     {"NaN position", notANumber, 10.0f, 80.0f},
        {"NaN rotation", turnedNaN, 10.0f, 80.0f},      {"zero field of view", Matrix3D(), 10.0f, 0.0f},
        {"NaN field of view", Matrix3D(), 10.0f, kNaN}, {"negative field of view", Matrix3D(), 10.0f, -80.0f},
        {"NaN distance", Matrix3D(), kNaN, 80.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Every round starts from a camera elsewhere, or the position reset in the round before
        // would let a case pass that did nothing.
        Look(Vector3(5.0f, 6.0f, 7.0f), Vector3(1.0f, 1.0f, 1.0f));
        RefPointer<StorageScene2> model = ModelWith(test.transformation, test.distance, test.fieldOfView);
        view->ApplyStoredCamera(model.Get());
        ExpectNear(TheCamera().GetPosition(), Vector3(40.0f, 40.0f, 40.0f));
        ExpectNear(TheCamera().GetTarget(), Vector3());
        // In the field of view cases, the stored 0, NaN or -80 must not get through to the camera.
        EXPECT_EQ(TheCamera().GetFocalLength(), 80.0f);
    }

    RefPointer<StorageScene2> noCamera = Make<StorageScene2>();
    // The cast gives the null the same type as the first entry, without which the braced list has
    // no single element type to loop over.
    for (StorageScene2* model : {noCamera.Get(), static_cast<StorageScene2*>(nullptr)})
    {
        Look(Vector3(5.0f, 6.0f, 7.0f), Vector3(1.0f, 1.0f, 1.0f));
        view->ApplyStoredCamera(model);
        ExpectNear(TheCamera().GetPosition(), Vector3(40.0f, 40.0f, 40.0f));
    }
}

} // namespace
} // namespace VARO
