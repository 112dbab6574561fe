/*
 * Runs the view mode on real physics and checks its ball game, its clean exit, its pause under a
 * modal control, its ambient sound and its skybox. The fixture builds the scene, the view and an
 * edit mode, then initializes the view mode with them; each test enters the mode itself, after
 * placing any bricks it needs. Time moves when a test advances the manual clock, and the balls
 * move when the mode is then updated. The mode's scenery list holds the arena first and the balls
 * after it, and several tests index it on that basis.
 */
#include "KIVLib/Modes/ViewMode.h"

#include "Base/ManualClock.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/FallingBricks.h"
#include "KIVLib/Commands/DeconstructionCommand.h"
#include "KIVLib/BuildingView/KIVSkybox.h"
#include "KIVLib/Modes/BrickModeGlobalObject.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"
#include "UI/Control.h"

#include "../Tools/ShippedPhysicsToolFixture.h"
#include "../Tools/TestSounds.h"
#include "Resources/SimpleSound.h"
#include "Storage/RootDirectory.h"

#include <filesystem>
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// The view mode over the shipped ball and launchers on the real physics, without the
// scripts: its set-up stops where the scripts would bind it.
class ViewModeTest : public ShippedPhysicsToolFixture
{
protected:
    ViewModeTest() : ShippedPhysicsToolFixture("viewmode") {}

    // The tests place two of these designs as bricks, and the copies put them in the library the
    // fixture works from.
    void PrepareLibrary() override
    {
        CopyShippedDesigns({ViewMode::kBallDesign, ViewMode::kLauncherDesign, ViewMode::kShooterDesign});
    }
    void SetUp() override
    {
        // The order matters: the view is created under the controls' background and initialized
        // with the scene, and the manager is given the finished view. The two modes come last
        // because they take all of these.
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        UseRealPhysics();
        ProvideGridPicture();
        ASSERT_TRUE(controls->Initialize());
        CreateView();
        ASSERT_TRUE(view->Create(controls->GetBackground(), nullptr, 7, Rect(0.0f, 0.0f, kWidth, kHeight),
                                 Control::InteractionMouse | Control::InteractionKeyboardFocus, true));
        ASSERT_TRUE(view->Initialize(scene.Get()));
        manager->SetSceneControl(view.Get());
        manager->SetBrickConnect(creator.Get());
        ASSERT_TRUE(BrickModeGlobalObject::Create(controls.Get(), view.Get()));
        editMode = new BrickMode(controls.Get(), window.Get(), view.Get());
        mode = new ViewMode(controls.Get(), window.Get(), view.Get());
        mode->Initialize(editMode.Get(), nullptr, controls->GetBackground(), nullptr);
    }
    void TearDown() override
    {
        // A test may have left the mode already, as the exit test does, so Exit runs here just for
        // a mode that is still current.
        if (mode->IsCurrent())
            mode->Exit();
        // Both modes are let go before the shared global object is shut down and before the base
        // fixture takes down the controls and view they were built on.
        mode = nullptr;
        editMode = nullptr;
        BrickModeGlobalObject::ShutdownShared();
        ShippedPhysicsToolFixture::TearDown();
    }

    // Copies the transformations in the scene's element order, so two snapshots compare equal only
    // if the elements kept their number, order and exact placement.
    std::vector<Matrix3D> Placements() const
    {
        std::vector<Matrix3D> placements;
        for (const RefPointer<PrimitiveElement>& element : scene->GetPrimitiveElements())
        {
            Matrix3D placement;
            element->GetTransformation(placement);
            placements.push_back(placement);
        }
        return placements;
    }
    // Leaves out the arena at index 0. It is meant for use after PlayBall: on an empty list the
    // unsigned subtraction would wrap round instead of giving zero.
    u32 Balls() const { return mode->GetSceneryElements().GetSize() - 1; }
    // Makes one long frame, not many short ones: the clock jumps by the full time and the mode is
    // updated once.
    void StepFor(u64 milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        mode->Update();
    }

    ManualClock clock{1000000};
    RefPointer<BrickMode> editMode;
    RefPointer<ViewMode> mode;
};

