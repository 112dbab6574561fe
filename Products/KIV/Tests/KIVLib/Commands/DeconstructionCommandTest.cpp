/*
 * Tests the command that lets the model fall apart and then builds it up again, as two animations
 * that run one after the other. The fixture places ten bricks and drives time with a manual clock,
 * so durations are checked to the millisecond without waiting. TickAfter moves the clock and
 * updates whichever animation is running. The tests also cover restarting, the explosion sound and
 * an empty model.
 */
#include "KIVLib/Commands/DeconstructionCommand.h"

#include "../BuildingView/SceneControlTestSupport.h"
#include "../Tools/TestSounds.h"
#include "Base/ManualClock.h"
#include "KIVLib/BuildingView/FallingBricks.h"
#include "Resources/SimpleSound.h"
#include "Storage/RootDirectory.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

class DeconstructionCommandTest : public SceneControlFixture<>
{
protected:
    DeconstructionCommandTest() : SceneControlFixture("deconstruction") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());
        ProvideSounds();
        // Sounds start switched off, so the sound test can watch the sound appear when the
        // preference changes.
        driver.preferences->SetPreference(String("PLAYSOUND"), String("0"));
        for (u32 i = 0; i < 10; ++i)
            PutBrick(Brick2x4, Translation(Vector3(20.0f * static_cast<float>(i), 0.0f, 0.0f)), SmallLibrary::kRed,
                     false);
        command = Make<DeconstructionCommand>(view.Get(), driver.render.Get());
    }
    void TearDown() override
    {
        // The animations are stopped before the command is released and before the base class
        // takes down the scene they move.
        command->StopAnimations();
        command->FinalRelease();
        command = nullptr;
        SceneControlFixture::TearDown();
    }

    void ProvideSounds()
    {
        const std::string resources = folder.Native() + "/resources";
        std::filesystem::create_directories(resources + "/Sound");
        WriteWave(resources + "/Sound/sound_explosion.mp3", 88200);
        const std::string assets = shaders.assets;
        // This provider replaces the earlier one completely, so it must also serve the shader
        // assets. Id 8 gets the temporary resource folder with the sound, any other id the assets.
        Platform::Get().SetSpecialDirectoryProvider([resources, assets](u32 id, bool) {
            const std::string& native = id == 8 ? resources : assets;
            return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
        });
    }

    // One tick of each running animation, after the clock moved on.
    void TickAfter(u64 milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        // The running state is looked at in turn. When the fall ends in its update and starts the
        // rebuild, the rebuild gets its first tick in the same pass, at the same clock time.
        for (FallingBricks* animation : {command->GetFallAnimation(), command->GetRebuildAnimation()})
        {
            if (animation->IsRunning())
                animation->Update();
        }
    }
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

    ManualClock clock{1000000};
    RefPointer<DeconstructionCommand> command;
};

TEST_F(DeconstructionCommandTest, TheModelFallsForEightSecondsAndIsRebuiltInSixWithoutAnyEdit)
{
    const std::vector<Matrix3D> before = Placements();
    command->Do();
    FallingBricks* fall = command->GetFallAnimation();
    FallingBricks* rebuild = command->GetRebuildAnimation();
    ASSERT_TRUE(fall->IsRunning());
    EXPECT_EQ(fall->GetConceptBricks().GetSize(), 10u);
    // An interval of 0 starts all the bricks together, so the fall lasts just its duration of 8000
    // ms. It still runs at 8000 and is over at 8001.
    EXPECT_EQ(fall->GetInterval(), 0u);
    EXPECT_EQ(fall->GetDuration(), 8000u);

    TickAfter(0);
    TickAfter(8000);
    EXPECT_TRUE(fall->IsRunning());
    TickAfter(1);
    EXPECT_FALSE(fall->IsRunning());
    ASSERT_TRUE(rebuild->IsRunning());
    // The bricks start 400 ms apart and take 2400 ms each. The tenth starts after 9 * 400 = 3600
    // ms, so the rebuild ends at 6000 ms and 6001 is past it.
    EXPECT_EQ(rebuild->GetInterval(), 400u);
    EXPECT_EQ(rebuild->GetDuration(), 2400u);

    TickAfter(0);
    TickAfter(6001);
    EXPECT_FALSE(rebuild->IsRunning());
    // The animation moves only what is shown: there is nothing to undo, and the placements are
    // equal to the ones from before.
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_EQ(scene->GetBricks().GetSize(), 10u);
    EXPECT_EQ(Placements(), before);
}

TEST_F(DeconstructionCommandTest, DoingItAgainRestartsFromTheFall)
{
    command->Do();
    TickAfter(0);
    // 9000 ms is past the fall's 8000, so the second run begins in the middle of the rebuild. It
    // has to stop that, or both animations would move the same bricks.
    TickAfter(9000);
    ASSERT_TRUE(command->GetRebuildAnimation()->IsRunning());
    command->Do();
    EXPECT_TRUE(command->GetFallAnimation()->IsRunning());
    EXPECT_FALSE(command->GetRebuildAnimation()->IsRunning());

    command->StopAnimations();
    EXPECT_FALSE(command->GetFallAnimation()->IsRunning());
    EXPECT_FALSE(command->GetRebuildAnimation()->IsRunning());
}

TEST_F(DeconstructionCommandTest, TheExplosionSoundsOnlyWhileSoundsAreOn)
{
    EXPECT_EQ(command->GetExplosionSound(), nullptr);
    driver.preferences->SetPreference(String("PLAYSOUND"), String("1"));
    // Switching the preference on is enough to provide the sound; the command is not made anew.
    ASSERT_NE(command->GetExplosionSound(), nullptr);
    command->Do();
    EXPECT_TRUE(command->GetExplosionSound()->IsPlaying());
    EXPECT_EQ(command->GetExplosionSound()->GetVolume(), 255);

    // The store keeps its key; the notification may name it in any letter case.
    driver.preferences->values["PLAYSOUND"] = String("0");
    driver.preferences->SetPreference(String("playsound"), String("0"));
    EXPECT_EQ(command->GetExplosionSound(), nullptr);
}

TEST_F(DeconstructionCommandTest, AnEmptyModelDisablesIt)
{
    EXPECT_TRUE(command->GetEnable());
    // Clearing the view and adding a brick are enough to switch the command, with no further call
    // from the test.
    view->Clear();
    EXPECT_FALSE(command->GetEnable());
    PutBrick(Brick2x4, Translation(Vector3()), SmallLibrary::kRed, false);
    EXPECT_TRUE(command->GetEnable());
}

} // namespace
} // namespace VARO
