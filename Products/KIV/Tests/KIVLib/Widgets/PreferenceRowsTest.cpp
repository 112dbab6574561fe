/*
 * Checks the check box and slider rows of the preferences dialog against a store that starts with
 * a few defaults. A row reads its key when it is built and writes to the store as soon as its
 * control changes, which the tests follow through Value and a counter of changed keys. Remember
 * takes the value that HasChanged compares with and Revert writes back, while Reset goes to the
 * store's default instead.
 */
#include "KIVLib/Widgets/PreferenceControlBool.h"
#include "KIVLib/Widgets/PreferenceControlSlider.h"
#include "PreferencesDialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using namespace Testing;

class PreferenceRowsTest : public PreferencesDialogFixture
{
protected:
    PreferenceRowsTest()
    {
        // These are defaults, not values set by the user. "Flag" is left out on purpose, so a row
        // for it starts with neither.
        StartStore({{"SHOWTOOLTIPS", "1"}, {"Level", "40"}, {"EmptyDefault", ""}, {"OddDefault", "maybe"}});
    }

    RefPointer<PreferenceControlBool> MakeCheckBox(const char* key)
    {
        RefPointer<PreferenceControlBool> row = Make<PreferenceControlBool>(manager.Get(), String(key), String("Label"), false);
        EXPECT_TRUE(row->Create(Background()));
        return row;
    }

    RefPointer<PreferenceControlSlider> MakeSlider(const char* key)
    {
        RefPointer<PreferenceControlSlider> row = Make<PreferenceControlSlider>(manager.Get(), true);
        // Steps of 20 from 0 to 100 give six positions: 0, 20, 40, 60, 80 and 100.
        EXPECT_TRUE(row->Create(Background(), 0.0f, 100.0f, 20.0f, 6, String(key), String("Label")));
        return row;
    }

    // The move comes first so that the pointer is over the target before the press, and the pumps
    // let queued messages be handled before the next event.
    void ClickAt(const Vector2& point)
    {
        window->OnMouseMove(point);
        window->OnMouseDown(point, 0);
        window->PumpMessages();
        window->OnMouseUp(point, 0);
        window->PumpMessages();
    }
};

TEST_F(PreferenceRowsTest, ACheckBoxShowsTheStoredWordFromTheStartOfItsText)
{
    const struct
    {
        const char* stored;
        bool ticked;
    } cases[] = {{"YES", true},    {"true", true}, {"1", true}, {"yesterday", true}, {"no", false},
                 {"FALSE", false}, {"0", false},   {"", false}, {"maybe", false},    {"<none>", false}};
    for (const auto& sample : cases)
    {
        SCOPED_TRACE(sample.stored);
        if (std::string(sample.stored) != "<none>")
            store->SetPreference(String("Flag"), String(sample.stored));
        // Connected after the stored value is set, so the counter hears just what building the row
        // writes.
        RefPointer<PreferenceChangeCounter> counter = Make<PreferenceChangeCounter>();
        counter->Connect(store.Get());
        const RefPointer<PreferenceControlBool> row = MakeCheckBox("Flag");
        EXPECT_EQ(row->GetToggle()->GetToggled(), sample.ticked);
        EXPECT_EQ(counter->keys, "") << "building a row writes nothing";
        counter->Disconnect();
        store->RemovePreference(String("Flag"));
    }
}

TEST_F(PreferenceRowsTest, TickingWritesAtOnceAndRevertWritesTheRememberedValue)
{
    const RefPointer<PreferenceControlBool> row = MakeCheckBox("Flag");
    row->Remember();
    RefPointer<PreferenceChangeCounter> counter = Make<PreferenceChangeCounter>();
    counter->Connect(store.Get());

    // A click anywhere on the row flips the box.
    ClickAt(row->GetAbsolutePosition() + Vector2(3.0f, 3.0f));
    EXPECT_TRUE(row->GetToggle()->GetToggled());
    EXPECT_EQ(Value("Flag"), "yes");
    // Press and release together must cause a single write; a second one would make this
    // "Flag;Flag;".
    EXPECT_EQ(counter->keys, "Flag;");
    EXPECT_TRUE(row->HasChanged());

    // The key was absent when Remember ran, yet Revert stores an explicit "no" instead of removing
    // the key.
    row->Revert();
    EXPECT_EQ(Value("Flag"), "no");
    EXPECT_FALSE(row->HasChanged());
    counter->Disconnect();
}