TEST_F(ViewModeTest, PlayBallBuildsOneArenaAndThrowsABallPerLauncherEachTime)
{
    PutBrick(ViewMode::kLauncherDesign, Translation(Vector3()), SmallLibrary::kRed, false);
    PutBrick(ViewMode::kShooterDesign, Translation(Vector3(20.0f, 0.0f, 0.0f)), SmallLibrary::kRed, false);
    mode->Enter();
    mode->PlayBall();
    ASSERT_TRUE(mode->IsPlayBallActive());
    // Two launching bricks give two balls per call, so the second call brings the count to four.
    EXPECT_EQ(Balls(), 2u);
    mode->PlayBall();
    EXPECT_EQ(Balls(), 4u);
    // Four balls and one arena make five; a second arena would make six.
    EXPECT_EQ(view->GetSceneryElements().GetSize(), 5u);
    ASSERT_EQ(view->GetSceneryElements()[0].physicsElement, mode->GetSceneryElements()[0]);
    EXPECT_TRUE(view->GetSceneryElements()[0].meshes.IsEmpty()) << "the arena is not drawn";
    EXPECT_FALSE(view->GetSceneryElements()[1].meshes.IsEmpty());
}

TEST_F(ViewModeTest, TheShootersBallLeavesAlongTheBarrelAndAStalledFrameStepsAtMostATenthOfASecond)
{
    Matrix3D turned;
    // A quarter turn about Y makes the barrel's direction differ from the world's X axis, so a
    // ball thrown without regard to the brick's rotation would fail the check.
    turned.SetRotationY(1.5707963f);
    turned.SetTranslation(Vector3(0.0f, 5.0f, 0.0f));
    PutBrick(ViewMode::kShooterDesign, turned, SmallLibrary::kRed, false);
    mode->Enter();
    mode->PlayBall();
    ASSERT_EQ(Balls(), 1u);
    PhysicsSceneryElement* ball = mode->GetSceneryElements()[1];
    Matrix3D before, after;
    ball->GetTransformation(before);
    StepFor(20);
    ball->GetTransformation(after);
    const Vector3 barrel = Vector3(1.0f, 0.0f, 0.0f).GetRotated(turned);
    const Vector3 moved = after.GetTranslation() - before.GetTranslation();
    // The dot product measures the distance moved along the barrel. At 50 units per second a 20 ms
    // frame covers about 1 unit, so 0.5 leaves room for a slower start.
    EXPECT_GT(moved.x * barrel.x + moved.y * barrel.y + moved.z * barrel.z, 0.5f);

    // 50 units per second at most for 0.1 s, whatever the stall.
    ball->GetTransformation(before);
    // Capped at 0.1 s the ball travels at most about 5 units, well under the limit of 10. The full
    // 5 s at that speed would be 250.
    StepFor(5000);
    ball->GetTransformation(after);
    const Vector3 stalled = after.GetTranslation() - before.GetTranslation();
    EXPECT_LT(std::sqrt(stalled.x * stalled.x + stalled.y * stalled.y + stalled.z * stalled.z), 10.0f);
}

TEST_F(ViewModeTest, LeavingPutsTheModelBackWithoutAnUndoStepAndShowsTheRealBricks)
{
    PutBrick(ViewMode::kLauncherDesign, Translation(Vector3()), SmallLibrary::kRed, false);
    const std::vector<Matrix3D> before = Placements();
    mode->Enter();
    mode->PlayBall();
    // Starts taking the model apart and moves the fall on by one update, so that Exit has to deal
    // with a running game and a started animation at once.
    mode->GetDeconstructionCommand()->Do();
    mode->GetDeconstructionCommand()->GetFallAnimation()->Update();
    StepFor(50);
    mode->Exit();
    EXPECT_FALSE(mode->IsPlayBallActive());
    EXPECT_TRUE(view->GetSceneryElements().IsEmpty());
    EXPECT_EQ(view->GetSkybox(), nullptr);
    EXPECT_FALSE(mode->GetDeconstructionCommand()->GetFallAnimation()->IsRunning());
    EXPECT_FALSE(mode->GetDeconstructionCommand()->GetRebuildAnimation()->IsRunning());
    // The comparison is exact, so the bricks must return to their stored transformations and not
    // just close to them.
    EXPECT_EQ(Placements(), before);
    EXPECT_FALSE(undo->CanUndo());
}

