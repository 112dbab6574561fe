/*
 * Exercises the preferences dialog against a real preferences store and a made-up renderer
 * description. Each test puts values in the store first and then builds the dialog, because
 * building already corrects stored values that are out of range. It then acts through a row's
 * toggle, a dialog button or a window key. The outcome is read back as the store's text, the rows'
 * enabled state, the restart notice, the modal control and the saved user file.
 */
#include "KIVLib/Widgets/PreferencesControl.h"

#include "KIVLib/Widgets/PreferenceControlBool.h"
#include "KIVLib/Widgets/PreferenceControlSlider.h"
#include "PreferencesDialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// A renderer with shaders, round edges loaded and two post-processing effects.
PreferencesDialogContext CapableRenderer()
{
    PreferencesDialogContext context;
    context.shadersSupported = true;
    context.roundEdgeShadersAvailable = true;
    context.useShadersInScene = true;
    context.useShadersInPalette = true;
    context.postProcessingEnabled = true;
    context.postProcessingEffectCount = 2;
    return context;
}

class PreferencesControlTest : public PreferencesDialogFixture
{
protected:
    PreferencesControlTest()
    {
        // The keys here are spelled unlike the row keys, such as PlaySound against PLAYSOUND. The
        // tests read and write through both spellings, so they count on the store matching keys
        // without regard to case.
        StartStore({{"PlaySound", "1"},
                    {"SHOWTOOLTIPS", "1"},
                    {"UseShadersInScene", "1"},
                    {"UseShadersInPalette", "1"},
                    {"UseRoundEdges", "0"},
                    {"CompatibilityModeLevel", "0"}});
    }

    // Googletest's ASSERT macros cannot be used in a function that returns a value, so a failed
    // OnCreate is recorded and the dialog is still returned.
    RefPointer<PreferencesControl> Build(const PreferencesDialogContext& context = CapableRenderer())
    {
        RefPointer<PreferencesControl> dialog = Make<PreferencesControl>(manager.Get(), context);
        EXPECT_TRUE(dialog->OnCreate());
        return dialog;
    }

    // The key of every row, in order; sliders in brackets.
    static std::vector<std::string> RowKeys(const PreferencesControl& dialog)
    {
        // A row of neither kind adds no key, so it shows up as a list shorter than expected.
        std::vector<std::string> keys;
        for (const RefPointer<PreferenceControl>& row : dialog.GetRows())
        {
            if (const auto* check = dynamic_cast<const PreferenceControlBool*>(row.Get()))
                keys.push_back(check->GetKey().ToUTF8().GetData());
            else if (const auto* slider = dynamic_cast<const PreferenceControlSlider*>(row.Get()))
                keys.push_back(
                    "[" + std::string(slider->GetSlider()->GetPreferenceName().ToUTF8().GetData()) + "]");
        }
        return keys;
    }

    // Gives null for a row without a toggle, such as a slider, so a caller that walks all rows has
    // to check the result.
    static ToggleControl* Toggle(PreferenceControl* row)
    {
        auto* check = dynamic_cast<PreferenceControlBool*>(row);
        return check ? check->GetToggle() : nullptr;
    }

    static KIVSliderControl* Slider(const PreferencesControl& dialog, u32 index)
    {
        auto* row = dynamic_cast<PreferenceControlSlider*>(dialog.GetRows()[index].Get());
        return row ? row->GetSlider() : nullptr;
    }
};

TEST_F(PreferencesControlTest, ListsThirteenRowsUnlessQAOrDeveloperModeAddsTheBrickTooltipRows)
{
    // Other tests pick rows by their place in this list: 1 for SHOWTOOLTIPS, 2 for PLAYSOUND and
    // 12 for the compatibility slider. A new or moved row means those indices must change too.
    const std::vector<std::string> ordinary = {
        "SHOWINFOFIELD",           "SHOWTOOLTIPS",    "PLAYSOUND",
        "SHOWBRICKREORIENTATION",  "REPEATPASTE",     "SHOWBRICKCOUNTS",
        "INVERTEDCAMERAX",         "INVERTEDCAMERAY", "USESHADERSINSCENE",
        "USESHADERSINPALETTE",     "UseRoundEdges",   "[SelectedPostProcessingEffect]",
        "[CompatibilityModeLevel]"};
    const RefPointer<PreferencesControl> dialog = Build();
    EXPECT_EQ(RowKeys(*dialog), ordinary);
    EXPECT_EQ(dialog->GetRows()[8].Get(), dialog->GetUseShadersInSceneRow());
    EXPECT_EQ(dialog->GetRows()[10].Get(), dialog->GetUseRoundEdgesRow());
    EXPECT_EQ(dialog->GetRows()[11].Get(), dialog->GetPostProcessingRow());
    EXPECT_FALSE(dialog->GetRestartNotice()->IsVisible());
    EXPECT_EQ(dialog->GetContentPane()->GetSize().x, 430.0f);

    std::vector<std::string> extended = ordinary;
    // The two extra rows go in before the last one, which gives 15 rows and moves the
    // compatibility slider from index 12 to 14.
    extended.insert(extended.end() - 1, {"BRICKTOOLTIP", "ShowExtendedBrickToolTip"});
    for (const char* mode : {"qaMode", "DeveloperMode"})
    {
        SCOPED_TRACE(mode);
        store->SetPreference(String(mode), String("yes"));
        EXPECT_EQ(RowKeys(*Build()), extended);
        // Removed before the next pass, or the second mode would find the rows already added by
        // the first.
        store->RemovePreference(String(mode));
    }
}