TEST_F(PreferenceRowsTest, AGreyedOutCheckBoxIsFaintAndIgnoresClicks)
{
    const RefPointer<PreferenceControlBool> row = MakeCheckBox("Flag");
    row->SetEnabled(false);
    EXPECT_FLOAT_EQ(row->GetLabel()->GetBlendColor().a, 0.25f);
    EXPECT_FLOAT_EQ(row->GetToggle()->GetBlendColor().a, 0.25f);
    ClickAt(row->GetAbsolutePosition() + Vector2(3.0f, 3.0f));
    // ClickAt goes through the window, while this calls the handler directly, so the row itself
    // has to refuse the click as well.
    row->OnMouseClicked(Vector2(3.0f, 3.0f), 0);
    EXPECT_FALSE(row->GetToggle()->GetToggled());
    EXPECT_FALSE(row->IsOn());
    EXPECT_EQ(Value("Flag"), "<none>");

    row->SetEnabled(true);
    EXPECT_FLOAT_EQ(row->GetLabel()->GetBlendColor().a, 1.0f);
    row->GetToggle()->SetToggled(true);
    EXPECT_TRUE(row->IsOn());
}

TEST_F(PreferenceRowsTest, ResetFallsBackToTheDefaultAndLeavesTheUserValueAbsent)
{
    // The user's "no" hides the default "1", so the reset has something to change: the box goes
    // from off to on.
    store->SetPreference(String("SHOWTOOLTIPS"), String("no"));
    const RefPointer<PreferenceControlBool> check = MakeCheckBox("SHOWTOOLTIPS");
    ASSERT_FALSE(check->GetToggle()->GetToggled());
    check->Reset();
    EXPECT_TRUE(check->GetToggle()->GetToggled());
    // The toggle's change writes the value in force back as the user's.
    EXPECT_EQ(Value("SHOWTOOLTIPS"), "yes");

    // An empty default is off; a default that reads as no boolean keeps what was shown.
    const struct
    {
        const char* key;
        bool ticked;
    } fallbacks[] = {{"EmptyDefault", false}, {"OddDefault", true}};
    for (const auto& sample : fallbacks)
    {
        SCOPED_TRACE(sample.key);
        // Both rows start ticked from the user's "yes". Reset then turns the first off, while
        // "maybe" gives no answer and leaves the second ticked.
        store->SetPreference(String(sample.key), String("yes"));
        const RefPointer<PreferenceControlBool> row = MakeCheckBox(sample.key);
        row->Reset();
        EXPECT_EQ(row->GetToggle()->GetToggled(), sample.ticked);
    }

    // Already at the default: the key stays out of the user's file.
    const RefPointer<PreferenceControlSlider> slider = MakeSlider("Level");
    // The 40 shown is the default itself. Reset therefore moves nothing, and no change of the
    // slider writes the key back as it did for the check box.
    ASSERT_FLOAT_EQ(slider->GetSlider()->GetValue(), 40.0f);
    slider->Reset();
    EXPECT_FLOAT_EQ(slider->GetSlider()->GetValue(), 40.0f);
    // Saved first because the next check reads the user's file, not the store in memory.
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(UserFileText().find("Level"), std::string::npos) << UserFileText();
}

TEST_F(PreferenceRowsTest, ASliderRowWritesEveryChangeAndTellsWhetherItChanged)
{
    const RefPointer<PreferenceControlSlider> row = MakeSlider("Level");
    EXPECT_TRUE(row->NeedsRestart());
    row->Remember();
    // One step up from the default of 40 gives 60, and the store has it without any separate
    // apply.
    row->GetSlider()->Increase(1);
    EXPECT_EQ(Value("Level"), "60");
    EXPECT_TRUE(row->HasChanged());
    row->Revert();
    EXPECT_EQ(Value("Level"), "40");
    EXPECT_FALSE(row->HasChanged());

    row->SetEnabled(false);
    // A greyed-out slider row counts as off even though it still has a value of 40.
    EXPECT_FALSE(row->IsOn());
    EXPECT_FLOAT_EQ(row->GetLabel()->GetBlendColor().a, 0.25f);
    // The slider sits at the row's right end, beside its label.
    EXPECT_GE(row->GetSlider()->GetPosition().x, row->GetLabel()->GetSize().x);
}

} // namespace
} // namespace VARO
