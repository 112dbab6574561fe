/*
 * Checks what happens when a brick or a template is pressed in one of two notifiers that share one
 * observer. The press travels from the notifier through the observer, which makes the
 * click-and-stick tool current on the manager. The fixture prepares folders, a sound file and a
 * second tool, while each test makes the observer itself, after any preference it wants in force
 * from the start. The sound is expected to follow the PLAYSOUND preference.
 */
#include "KIVLib/Modes/PickupBricksObserver.h"

#include "Base/MainUpdater.h"
#include "Base/Platform.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Palettes/BricksControlItemPressedNotifier.h"
#include "KIVLib/Tools/ClickStickTool.h"
#include "Resources/SimpleSound.h"
#include "Storage/RootDirectory.h"

#include "../Palettes/PaletteApplicationTestSupport.h"
#include "../Tools/PaletteRecordSupport.h"
#include "../Tools/TestSounds.h"
#include "../Tools/ToolTestSupport.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

// The palette panel and the template selector as two notifiers, a click-and-stick tool
// and another tool current on the building view; the resources folder holds the sound.
class PickupBricksObserverTest : public ToolFixture
{
protected:
    PickupBricksObserverTest() : ToolFixture("pickupbricks") {}

    void SetUp() override
    {
        // Stops here if the base set-up failed, since the folder, the manager and the other
        // inherited members are used right below.
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        const std::string resources = folder.Native() + "/resources";
        std::filesystem::create_directories(resources + "/Sound");
        // Long enough to be still playing when it is checked.
        WriteWave(resources + "/Sound/IA_pick-up.mp3", 88200);
        const std::string assets = shaders.assets;
        // Answers id 8 with the resources folder, id 9 with the assets and other ids with null.
        // The paths are captured by value because the provider is still called after SetUp has
        // returned.
        Platform::Get().SetSpecialDirectoryProvider([resources, assets](u32 id, bool) {
            if (id != 8 && id != 9)
                return RefPointer<Directory>();
            return RootDirectory::Get()->OpenDirectory(
                Platform::NativePathToPath(String((id == 8 ? resources : assets).c_str())), false);
        });
        manager->SetBrickConnect(creator.Get());
        clickStick = new ClickStickTool(manager.Get());
        ASSERT_TRUE(clickStick->Initialize(manager->GetRender()));
        Attach(otherTool.Get());
    }

    void TearDown() override
    {
        // Takes the tool off the manager before the observer and the tool are released. The base
        // fixture goes last, as it owns the manager they were built on.
        manager->SetCurrentTool(nullptr);
        // Null when a test has already released its observer or never made one.
        if (observer)
            observer->FinalRelease();
        observer = nullptr;
        clickStick->FinalRelease();
        ToolFixture::TearDown();
    }

    void SetPreference(const char* key, const char* value)
    {
        driver.preferences->SetPreference(String(key), String(value));
    }

    // Connects one observer to both notifiers, so a press in either one ends in the same tool.
    void MakeObserver()
    {
        observer = new PickupBricksObserver(manager.Get(), view.Get(), clickStick.Get());
        observer->ListenTo(palette.Get());
        observer->ListenTo(templates.Get());
    }

    RefPointer<ClickStickTool> clickStick;
    RefPointer<BrickConnectSceneControlTool> otherTool = Make<BrickConnectSceneControlTool>();
    RefPointer<BricksControlItemPressedNotifier> palette = Make<BricksControlItemPressedNotifier>();
    RefPointer<BricksControlItemPressedNotifier> templates = Make<BricksControlItemPressedNotifier>();
    RefPointer<PickupBricksObserver> observer;
};

TEST_F(PickupBricksObserverTest, APalettePressCarriesExactlyThatBrick)
{
    struct Case
    {
        const char* playSound;
        bool sound;
    };
    for (const Case& test : {Case{"0", false}, Case{"1", true}})
    {
        SCOPED_TRACE(test.playSound);
        SetPreference("PLAYSOUND", test.playSound);
        MakeObserver();
        EXPECT_EQ(observer->GetPickUpSound() != nullptr, test.sound);
        // Starts each round from another tool and an unfocused view. Otherwise the second round
        // would begin with the click-and-stick tool already current and its checks would prove
        // nothing.
        manager->SetCurrentTool(otherTool.Get());
        view->SetFocus(false);
        const RefPointer<PrimitiveElementBrick> record = PaletteRecordOf(Brick2x4, SmallLibrary::kRed);

        palette->NotifyBrickItemPressed(*record);

        EXPECT_EQ(manager->GetCurrentTool(), clickStick.Get());
        // Still one in the second round, so the brick of the first round is no longer in the scene
        // by then.
        EXPECT_EQ(clickStick->GetContentScene()->GetBricks().GetSize(), 1u);
        EXPECT_TRUE(clickStick->IsRepeatable());
        EXPECT_EQ(clickStick->GetReturnTool(), nullptr);
        EXPECT_TRUE(view->HasKeyboardFocus());
        if (test.sound)
        {
            EXPECT_TRUE(observer->GetPickUpSound()->IsPlaying());
        }
        // Releases the observer before the next round makes another. A connected old one would
        // handle the next press as well.
        observer->FinalRelease();
        observer = nullptr;
    }
}

TEST_F(PickupBricksObserverTest, BothNotifiersAreHeardUntilTheObserverIsReleased)
{
    MakeObserver();
    const RefPointer<PrimitiveElementBrick> record = PaletteRecordOf(Brick2x4, SmallLibrary::kRed);
    templates->NotifyBrickItemPressed(*record);
    EXPECT_EQ(manager->GetCurrentTool(), clickStick.Get()) << "the second notifier is heard too";

    observer->FinalRelease();
    observer = nullptr;
    // Releasing the observer must disconnect it from both notifiers, not just from the one that
    // was pressed.
    EXPECT_EQ(palette->GetObserverCount(), 0u);
    EXPECT_EQ(templates->GetObserverCount(), 0u);
}

TEST_F(PickupBricksObserverTest, ATemplatePressMakesTheClickAndStickToolCurrent)
{
    // Without an edit mode the application refuses the import itself.
    RefPointer<PaletteTest::AnsweringApplication> application = Make<PaletteTest::AnsweringApplication>();
    MakeObserver();
    const RefPointer<StorageScene2> model = Make<StorageScene2>();
    templates->NotifyModelItemPressed(model.Get());
    EXPECT_EQ(manager->GetCurrentTool(), clickStick.Get());
    // The press makes the tool current even though the refused import leaves no load running.
    EXPECT_FALSE(application->IsLoadRunning());
    manager->SetCurrentTool(nullptr);
    application->ReleaseResources();
}

TEST_F(PickupBricksObserverTest, SwitchingSoundsOnLoadsThePickUpSound)
{
    SetPreference("PLAYSOUND", "0");
    MakeObserver();
    ASSERT_EQ(observer->GetPickUpSound(), nullptr);
    // The observer stays the same throughout, so the sound has to appear and vanish through the
    // preference change alone.
    SetPreference("PLAYSOUND", "1");
    EXPECT_NE(observer->GetPickUpSound(), nullptr);
    SetPreference("PLAYSOUND", "0");
    EXPECT_EQ(observer->GetPickUpSound(), nullptr);
}

} // namespace
} // namespace VARO
