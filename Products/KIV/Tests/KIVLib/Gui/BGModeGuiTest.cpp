/*
 * Checks the pictures of a building guide by drawing them with a real OpenGL renderer and looking
 * for coloured pixels. The fixture builds a scene view with two bricks, a guide mode that steps
 * through them, and a screenshot command that saves what the mode draws. A test responder answers
 * the file panel, so each shot lands in a temporary folder and is read back as an image. A manual
 * clock sets the time, so a moving part can be caught at a chosen moment. The last tests check
 * which bricks get a picture of their own.
 */
#include "KIVLib/Modes/BGMode.h"
#include "KIVLib/Modes/BGAutomaticMode.h"
#include "KIVLib/Modes/BGScreenShotCommand.h"

#include "../Modes/BGModeTestSupport.h"
#include "Base/ManualClock.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "Platform/Qt/FilePanelRequest.h"
#include "Platform/Qt/FilePanelResponder.h"
#include "Platform/Qt/FilePanels.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "ShippedLibrary.h"
#include "Support/OpenGLGuiFixture.h"
#include "Support/TemporaryFolder.h"
#include "UI/ControlTestSupport.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr u32 kGuideViewWidth = 160;
constexpr u32 kGuideViewHeight = 120;
// Material numbers of the two bricks; they must be drawn red and blue enough for
// GuideColourSpreadOf to tell them apart.
constexpr u32 kGuideRed = 21;
constexpr u32 kGuideBlue = 23;

// Saves every screenshot under the next numbered name of the folder.
class NumberedShots : public FilePanelResponder
{
public:
    explicit NumberedShots(std::string folderPath) : folder(std::move(folderPath)) {}

    void Answer(const FilePanelRequest&, FilePanelAnswer& answer) override
    {
        answer.confirmed = true;
        answer.nativePath = String(Next().c_str());
        // Counted after the name is given out, so from here on Last names the file of this answer
        // and Next the one to come.
        ++taken;
    }
    std::string Next() const { return folder + "/shot" + std::to_string(taken) + ".png"; }
    // Needs at least one answer before it: with none taken it would name "shot-1.png".
    std::string Last() const { return folder + "/shot" + std::to_string(taken - 1) + ".png"; }

    std::string folder;
    int taken = 0;
};

// Where the pixels of one colour lie in a picture.
struct ColourSpread
{
    int count = 0;
    // The means are in pixels from the top left corner and stay 0 when no pixel matches, so look
    // at the count first.
    double meanColumn = 0.0;
    double meanRow = 0.0;
};

ColourSpread GuideColourSpreadOf(const QImage& picture, bool blue)
{
    ColourSpread spread;
    for (int y = 0; y < picture.height(); ++y)
    {
        for (int x = 0; x < picture.width(); ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            const int r = qRed(pixel);
            const int g = qGreen(pixel);
            const int b = qBlue(pixel);
            // One channel must beat both others by more than 40, which leaves out greys and the
            // background's weak tints: (200, 60, 50) counts as red, (120, 100, 90) as neither.
            const bool match = blue ? (b > r + 40 && b > g + 40) : (r > g + 40 && r > b + 40);
            if (!match)
                continue;
            ++spread.count;
            spread.meanColumn += x;
            spread.meanRow += y;
        }
    }
    // Without a match the sums stay 0 and there is nothing to divide by.
    if (spread.count > 0)
    {
        spread.meanColumn /= spread.count;
        spread.meanRow /= spread.count;
    }
    return spread;
}

