#include "KIVLib/Tools/HingeTool.h"

#include "Base/Key.h"
#include "Base/ManualClock.h"
#include "Connectivity/RigidConnection.h"
#include "HingeToolTestSupport.h"
#include "KIVLib/Tools/UndoHingeTool.h"
#include "PhysicsInterfaces/PhysicsConnection.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/SelectableMesh.h"
#include "UI/ButtonControl.h"
#include "UI/DialControl.h"
#include "UI/FakeNativeTextField.h"
#include "UI/RenderControl.h"
#include "UI/TextInputControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr float kDegree = HingeTool::RadiansPerDegree;

// Two plates on a hinge brick: a plate on the ground, the hinge base on it, the hinge's
// top plate and a plate on that.
class HingeToolTest : public HingeToolFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HingeToolFixture::SetUp());
        ground = PutBrick(kPlate1x2, Translation(Vector3(0.0f, 0.0f, 0.0f)));
        hinge = PutHingeBrick(0.0f, kPlateHeight);
        upper = PutBrick(kPlate1x2, Translation(Vector3(0.0f, kPlateHeight + kPivotHeight + kTopAbovePivot, 0.0f)));
        view->RebuildSceneMeshes();
        Attach(tool.Get());
        // The panel would cover most of this small view, dial over the ring.
        tool->GetAnglePanel()->SetPosition(Vector2(kWidth, kHeight));
    }

    // Selects the hinge by clicking the upper plate.
    void SelectHinge()
    {
        Click(ScreenOf(upper.Get()));
        ASSERT_TRUE(tool->GetManipulator());
        ASSERT_EQ(tool->GetJointType(), PhysicsConnectionType::Hinge);
    }

    // A click on empty sky leaves the connection.
    void Leave() { Click(Vector2(2.0f, 2.0f)); }

    RefPointer<Brick> ground;
    HingeBrick hinge;
    RefPointer<Brick> upper;
};

TEST_F(HingeToolTest, AClickSelectsTheHingeAndShowsItsControls)
{
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    EXPECT_NEAR(tool->GetPivot().y, kPlateHeight + kPivotHeight, 1e-3f);
    ASSERT_TRUE(tool->GetAnglePanel());
    EXPECT_TRUE(tool->GetAnglePanel()->IsVisible());
    EXPECT_EQ(tool->GetAnglePanel()->GetParent(), static_cast<Control*>(view.Get()));
    EXPECT_EQ(tool->GetAngleButtons().GetSize(), 8u);
    EXPECT_EQ(tool->GetCursor(), HingeTool::HingeCursor);
    // Empty sky ends the selection and the panel goes.
    Leave();
    EXPECT_FALSE(tool->GetManipulator());
    EXPECT_FALSE(tool->GetAnglePanel()->IsVisible());
    // Nothing selected and nothing hit: nothing happens.
    Leave();
    EXPECT_FALSE(tool->GetManipulator());
}

TEST_F(HingeToolTest, ArrowKeysTurnByEighteenDegreesAndThePlusButtonByOne)
{
    RefPointer<ButtonControl> minus = Make<ButtonControl>(controls.Get());
    RefPointer<ButtonControl> plus = Make<ButtonControl>(controls.Get());
    ASSERT_TRUE(minus->Create(controls->GetBackground(), nullptr, 7, Rect(Vector2(150, 80), Vector2(10, 10)), 1, true));
    ASSERT_TRUE(plus->Create(controls->GetBackground(), nullptr, 7, Rect(Vector2(170, 80), Vector2(10, 10)), 1, true));
    tool->SetMinusButton(minus.Get());
    tool->SetPlusButton(plus.Get());
    // Arrows without a selection do nothing.
    PressKey(Key::RightArrow);
    EXPECT_EQ(UndoCount(), 0u);

    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    EXPECT_TRUE(plus->IsEnabled());
    const float start = HingeAngle();
    PressKey(Key::RightArrow);
    EXPECT_NEAR(HingeAngle() - start, -18.0f * kDegree, 1e-3f);
    PressKey(Key::LeftArrow);
    PressKey(Key::LeftArrow);
    EXPECT_NEAR(HingeAngle() - start, 18.0f * kDegree, 1e-3f);
    Click(Vector2(175, 85));
    EXPECT_NEAR(HingeAngle() - start, 19.0f * kDegree, 1e-3f);
    Click(Vector2(155, 85));
    Click(Vector2(155, 85));
    EXPECT_NEAR(HingeAngle() - start, 17.0f * kDegree, 1e-3f);
    // All of it is one edit.
    EXPECT_EQ(UndoCount(), 1u);
    // Without a selection the buttons are off.
    Leave();
    EXPECT_FALSE(plus->IsEnabled());
    EXPECT_FALSE(minus->IsEnabled());
}

