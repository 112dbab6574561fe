#include "KIVLib/BuildingView/MotionResolution.h"

#include "Base/MainUpdater.h"
#include "Base/ManualClock.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/UndoManager.h"
#include "Render/OpenGLRender/Texture.h"
#include "ShippedLibrary.h"
#include "UI/Gui/ControlManagerGuiTest.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using namespace Testing;

constexpr int kMovingViewWidth = 320;
constexpr int kMovingViewHeight = 240;
constexpr int kTurningButton = 1;
const Vector2 kMovingViewCentre(kMovingViewWidth / 2.0f, kMovingViewHeight / 2.0f);

// The building view filling a window of 320 x 240 drawn into a framebuffer, showing a few
// bricks of four colours, turned with the secondary button as the window's mouse turns it.
class MotionResolutionGuiTest : public ControlManagerGuiTest<kMovingViewWidth, kMovingViewHeight>
{
protected:
    void SetUp() override
    {
        ControlManagerGuiTest::SetUp();
        ASSERT_TRUE(scenes->InitializeWithRender(render.Get()));
        view = Make<BrickConnectSceneControl>(manager.Get(), scenes.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Create(manager->GetBackground(), nullptr, 7,
                                 Rect(0.0f, 0.0f, float(kMovingViewWidth), float(kMovingViewHeight)), Control::InteractionMouse,
                                 true));
        ASSERT_TRUE(view->Initialize(nullptr));
        const u32 colours[] = {21, 23, 24, 28};
        for (int n = 0; n < 8; ++n)
            ShippedLibrary::PutBrick(*scenes, *view->GetScene(), 3001,
                                     Vector3(3.2f * float(n % 4), 0.96f * float(n / 4), 1.6f * float(n / 4)),
                                     colours[n % 4]);
        view->ResetCamera();
        Paint();
    }
    void TearDown() override
    {
        view->SetParent(nullptr, nullptr);
        view = nullptr;
        scenes->Shutdown();
        scenes = nullptr;
        undo = nullptr;
        ControlManagerGuiTest::TearDown();
    }

    MotionResolution& Pass() { return view->GetMotionResolution(); }

    // Draws the window and answers its picture.
    QImage Paint()
    {
        manager->OnPaint(nullptr);
        return Picture();
    }
    QImage Picture() const { return framebuffer->toImage().convertToFormat(QImage::Format_RGB32); }

    // Turns the camera with the secondary button held, a frame a move, the button still held.
    void TurnHeld(int moves)
    {
        manager->OnMouseMove(kMovingViewCentre);
        manager->OnMouseDown(kMovingViewCentre, kTurningButton);
        for (int move = 1; move <= moves; ++move)
        {
            manager->OnMouseMove(kMovingViewCentre + Vector2(12.0f * float(move), 3.0f * float(move)));
            clock.AdvanceMilliseconds(30);
            Paint();
        }
    }
    void Tick()
    {
        const RefPointer<Updater> updater = MainUpdater::Get();
        updater->Update();
    }

    PreferencesScope preferences;
    ShippedLibrary library{preferences};
    ManualClock clock{1000000};
    RefPointer<BrickConnectSceneManager> scenes = Make<BrickConnectSceneManager>(&library);
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;
};

TEST_F(MotionResolutionGuiTest, WhileTheCameraTurnsEveryFrameIsDrawnAtHalfTheSizeAndScaledUp)
{
    TurnHeld(1);
    EXPECT_EQ(Pass().GetReducedFrameCount(), 1u) << "the first frame of a drag already";
    TurnHeld(3);
    EXPECT_EQ(Pass().GetReducedFrameCount(), 4u);
    EXPECT_TRUE(Pass().IsShowingReduced());
    ASSERT_NE(Pass().GetTarget(), nullptr);
    EXPECT_EQ(Pass().GetTarget()->GetSize(), Vector2(kMovingViewWidth / 2, kMovingViewHeight / 2));
    const QImage reduced = Picture();

    // The same camera drawn in full differs: the reduced picture is not the full one.
    Pass().SetEnabled(false);
    const QImage full = Paint();
    EXPECT_FALSE(Pass().IsShowingReduced());
    EXPECT_NE(reduced, full);
}

// A camera that jumps once (a reset, a focus, one notch of the wheel) is drawn in full; a
// second move soon after is the start of a motion.
TEST_F(MotionResolutionGuiTest, ASingleJumpOfTheCameraIsDrawnInFullAndTheNextOneSoonAfterReduced)
{
    view->ZoomByNotches(1.0f);
    Paint();
    EXPECT_EQ(Pass().GetReducedFrameCount(), 0u);
    view->ZoomByNotches(1.0f);
    Paint();
    EXPECT_EQ(Pass().GetReducedFrameCount(), 1u);

    clock.AdvanceMicroseconds(MotionResolution::kRestMicroseconds);
    view->ZoomByNotches(1.0f);
    Paint();
    EXPECT_EQ(Pass().GetReducedFrameCount(), 1u) << "long after the last move";
}

// Once the camera rests, the view asks for a frame by itself, and that frame is the picture the
// view draws without the reduced pass, pixel for pixel: after the button is let go, or while it
// is held still past the rest.
TEST_F(MotionResolutionGuiTest, OnceTheCameraRestsTheViewDrawsTheFullPictureAgain)
{
    struct Case
    {
        const char* name;
        bool release;
    };
    for (const Case& rest : {Case{"button released", true}, Case{"held still", false}})
    {
        SCOPED_TRACE(rest.name);
        Pass().SetEnabled(true);
        TurnHeld(4);
        ASSERT_TRUE(Pass().IsShowingReduced());
        const QImage moving = Picture();
        if (rest.release)
        {
            manager->OnMouseUp(kMovingViewCentre, kTurningButton);
        }
        else
        {
            clock.AdvanceMicroseconds(MotionResolution::kRestMicroseconds - 1000);
            Tick();
            EXPECT_FALSE(view->NeedsRedraw()) << "not yet at rest";
            clock.AdvanceMicroseconds(1000);
            Tick();
        }
        ASSERT_TRUE(view->NeedsRedraw()) << "the view asks for the full picture";
        const QImage still = Paint();
        EXPECT_FALSE(Pass().IsShowingReduced());
        EXPECT_NE(still, moving);

        Pass().SetEnabled(false);
        const QImage withoutPass = Paint();
        EXPECT_TRUE(still == withoutPass) << "the still picture is the picture drawn without the pass";
        if (!rest.release)
            manager->OnMouseUp(kMovingViewCentre, kTurningButton);
    }
}

} // namespace
} // namespace VARO