// A red brick on the left placed in the first step and a blue one on the right in the
// second, seen from above, on the shipped library; the guide mode draws them and the
// screenshot command saves what it draws.
class BGModeGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion in a called function ends that function alone; the wrapper makes it
        // end this SetUp too, before later steps use what was not built.
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
        // The screenshot reads the window's framebuffer: here one of the test's own.
        QOpenGLFramebufferObject& windowBuffer = context.BindFramebuffer(int(kGuideViewWidth), int(kGuideViewHeight));
        render->SetWindowFramebufferSource([&windowBuffer] { return windowBuffer.handle(); });
        render->OnResize(Vector2(float(kGuideViewWidth), float(kGuideViewHeight)),
                         Vector2(float(kGuideViewWidth), float(kGuideViewHeight)));
        // The manager needs the running renderer, and the view below needs both the manager and
        // the initialised controls, so the order of these steps matters.
        ASSERT_TRUE(manager->InitializeWithRender(render.Get()));
        controls = new ControlManager(window.Get());
        ASSERT_TRUE(controls->Initialize());
        controls->GetRootLayer()->SetLayerSize(Vector2(float(kGuideViewWidth), float(kGuideViewHeight)));
        view = new BrickConnectSceneControl(controls.Get(), manager.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Initialize(nullptr));
        view->SetRectangle(Vector2(), Vector2(float(kGuideViewWidth), float(kGuideViewHeight)), false);
        // Looks straight down from a height of 25 with -Z as up, which makes +X point right in the
        // picture: the brick at x = -6 lies left of the middle and the one at 6 right of it. Y
        // cannot be up here, as the camera looks along it.
        view->GetCamera()->SetView(Vector3(0.0f, 25.0f, 0.0f), Vector3(), Vector3(0.0f, 0.0f, -1.0f));
        view->GetCamera()->UpdateProjection(float(kGuideViewWidth), float(kGuideViewHeight));
        ASSERT_NO_FATAL_FAILURE(
            ShippedLibrary::PutBrick(*manager, *view->GetScene(), 3001, Vector3(-6.0f, 0.0f, 0.0f), kGuideRed));
        ASSERT_NO_FATAL_FAILURE(
            ShippedLibrary::PutBrick(*manager, *view->GetScene(), 3001, Vector3(6.0f, 0.0f, 0.0f), kGuideBlue));
        std::vector<Brick*> sceneBricks;
        for (const RefPointer<Brick>& brick : view->GetScene()->GetBricks())
            sceneBricks.push_back(brick.Get());
        ASSERT_EQ(sceneBricks.size(), 2u);
        // The tests count on the order of placing: bricks[0] is the red brick and bricks[1] the
        // blue one.
        bricks = InstructionBricksOf(sceneBricks);
        application = std::make_unique<StepThroughApplication>(view->GetScene());
        application->AddStep({bricks[0].Get()});
        application->AddStep({bricks[1].Get()});
        mode = Make<StepThroughMode>(controls.Get(), window.Get(), view.Get(), application.get());
        shot = Make<BGScreenShotCommand>(view.Get(), mode.Get());
        SetFilePanelResponder(&shots);
        // Set last: the renderer's own start-up reads the clock as well.
        clock = std::make_unique<ManualClock>(1000000000);
    }

    void TearDown() override
    {
        // The responder is set for the whole program and belongs to this fixture, so it is
        // withdrawn before the fixture goes.
        SetFilePanelResponder(nullptr);
        clock.reset();
        // SetUp may have stopped at a failed assertion, in which case the command and the controls
        // are still null.
        if (shot)
            shot->FinalRelease();
        shot = nullptr;
        // The mode was given a bare pointer to the application, so it is let go before the
        // application is destroyed.
        mode = nullptr;
        application.reset();
        bricks.clear();
        view = nullptr;
        if (controls)
            controls->Shutdown();
        controls = nullptr;
        manager->Shutdown();
        manager = nullptr;
        undo = nullptr;
        OpenGLGuiFixture::TearDown();
    }

    QImage TakeShot()
    {
        // The responder answers the file panel during this call, so Last names the new picture on
        // the next line. A file that cannot be read gives a null image.
        shot->Do();
        return QImage(QString::fromStdString(shots.Last()));
    }

    std::unique_ptr<ManualClock> clock;
    // Members are built in the order written here: the library takes the preferences, the manager
    // takes the library, and the shots take the folder's path. Moving one ahead of what it uses
    // would hand it an object not yet built.
    PreferencesScope preferences;
    ShippedLibrary library{preferences};
    RefPointer<BrickConnectSceneManager> manager = Make<BrickConnectSceneManager>(&library);
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> controls;
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;
    std::vector<RefPointer<BIBrickPrimitive>> bricks;
    std::unique_ptr<StepThroughApplication> application;
    RefPointer<StepThroughMode> mode;
    RefPointer<BGScreenShotCommand> shot;
    TemporaryFolder folder{"bgmodegui"};
    NumberedShots shots{folder.Native()};
};

TEST_F(BGModeGuiTest, ThePictureShowsTheBricksOfTheStepsSoFarAtTheirPlaces)
{
    BasicArray<BIBrick*> shown;
    ASSERT_TRUE(mode->NextStep(true, false, shown, false));
    const QImage first = TakeShot();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), int(kGuideViewWidth));
    EXPECT_EQ(first.height(), int(kGuideViewHeight));
    const ColourSpread red = GuideColourSpreadOf(first, false);
    EXPECT_GT(red.count, 50);
    // Half of 160 is column 80, so the red brick's centre must lie left of it and, further down,
    // the blue one's right of it.
    EXPECT_LT(red.meanColumn, kGuideViewWidth / 2.0);
    EXPECT_EQ(GuideColourSpreadOf(first, true).count, 0) << "the second step's brick is not shown yet";

    ASSERT_TRUE(mode->NextStep(true, false, shown, false));
    const QImage both = TakeShot();
    const ColourSpread blue = GuideColourSpreadOf(both, true);
    EXPECT_GT(blue.count, 50);
    EXPECT_GT(blue.meanColumn, kGuideViewWidth / 2.0);
    // The second step must leave the first brick as it was, give or take a tenth of its pixels.
    EXPECT_NEAR(GuideColourSpreadOf(both, false).count, red.count, red.count / 10);
}