TEST_F(HingeToolTest, TypingAnAngleTurnsToIt)
{
    FakeNativeTextFieldScope fields;
    RefPointer<TextInputControl> input = Make<TextInputControl>(controls.Get());
    ASSERT_TRUE(input->Create(controls->GetBackground(), nullptr, 7, Rect(Vector2(150, 80), Vector2(40, 10)), 1, true));
    ASSERT_TRUE(input->CreateNativeTextField());
    tool->SetTextInputControl(input.Get());
    EXPECT_EQ(input->GetInputType(), TextInputControl::Real);
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    tool->TurnBy(30.0f * kDegree - HingeAngle());
    ASSERT_NEAR(HingeAngle(), 30.0f * kDegree, 1e-3f);
    EXPECT_EQ(input->GetText(), String("30.00"));

    const struct
    {
        const char* typed;
        float degrees;
    } cases[] = {{"90", 90.0f}, {"90", 90.0f}, {" -12.5 ", -12.5f}, {"abc", -12.5f}, {"", -12.5f}};
    for (const auto& c : cases)
    {
        input->SetText(String(c.typed));
        tool->OnTextEntered(input.Get());
        EXPECT_NEAR(HingeAngle(), c.degrees * kDegree, 1e-3f) << c.typed;
    }
    // A text that is no number shows the angle again instead of turning the hinge to 0.
    EXPECT_EQ(input->GetText(), String("-12.50"));
}

TEST_F(HingeToolTest, AFinishedTurnIsOneUndoStepAndUndoPutsItBack)
{
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    const float start = HingeAngle();
    PressKey(Key::LeftArrow);
    PressKey(Key::LeftArrow);
    ASSERT_EQ(UndoCount(), 1u);
    UndoHingeTool* edit = tool->GetOpenEdit();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->HasSnapshot());
    Leave();
    EXPECT_FALSE(tool->GetOpenEdit());
    ASSERT_EQ(UndoCount(), 1u);
    // Only what moved is kept: the upper plate and the hinge's top.
    EXPECT_FALSE(edit->GetStartTransforms().IsEmpty());
    EXPECT_LT(edit->GetStartTransforms().GetSize(), 4u);

    undo->Undo();
    EXPECT_EQ(UndoCount(), 0u);
    SelectHinge();
    EXPECT_NEAR(HingeAngle(), start, 1e-3f);
}