TEST_F(ViewModeTest, AModalControlFreezesTheBallsAndClosingItResumesWithoutAJump)
{
    PutBrick(ViewMode::kLauncherDesign, Translation(Vector3()), SmallLibrary::kRed, false);
    mode->Enter();
    mode->PlayBall();
    PhysicsSceneryElement* ball = mode->GetSceneryElements()[1];
    StepFor(20);
    Matrix3D before, after;
    ball->GetTransformation(before);
    // The mode's handler is called directly, so no real modal control is needed. While it is in
    // force, the controls are updated across three seconds and the ball must not move at all.
    mode->OnManagerModalControl(true, nullptr);
    clock.AdvanceMilliseconds(3000);
    controls->Update();
    mode->OnManagerModalControl(false, nullptr);
    ball->GetTransformation(after);
    EXPECT_EQ(after, before);
    // A 10 ms frame at 50 units per second is 0.5 units, under the limit of 1. If the three paused
    // seconds counted, the step would reach the 0.1 s cap and could carry the ball about 5 units.
    StepFor(10);
    ball->GetTransformation(after);
    const Vector3 moved = after.GetTranslation() - before.GetTranslation();
    EXPECT_LT(std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z), 1.0f);
}

TEST_F(ViewModeTest, TheAmbientSoundFollowsThePlaySoundPreferenceInAnyLetterCase)
{
    const std::string assets = shaders.assets;
    const std::string resources = folder.Native() + "/resources";
    std::filesystem::create_directories(assets + "/Graphics/Skyboxes/Sky");
    // One picture serves for all six files of the sky folder, since this test looks at the sound
    // and not at the sky.
    for (const char* picture : {"1.png", "2.png", "3.png", "4.png", "5.png", "6.png"})
        std::filesystem::copy_file(assets + "/Graphics/General/Grid.png", assets + "/Graphics/Skyboxes/Sky/" + picture);
    std::filesystem::create_directories(resources + "/Sound");
    WriteWave(resources + "/Sound/Sky.mp3", 88200);
    // The paths are captured by value because the provider can be called after this statement. Id
    // 8 leads to the folder with the sound file, and all other ids lead to the assets.
    Platform::Get().SetSpecialDirectoryProvider([resources, assets](u32 id, bool) {
        const std::string& native = id == 8 ? resources : assets;
        return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
    });
    // The preference is off before the mode is entered, so the sound found later must come from
    // the change notification and not from entering.
    driver.preferences->SetPreference(String("PLAYSOUND"), String("0"));
    mode->Enter();
    EXPECT_EQ(mode->GetAmbientSound(), nullptr);

    // The store keeps its key; the notification may name it in any letter case.
    driver.preferences->values["PLAYSOUND"] = String("1");
    // The value was just written under the stored key, so this call serves to send the
    // notification under a differently cased name.
    driver.preferences->SetPreference(String("PlaySound"), String("1"));
    SimpleSound* sound = mode->GetAmbientSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->IsLooping());
    EXPECT_EQ(sound->GetVolume(), 8);

    // The same two steps in the other direction: switching off must drop the sound while the mode
    // stays entered.
    driver.preferences->values["PLAYSOUND"] = String("0");
    driver.preferences->SetPreference(String("playsound"), String("0"));
    EXPECT_EQ(mode->GetAmbientSound(), nullptr);
}

TEST_F(ViewModeTest, EnteringAgainReusesTheSkybox)
{
    mode->Enter();
    KIVSkybox* first = mode->GetSkybox();
    ASSERT_NE(first, nullptr);
    // The cast to the base class lets both sides be compared as Skybox pointers.
    EXPECT_EQ(view->GetSkybox(), static_cast<Skybox*>(first));
    mode->Exit();
    mode->Enter();
    // Leaving takes the skybox off the view, but the mode keeps its own reference, so entering
    // again must show the same object and not load another.
    EXPECT_EQ(mode->GetSkybox(), first);
}

} // namespace
} // namespace VARO