TEST_F(BGModeGuiTest, AScreenShotShowsAMovingPartBetweenItsEnds)
{
    // Seen from above the blue brick comes in sideways, from the middle of the picture.
    bricks[1]->SetInsertionOffset(Vector3(-10.0f, 0.0f, 0.0f));
    BasicArray<BIBrick*> shown;
    ASSERT_TRUE(mode->NextStep(true, false, shown, false));
    // The second argument is true here, unlike in the call before, and the step plays its
    // movement, so the blue brick does not start at its place.
    ASSERT_TRUE(mode->NextStep(true, true, shown, false));
    std::vector<ColourSpread> blue;
    // The advances add up, so the shots are taken 0, 250 and 750 milliseconds after the step
    // began.
    for (u64 advance : {0, 250, 500})
    {
        clock->AdvanceMilliseconds(advance);
        mode->Update();
        blue.push_back(GuideColourSpreadOf(TakeShot(), true));
        ASSERT_GT(blue.back().count, 50) << advance;
    }
    // By the last shot the movement is over and no part is active. From shot to shot the blue
    // centre must have gone right by more than 5 pixels.
    EXPECT_TRUE(mode->GetActiveParts().IsEmpty());
    EXPECT_LT(blue[0].meanColumn + 5.0, blue[1].meanColumn);
    EXPECT_LT(blue[1].meanColumn + 5.0, blue[2].meanColumn);
}

TEST_F(BGModeGuiTest, APartPictureIsAHundredPixelsSquareAndShowsEveryBrick)
{
    BIBrick::PrimitiveSet both;
    both.Insert(bricks[0].Get());
    both.Insert(bricks[1].Get());
    const RefPointer<BIBrickSubstep> substep = Make<BIBrickSubstep>(both, nullptr, 1.0f);
    // A brick of several parts gives a primitive for each part; it is drawn once all the same.
    const RefPointer<BIBrickPrimitive> otherPart = Make<BIBrickPrimitive>();
    for (const auto& [element, placement] : bricks[0]->GetElementTransformations())
        otherPart->AddElement(element, placement);
    // Two primitives that hold the same elements, and so stand for one brick of the scene.
    BIBrick::PrimitiveSet parts;
    parts.Insert(bricks[0].Get());
    parts.Insert(otherPart.Get());
    const RefPointer<BIBrickSubstep> oneBrick = Make<BIBrickSubstep>(parts, nullptr, 1.0f);
    struct Case
    {
        BIBrick* brick;
        u32 shown;
    };
    // A single primitive shows one brick, a step part with two bricks shows two, and one with two
    // primitives of the same brick shows one.
    const Case cases[] = {{bricks[0].Get(), 1}, {substep.Get(), 2}, {oneBrick.Get(), 1}};
    for (const Case& c : cases)
    {
        const RefPointer<BricksControl> picture = mode->CreateBrickPictureControl(c.brick);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->GetSize().x, 100.0f);
        EXPECT_EQ(picture->GetSize().y, 100.0f);
        EXPECT_EQ(picture->GetBricks().GetSize(), c.shown);
    }
    // A primitive without elements has no brick to show, so no control is made.
    EXPECT_FALSE(mode->CreateBrickPictureControl(Make<BIBrickPrimitive>().Get()));
}

TEST_F(BGModeGuiTest, AStepPicturesEachBrickOnceHoweverManyOfItsPartsItPlaces)
{
    // A second primitive of the red brick, as a wire's parts are primitives of one brick.
    const RefPointer<BIBrickPrimitive> otherPart = Make<BIBrickPrimitive>();
    for (const auto& [element, placement] : bricks[0]->GetElementTransformations())
        otherPart->AddElement(element, placement);
    BIBrick* red = bricks[0].Get();
    BIBrick* blue = bricks[1].Get();
    struct Case
    {
        BasicArray<BIBrick*> placed;
        BasicArray<BIBrick*> pictured;
    };
    // The first primitive of a brick stands for it and a later one is left out, with the order
    // kept. In the second case otherPart is dropped after red; in the third it comes first, so red
    // is the one dropped.
    const Case cases[] = {
        {{red, blue}, {red, blue}},
        {{red, otherPart.Get(), blue}, {red, blue}},
        {{blue, otherPart.Get(), red}, {blue, otherPart.Get()}},
    };
    for (const Case& c : cases)
    {
        const BasicArray<BIBrick*> pictured = BGAutomaticMode::PicturedBricks(c.placed);
        ASSERT_EQ(pictured.GetSize(), c.pictured.GetSize());
        for (u32 i = 0; i < pictured.GetSize(); ++i)
            EXPECT_EQ(pictured[i], c.pictured[i]) << i;
    }
}

} // namespace
} // namespace VARO