TEST_F(HingeToolTest, UndoFromTheMenuWhileTheEditIsOpenEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    const float start = HingeAngle();
    PressKey(Key::LeftArrow);
    undo->Undo();
    EXPECT_FALSE(tool->GetOpenEdit());
    EXPECT_NEAR(HingeAngle(), start, 1e-3f);
    // The next turn opens a new edit.
    PressKey(Key::LeftArrow);
    EXPECT_TRUE(tool->GetOpenEdit());
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(HingeToolTest, AnEmptyEditLeavesTheHistoryWithoutTouchingNewerEdits)
{
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    // A turn by nothing opens an edit that moves nothing.
    tool->TurnBy(0.0f);
    ASSERT_TRUE(tool->GetOpenEdit());
    ASSERT_EQ(UndoCount(), 1u);
    // A delete from the menu becomes the newest edit and changes the structure.
    BasicArray<RefPointer<Part>> parts;
    parts.Append(ground->GetParts()[0]);
    view->DeleteParts(parts);
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_FALSE(dynamic_cast<UndoHingeTool*>(undo->GetUndoStack()[0].Get()));
    EXPECT_FALSE(tool->GetOpenEdit());
    EXPECT_FALSE(tool->GetManipulator());
    // Undoing the delete brings the plate back.
    undo->Undo();
    EXPECT_EQ(scene->GetBricks().GetSize(), 4u);
}

TEST_F(HingeToolTest, AnEditThatMovedSurvivesAStructureChange)
{
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    PressKey(Key::LeftArrow);
    BasicArray<RefPointer<Part>> parts;
    parts.Append(ground->GetParts()[0]);
    view->DeleteParts(parts);
    ASSERT_EQ(UndoCount(), 2u);
    EXPECT_TRUE(dynamic_cast<UndoHingeTool*>(undo->GetUndoStack()[0].Get()));
}

TEST_F(HingeToolTest, ADragThatReturnsToItsStartLeavesNoUndoStep)
{
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    const float start = HingeAngle();
    // The ring's top lies straight above the pivot, nearest the eye of a camera in front.
    const Vector3 pivot = tool->GetPivot();
    const Vector2 grab = ScreenOf(pivot + Vector3(0.0f, HingeTool::RingRadius, 0.0f));
    Press(grab);
    ASSERT_TRUE(tool->IsDragging());
    MoveTo(ScreenOf(pivot + Vector3(HingeTool::RingRadius, 0.5f, 0.0f)));
    EXPECT_GT(std::fabs(HingeAngle() - start), 0.1f);
    MoveTo(grab);
    EXPECT_NEAR(HingeAngle(), start, 1e-3f);
    Release(grab);
    EXPECT_FALSE(tool->IsDragging());
    Leave();
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(HingeToolTest, TheDialAndItsAngleButtonsTurnByTheDifference)
{
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    DialControl* dial = tool->GetDial();
    ASSERT_TRUE(dial);
    const float start = HingeAngle();
    EXPECT_NEAR(dial->GetAngle(), start, 1e-5f);
    dial->SetAngle(start + 0.5f);
    EXPECT_NEAR(HingeAngle(), start + 0.5f, 1e-3f);
    // The dial follows every other turn without turning the hinge twice.
    PressKey(Key::RightArrow);
    EXPECT_NEAR(dial->GetAngle(), HingeAngle(), 1e-5f);
    EXPECT_NEAR(HingeAngle(), start + 0.5f - 18.0f * kDegree, 1e-3f);
}

TEST_F(HingeToolTest, AnAngleButtonSetsTheDialAndSoTheHinge)
{
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    ASSERT_NEAR(HingeAngle(), 0.0f, 1e-4f);
    const BasicArray<RefPointer<Control>>& buttons = tool->GetAngleButtons();
    ASSERT_EQ(buttons.GetSize(), 8u);
    auto release = [&](u32 index) { buttons[index]->OnMouseReleased(Vector2(1.0f, 1.0f), 0); };
    // The 0 degree button on a dial at 0 changes nothing and opens no edit.
    release(0);
    EXPECT_EQ(UndoCount(), 0u);
    // The 45 degree button.
    release(4);
    EXPECT_NEAR(HingeAngle(), 45.0f * kDegree, 1e-3f);
    release(0);
    EXPECT_NEAR(HingeAngle(), 0.0f, 1e-3f);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(HingeToolTest, TabStepsThroughTheRings)
{
    const BasicArray<HingeTool::CylinderPair>& rings = tool->GetBallRings();
    ASSERT_EQ(rings.GetSize(), 3u);
    // Without a selection Tab still cycles; only the new ring is marked.
    const u32 expected[] = {1, 2, 0};
    for (u32 ring : expected)
    {
        PressKey(Key::Tab);
        EXPECT_EQ(tool->GetRingIndex(), ring);
        EXPECT_EQ(tool->GetActiveRingFront(), rings[ring].front.Get());
        EXPECT_EQ(rings[ring].front->GetMaterial(), tool->GetRingMaterial(HingeTool::SelectedHighlight));
    }
    EXPECT_EQ(rings[2].front->GetMaterial(), tool->GetRingMaterial(HingeTool::Arrow));
    PressKey(Key::Tab, KeyModifierShift);
    EXPECT_EQ(tool->GetRingIndex(), 2u);
}

TEST_F(HingeToolTest, AHeldPlusButtonRepeatsAfterTheDelayAndThenEveryInterval)
{
    ManualClock clock(1000000);
    RefPointer<ButtonControl> plus = Make<ButtonControl>(controls.Get());
    ASSERT_TRUE(plus->Create(controls->GetBackground(), nullptr, 7, Rect(Vector2(170, 80), Vector2(10, 10)), 1, true));
    tool->SetPlusButton(plus.Get());
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    const float start = HingeAngle();
    auto steps = [&] { return std::lround((HingeAngle() - start) / kDegree); };

    Press(Vector2(175, 85));
    EXPECT_EQ(tool->GetHeldButton(), static_cast<Control*>(plus.Get()));
    EXPECT_TRUE(tool->UpdateObserver::GetSubject());
    tool->Update();
    EXPECT_EQ(steps(), 0);
    const struct
    {
        u64 advance;
        long steps;
    } ticks[] = {{750, 0}, {1, 1}, {50, 1}, {1, 2}, {51, 3}};
    for (const auto& tick : ticks)
    {
        clock.AdvanceMilliseconds(tick.advance);
        tool->Update();
        EXPECT_EQ(steps(), tick.steps) << tick.advance;
    }
    // The release over the button is one more click.
    Release(Vector2(175, 85));
    EXPECT_EQ(steps(), 4);
    EXPECT_FALSE(tool->GetHeldButton());
    EXPECT_FALSE(tool->UpdateObserver::GetSubject());

    // Leaving the button stops the repetition, and the release then clicks nothing.
    Press(Vector2(175, 85));
    MoveTo(Vector2(100, 5));
    EXPECT_FALSE(tool->GetHeldButton());
    Release(Vector2(100, 5));
    EXPECT_EQ(steps(), 4);
}

// Records, at each use, the alpha, the depth test and the world matrix the band is drawn with.
class BandProbe : public Material
{
public:
    explicit BandProbe(const OpenGLRecorder& driverCalls) : calls(driverCalls) {}
    bool IsOpaque() const override { return false; }
    bool IsDecal() const override { return false; }
    void Apply(Render* render) override
    {
        alphas.push_back(render->GetAlpha());
        worlds.push_back(render->GetWorldMatrix());
        const std::vector<std::string>& all = calls.GetCalls();
        bool depthTest = true;
        for (const std::string& call : all)
        {
            if (call == "glDisable(2929)")
                depthTest = false;
            else if (call == "glEnable(2929)")
                depthTest = true;
        }
        depthTests.push_back(depthTest);
    }
    void Unapply(Render*) override {}

    const OpenGLRecorder& calls;
    std::vector<float> alphas;
    std::vector<bool> depthTests;
    std::vector<Matrix3D> worlds;
};

TEST_F(HingeToolTest, TheRingIsDrawnOverTheModelWithItsBackBandFaint)
{
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    RefPointer<BandProbe> front = Make<BandProbe>(driver.recorder);
    RefPointer<BandProbe> back = Make<BandProbe>(driver.recorder);
    tool->GetHingeRingFront()->SetMaterial(front.Get());
    tool->GetHingeRingBack()->SetMaterial(back.Get());
    Render* render = manager->GetRender();
    render->EnableDepthTest(true);
    render->SetAlpha(1.0f);
    driver.recorder.ClearCalls();
    tool->OnRenderOverlay(render);
    ASSERT_EQ(front->alphas.size(), 1u);
    ASSERT_EQ(back->alphas.size(), 1u);
    EXPECT_EQ(front->alphas[0], 1.0f);
    EXPECT_EQ(back->alphas[0], 0.25f);
    EXPECT_FALSE(front->depthTests[0]);
    EXPECT_FALSE(back->depthTests[0]);
    EXPECT_EQ(render->GetAlpha(), 1.0f);
    EXPECT_TRUE(driver.recorder.Contains("glEnable(2929)"));
    // The band's own axis, y, is turned onto the hinge's, which runs along z, at the pivot.
    const Vector3 axis = Vector3(0.0f, 1.0f, 0.0f).GetRotated(back->worlds[0]);
    EXPECT_NEAR(std::fabs(axis.z), HingeTool::RingRadius, 1e-4f);
    EXPECT_EQ(back->worlds[0].GetTranslation(), tool->GetPivot());
}

TEST_F(HingeToolTest, TheRingLightsUpUnderThePointer)
{
    ASSERT_NO_FATAL_FAILURE(SelectHinge());
    const Vector3 pivot = tool->GetPivot();
    SelectableMesh* ring = tool->GetHingeRingFront();
    const struct
    {
        Vector3 at;
        HingeTool::RingLook look;
    } cases[] = {{Vector3(0.0f, HingeTool::RingRadius, 0.0f), HingeTool::SelectedHighlight},
                 {Vector3(0.0f, 0.2f, 0.0f), HingeTool::Selected},
                 {Vector3(3.5f, -0.5f, 0.0f), HingeTool::Selected},
                 {Vector3(HingeTool::RingRadius * 0.7071f, HingeTool::RingRadius * 0.7071f, 0.0f),
                  HingeTool::SelectedHighlight}};
    for (const auto& c : cases)
    {
        MoveTo(ScreenOf(pivot + c.at) + Vector2(0.0f, 0.5f));
        MoveTo(ScreenOf(pivot + c.at));
        EXPECT_EQ(ring->GetMaterial(), tool->GetRingMaterial(c.look)) << c.at.x << ',' << c.at.y;
    }
}

// The ring grab test for a ring round z through the origin, radius 2, seen from the
// point 10 along the axis: the ray through a point of the ring's plane at distance r
// passes the ring's tangent plane 10 |1 - 2 / r| from the ring, within 1.2 only for r
// between about 1.786 and 2.273.
TEST(HingeToolRingMaths, TheBandIsGrabbedNearTheRingOnly)
{
    const Vector3 eye(0.0f, 0.0f, 10.0f);
    const Vector3 axis(0.0f, 0.0f, 1.0f);
    const struct
    {
        float r;
        float angle;
        bool hit;
    } cases[] = {{2.0f, 0.0f, true},   {2.0f, 2.0f, true},  {1.8f, 1.0f, true},   {1.77f, 1.0f, false},
                 {2.25f, 4.0f, true},  {2.3f, 4.0f, false}, {1.0f, 0.5f, false},  {0.0f, 0.0f, false},
                 {5.0f, 3.0f, false}};
    for (const auto& c : cases)
    {
        const Vector3 onPlane(c.r * std::cos(c.angle), c.r * std::sin(c.angle), 0.0f);
        const Vector3 direction = Vector3(onPlane - eye).Normalize();
        Vector3 planePoint;
        Vector3 ringPoint;
        EXPECT_EQ(HingeTool::HitsRing(eye, direction, Vector3(), axis, 2.0f, &planePoint, &ringPoint), c.hit)
            << c.r << " at " << c.angle;
        if (c.hit)
        {
            EXPECT_NEAR(ringPoint.GetLength(), 2.0f, 1e-4f);
            EXPECT_NEAR(Dot(ringPoint, planePoint), 2.0f * c.r, 1e-3f);
        }
    }
    // A ray along the axis never grabs the band.
    EXPECT_FALSE(HingeTool::HitsRing(Vector3(2.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(), axis, 2.0f,
                                     nullptr, nullptr));
}

TEST(HingeToolRingMaths, TheDragAngleIsSignedByTheAxisAndNeverNaN)
{
    const Vector3 axis(0.0f, 0.0f, 1.0f);
    const Vector3 x(1.0f, 0.0f, 0.0f);
    const float pi = std::numbers::pi_v<float>;
    const struct
    {
        Vector3 to;
        float angle;
    } cases[] = {{Vector3(1.0f, 0.0f, 0.0f), 0.0f},
                 {Vector3(0.0f, 1.0f, 0.0f), pi / 2},
                 {Vector3(0.0f, -1.0f, 0.0f), -pi / 2},
                 {Vector3(-1.0f, 0.0f, 0.0f), pi},
                 {Vector3(-1.0f, 1e-7f, 0.0f), pi},
                 {Vector3(std::cos(0.001f), std::sin(0.001f), 0.0f), 0.0f}};
    for (const auto& c : cases)
    {
        const float angle = HingeTool::AngleBetween(x, c.to, axis);
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, c.angle, 1e-5f) << c.to.x << ',' << c.to.y;
    }
}

// Two hinge bricks side by side under one plate: the plate turns on either hinge.
class TwoHingesTest : public HingeToolFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HingeToolFixture::SetUp());
        left = PutHingeBrick(0.0f, 0.0f);
        right = PutHingeBrick(0.8f, 0.0f);
        plate = PutBrick(kPlate2x2, Translation(Vector3(0.4f, kPivotHeight + kTopAbovePivot, 0.0f)));
        view->RebuildSceneMeshes();
        Attach(tool.Get());
    }

    RigidConnection* Selected() const
    {
        return tool->GetManipulator() ? tool->GetManipulator()->GetRigidConnection() : nullptr;
    }

    HingeBrick left;
    HingeBrick right;
    RefPointer<Brick> plate;
};

TEST_F(TwoHingesTest, ClickingTheSameBrickAgainMovesToItsNextHinge)
{
    const Vector2 at = ScreenOf(plate.Get());
    Click(at);
    RigidConnection* first = Selected();
    ASSERT_TRUE(first);
    PressKey(Key::LeftArrow);
    ASSERT_EQ(UndoCount(), 1u);
    Click(at);
    RigidConnection* second = Selected();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The switch closed the first edit as its own step.
    EXPECT_FALSE(tool->GetOpenEdit());
    EXPECT_EQ(UndoCount(), 1u);
    Click(at);
    EXPECT_EQ(Selected(), first);
}

} // namespace
} // namespace VARO