TEST_F(PreferencesControlTest, RowsAreGreyedOutByWhatTheRendererAndTheSetUpAllow)
{
    const RefPointer<PreferencesControl> capable = Build();
    // Slider rows have no toggle, so for them the row's own state decides alone.
    for (const RefPointer<PreferenceControl>& row : capable->GetRows())
        EXPECT_TRUE(row->IsEnabled() && (Toggle(row.Get()) ? Toggle(row.Get())->IsEnabled() : true));

    // Without effects the slider's range is 0 to 0, and a stored choice goes back to 0.
    store->SetPreference(String("SelectedPostProcessingEffect"), String("2"));
    PreferencesDialogContext noShaders;
    const RefPointer<PreferencesControl> plain = Build(noShaders);
    // Building alone wrote the 0 back to the store; the dialog was never shown.
    EXPECT_EQ(Value("SelectedPostProcessingEffect"), "0");
    EXPECT_FALSE(Toggle(plain->GetUseShadersInSceneRow())->IsEnabled());
    EXPECT_FALSE(Toggle(plain->GetUseShadersInPaletteRow())->IsEnabled());
    EXPECT_FALSE(Toggle(plain->GetUseRoundEdgesRow())->IsEnabled());
    EXPECT_FALSE(plain->GetPostProcessingRow()->IsOn());
    EXPECT_TRUE(Toggle(plain->GetRows()[0].Get())->IsEnabled());

    // Differs from the capable renderer in one flag, so the greyed row can only come from the
    // missing round edge shaders.
    PreferencesDialogContext noRoundEdges = CapableRenderer();
    noRoundEdges.roundEdgeShadersAvailable = false;
    EXPECT_FALSE(Toggle(Build(noRoundEdges)->GetUseRoundEdgesRow())->IsEnabled());
}

TEST_F(PreferencesControlTest, UntickingShadersInTheSceneGreysOutRoundEdgesAndEffectsAndAsksForARestart)
{
    const RefPointer<PreferencesControl> dialog = Build();
    ASSERT_TRUE(dialog->Show());
    ToggleControl* sceneShaders = Toggle(dialog->GetUseShadersInSceneRow());
    ASSERT_TRUE(sceneShaders->GetToggled());

    sceneShaders->SetToggled(false);
    EXPECT_EQ(Value("UseShadersInScene"), "no");
    EXPECT_FALSE(Toggle(dialog->GetUseRoundEdgesRow())->IsEnabled());
    EXPECT_FALSE(dialog->GetPostProcessingRow()->IsOn());
    EXPECT_TRUE(dialog->GetRestartNotice()->IsVisible());

    sceneShaders->SetToggled(true);
    EXPECT_TRUE(Toggle(dialog->GetUseRoundEdgesRow())->IsEnabled());
    EXPECT_TRUE(dialog->GetPostProcessingRow()->IsOn());
    // The notice follows the difference from the earlier value, not the fact that something was
    // changed: off shows it, on again hides it.
    EXPECT_FALSE(dialog->GetRestartNotice()->IsVisible());

    // A row without the restart mark never shows the notice.
    Toggle(dialog->GetRows()[1].Get())->SetToggled(false);
    EXPECT_EQ(Value("SHOWTOOLTIPS"), "no");
    EXPECT_FALSE(dialog->GetRestartNotice()->IsVisible());
    dialog->Close();

    // Closed, the dialog no longer follows the preferences.
    sceneShaders->SetToggled(false);
    EXPECT_TRUE(Toggle(dialog->GetUseRoundEdgesRow())->IsEnabled());
}

TEST_F(PreferencesControlTest, TheCompatibilitySliderStoresItsValueClampedAndSnappedToTwenties)
{
    // Values are held within 0 to 100 and rounded to the nearest multiple of 20, halves upwards:
    // 37 / 20 = 1.85 gives 2 steps, or 40, and 30 / 20 = 1.5 also gives 40. 250 stops at 100 and
    // -5 at 0.
    const struct
    {
        const char* stored;
        const char* shown;
    } cases[] = {{"37", "40"}, {"30", "40"}, {"250", "100"}, {"-5", "0"}, {"60", "60"}};
    for (const auto& sample : cases)
    {
        SCOPED_TRACE(sample.stored);
        store->SetPreference(String("CompatibilityModeLevel"), String(sample.stored));
        const RefPointer<PreferencesControl> dialog = Build();
        EXPECT_EQ(Value("CompatibilityModeLevel"), sample.shown);
        // Exact comparison works because these whole numbers have exact float values.
        EXPECT_EQ(Slider(*dialog, 12)->GetValue(), std::stof(sample.shown));
    }
}

TEST_F(PreferencesControlTest, ResetThenCancelPutsBackTheValuesFromWhenTheDialogWasShownAndSaves)
{
    // Both values differ from the defaults and are set before Show, so Reset has something to
    // change and Cancel something to bring back.
    store->SetPreference(String("SHOWTOOLTIPS"), String("no"));
    store->SetPreference(String("CompatibilityModeLevel"), String("60"));
    const RefPointer<PreferencesControl> dialog = Build();
    ASSERT_TRUE(dialog->Show());

    dialog->OnButtonClicked(dialog->GetResetButton());
    // The default was given as "1", yet Reset leaves the text "yes".
    EXPECT_EQ(Value("SHOWTOOLTIPS"), "yes");
    EXPECT_EQ(Value("CompatibilityModeLevel"), "0");
    // The notice comes from the slider going from 60 to 0, as the tooltip row carries no restart
    // mark.
    EXPECT_TRUE(dialog->GetRestartNotice()->IsVisible());
    EXPECT_EQ(manager->GetModalControl(), dialog.Get()) << "reset keeps the dialog open";

    dialog->OnButtonClicked(dialog->GetCancelButton());
    EXPECT_EQ(Value("SHOWTOOLTIPS"), "no");
    EXPECT_EQ(Value("CompatibilityModeLevel"), "60");
    EXPECT_TRUE(Toggle(dialog->GetRows()[1].Get())->GetToggled() == false);
    EXPECT_EQ(manager->GetModalControl(), nullptr);
    // A user file that cannot be read gives empty text, which fails both searches below.
    const std::string saved = UserFileText();
    EXPECT_NE(saved.find("SHOWTOOLTIPS=no"), std::string::npos) << saved;
    EXPECT_NE(saved.find("CompatibilityModeLevel=60"), std::string::npos) << saved;
}

TEST_F(PreferencesControlTest, OKWithoutChangesWritesNoRowButSavesTheFile)
{
    const RefPointer<PreferencesControl> dialog = Build();
    ASSERT_TRUE(dialog->Show());
    // Connected after building and showing, so that only changes made by the OK itself are heard.
    RefPointer<PreferenceChangeCounter> counter = Make<PreferenceChangeCounter>();
    counter->Connect(store.Get());

    window->OnKeyDown(Key::Return, 0, false);
    window->PumpMessages();
    // Each change heard would append its key and a semicolon, so empty text means no notification
    // came.
    EXPECT_EQ(counter->keys, "");
    EXPECT_EQ(manager->GetModalControl(), nullptr);
    EXPECT_TRUE(
        std::filesystem::exists(userFolder.Child("support/VARO Company/Dialog Test/preferences.ini")));
    // Ends the connection while both the counter and the store still exist.
    counter->Disconnect();
}

TEST_F(PreferencesControlTest, EscapeCancelsAChangeMadeWhileOpen)
{
    const RefPointer<PreferencesControl> dialog = Build();
    ASSERT_TRUE(dialog->Show());
    Toggle(dialog->GetRows()[2].Get())->SetToggled(false);
    // A toggle writes to the store at once, without waiting for OK, so cancelling has to write the
    // old value back.
    EXPECT_EQ(Value("PLAYSOUND"), "no");

    window->OnKeyDown(Key::Escape, 0, false);
    window->PumpMessages();
    EXPECT_EQ(Value("PLAYSOUND"), "yes");
    EXPECT_EQ(manager->GetModalControl(), nullptr);
}

TEST_F(PreferencesControlTest, WithoutThePopupPictureTheDialogCannotBeBuilt)
{
    assets.Remove("Graphics/General/Popup Final.png");
    // Made directly because Build expects OnCreate to succeed. The fixture's constructor supplied
    // the picture, so it has to be removed before OnCreate.
    RefPointer<PreferencesControl> dialog = Make<PreferencesControl>(manager.Get(), CapableRenderer());
    EXPECT_FALSE(dialog->OnCreate());
}

} // namespace
} // namespace VARO
