/*
 * Runs a slider through Lua calls and native mouse events and checks its value, its change
 * reports, the place of its thumb and its stored preference. SetUp builds the track and the slider
 * in Lua once the base fixture is ready. Results come back through Lua globals such as v and
 * changes, or from the native Control behind the thumb. The handler keeps appending to changes, so
 * a test that checks reports empties it first.
 */
#include "LuaControlTestSupport.h"

#include "Script/LuaSliderControl.h"

#include <string>

namespace VARO::LuaTest {
namespace {

// The thumb has 110 - 10 = 100 pixels to travel, so in a range of 0 to 10 one unit is 10 pixels.
// The expected positions and drag distances depend on these sizes.
constexpr const char* kSliderLayouts = R"xml(<Layouts>
  <Track class="Control" size="20,110"/>
  <Thumb class="SliderControl" size="20,10">
    <OnValueChanged>changes = changes .. value .. ';'</OnValueChanged>
  </Thumb>
  <Button class="ButtonControl" size="10,10"/>
</Layouts>)xml";

// A vertical slider "s" whose 20 x 10 thumb runs in the 20 x 110 control
// "track"; "changes" lists the reported values.
class LuaSliderControlTest : public LuaControlTest
{
protected:
    LuaSliderControlTest() : LuaControlTest(kSliderLayouts) {}

    void SetUp() override
    {
        // The base goes first because the script below needs root, which this fixture does not
        // create.
        LuaControlTest::SetUp();
        // changes must hold a string before the slider exists, since the handler joining text to
        // nil would be a Lua error.
        Script("changes = ''\n"
               "track = Control:New(root, 'track', 'Track')\n"
               "s = SliderControl:New(track, 's', 'Thumb')");
        slider = dynamic_cast<LuaSliderControl*>(LuaControl::FindForControl(ControlOf("s")).Get());
        // A fatal failure here makes GoogleTest skip the test body.
        ASSERT_NE(slider, nullptr);
    }

    // The value after a script, as Lua prints it.
    std::string ValueAfter(const char* text)
    {
        // An empty text changes nothing, so ValueAfter("") reads the current value, for example
        // after a mouse event.
        Script(text);
        Script("v = s:GetValue()");
        return GlobalText("v");
    }

    Control* Thumb() { return ControlOf("s"); }

    LuaSliderControl* slider = nullptr;
};

TEST_F(LuaSliderControlTest, ValuesSnapToTheStepAndStayInTheRange)
{
    struct Case
    {
        const char* range;
        const char* change;
        const char* value;
    };
    // Halves round upwards, so 2.5 gives 3 but -2.5 gives -2. A step of 0 turns snapping off.
    // Increase(0.1) reaches 0.6, which snaps back to 0.5 at step 0.25, and factor 0.74 of 10 is
    // 7.4, which snaps to 7.
    const Case cases[] = {
        {"s:SetMinMaxStep(0, 10, 1)", "s:SetValue(2.5)", "3"},
        {"s:SetMinMaxStep(0, 10, 1)", "s:SetValue(2.4)", "2"},
        {"s:SetMinMaxStep(0, 10, 1)", "s:SetValue(-5)", "0"},
        {"s:SetMinMaxStep(0, 10, 1)", "s:SetValue(12)", "10"},
        {"s:SetMinMaxStep(-10, 10, 1)", "s:SetValue(-2.5)", "-2"},
        {"s:SetMinMaxStep(-10, 10, 1)", "s:SetValue(-2.6)", "-3"},
        {"s:SetMinMaxStep(0, 10, 0)", "s:SetValue(2.5)", "2.5"},
        {"s:SetMinMaxStep(0, 1, 0.25); s:SetValue(0.5)", "s:IncreaseSteps(1)", "0.75"},
        {"s:SetMinMaxStep(0, 1, 0.25); s:SetValue(0.5)", "s:Increase(0.1)", "0.5"},
        {"s:SetMinMaxStep(0, 10, 1)", "s:SetFactor(0.74)", "7"},
    };
    for (const Case& c : cases)
    {
        // Empties the range and zeroes the value so that no case starts from the one before.
        Script("s:SetMinMaxStep(0, 0, 1); s:SetValue(0)");
        Script(c.range);
        EXPECT_EQ(ValueAfter(c.change), c.value) << c.range << " " << c.change;
    }
}

TEST_F(LuaSliderControlTest, ChangesAreReportedOnceAndTheValueIsNotRescaled)
{
    Script("s:SetMinMaxStep(0, 100, 1); s:SetValue(50)");
    // The old value 50 is cut to the new maximum 10; keeping its share of the range would have
    // given 5.
    Script("changes = ''; s:SetMinMaxStep(0, 10, 1)");
    EXPECT_EQ(GlobalText("changes"), "10;");
    // None of these calls moves the value: 10 is already set, 10.2 is cut back to 10, and the call
    // without arguments leaves 10 valid.
    Script("changes = ''; s:SetValue(10); s:Increase(0.2); s:SetMinMaxStep()");
    EXPECT_EQ(GlobalText("changes"), "");
}

TEST_F(LuaSliderControlTest, ButtonsPageByATenthUnlessTheScriptHandlesThem)
{
    Script("inc = ButtonControl:New(root, 'inc', 'Button'); dec = ButtonControl:New(root, 'dec', 'Button')\n"
           "s:SetIncButton(inc); s:SetDecButton(dec); s:SetMinMaxStep(0, 50, 1)");
    Control* increase = ControlOf("inc");
    Control* decrease = ControlOf("dec");
    EXPECT_FALSE(decrease->IsEnabled()) << "the value sits at the minimum";
    // A tenth of the range 0 to 50 is 5.
    increase->OnMouseClicked(Vector2(1, 1), 0);
    EXPECT_EQ(ValueAfter(""), "5");
    EXPECT_TRUE(decrease->IsEnabled());
    decrease->OnMouseClicked(Vector2(1, 1), 1);
    EXPECT_EQ(ValueAfter(""), "0");

    // A handler that succeeds replaces the page step, so the value stays at 0.
    Script("function s:OnButton(inc) pressed = tostring(inc) end");
    increase->OnMouseClicked(Vector2(1, 1), 0);
    EXPECT_EQ(ValueAfter(""), "0");
    EXPECT_EQ(GlobalText("pressed"), "true");

    Script("function s:OnButton(inc) error('no') end");
    increase->OnMouseClicked(Vector2(1, 1), 0);
    EXPECT_EQ(ValueAfter(""), "5") << "a failing handler is reported and the page step follows";
    EXPECT_NE(LastReport().find("no"), std::string::npos);
}

TEST_F(LuaSliderControlTest, TheThumbSitsWhereTheValueIs)
{
    // Value 2 of 10 is a fifth of the 100 pixels, so y is 20; reversed, it is 100 - 20 = 80.
    Script("s:SetMinMaxStep(0, 10, 1); s:SetValue(2)");
    EXPECT_EQ(Thumb()->GetPosition(), Vector2(0, 20));
    Script("s:SetReverse()");
    EXPECT_EQ(Thumb()->GetPosition(), Vector2(0, 80));
    Script("s:SetReverse(false); s:SetVertical(false); s:SetVertical(); s:SetValue(0)");
    EXPECT_EQ(Thumb()->GetPosition(), Vector2(0, 0));
    EXPECT_TRUE(Thumb()->IsVisible());

    // One part in two of the 110 pixel track makes the thumb 55 high, and its width stays 20.
    Script("s:SetProportional(); s:SetProportionalOverUnder(1, 2)");
    EXPECT_EQ(Thumb()->GetSize(), Vector2(20, 55));
    Script("s:SetProportional(false)");

    Script("inc = ButtonControl:New(root, 'inc', 'Button'); s:SetIncButton(inc)");
    // Half of step 30 is 15, more than the range of 10, so the thumb hides. Half of step 20 equals
    // the range, which is enough to show it.
    Script("s:SetMinMaxStep(0, 10, 30)");
    EXPECT_FALSE(Thumb()->IsVisible()) << "a range below half a step";
    EXPECT_FALSE(ControlOf("inc")->IsEnabled());
    Script("s:SetMinMaxStep(0, 10, 20)");
    EXPECT_TRUE(Thumb()->IsVisible());
    EXPECT_TRUE(ControlOf("inc")->IsEnabled());
}

TEST_F(LuaSliderControlTest, AnEmptyRangeHasFactorZeroAndTheThumbAtTheNearEnd)
{
    // With equal ends the factor would be 0 / 0, so it is fixed at 0, and reversing does not send
    // the thumb to the far end.
    Script("s:SetMinMaxStep(5, 5, 0); s:SetReverse(); f = s:GetFactor()");
    EXPECT_EQ(GlobalText("f"), "0");
    EXPECT_TRUE(Thumb()->IsVisible());
    EXPECT_EQ(Thumb()->GetPosition(), Vector2(0, 0));
    EXPECT_EQ(ValueAfter("s:SetFactor(0.5)"), "5");
}

TEST_F(LuaSliderControlTest, DraggingTheThumbFollowsTheMouse)
{
    Script("s:SetMinMaxStep(0, 10, 1)");
    Control* thumb = Thumb();
    thumb->OnMousePressed(Vector2(5, 5), 0);
    // Mouse positions are relative to the thumb, which moves along. From 5 to 35 is 30 pixels,
    // value 3; the release at 55 is 50 pixels past the grab point, so 30 + 50 = 80 gives value 8.
    thumb->OnMouseMoved(Vector2(5, 35));
    EXPECT_EQ(ValueAfter(""), "3");
    thumb->OnMouseReleased(Vector2(5, 55), 0);
    EXPECT_EQ(ValueAfter(""), "8");
    thumb->OnMouseMoved(Vector2(5, 5));
    EXPECT_EQ(ValueAfter(""), "8") << "the drag has ended";
}

TEST_F(LuaSliderControlTest, APreferenceKeepsTheValue)
{
    (*preferences).SetPreference(String("volume"), String("7"));
    Script("s:SetMinMaxStep(0, 10, 0); changes = ''; s:SetPreferenceName('volume')");
    EXPECT_EQ(ValueAfter(""), "7");
    EXPECT_EQ(GlobalText("changes"), "7;");

    // The stored text is the full decimal expansion of the double nearest to 0.1, so reading it
    // back loses nothing.
    Script("s:SetValue(0.1)");
    String stored;
    ASSERT_TRUE((*preferences).GetPreference(String("volume"), stored));
    EXPECT_EQ(std::string(stored.ToUTF8().GetData()),
              "0.1000000000000000055511151231257827021181583404541015625");
    // The comparison runs in Lua because printed text could hide a small difference. Step 0 keeps
    // snapping from altering the number.
    Script("t = SliderControl:New(track, 't', 'Thumb'); t:SetMinMaxStep(0, 10, 0); "
           "t:SetPreferenceName('volume')\n"
           "same = tostring(t:GetValue() == 0.1)");
    EXPECT_EQ(GlobalText("same"), "true");

    Script("s:SetPreferenceName('broken')");
    (*preferences).SetPreference(String("broken"), String("loud"));
    Script("s:SetPreferenceName('broken')");
    EXPECT_EQ(ValueAfter(""), "0.1") << "a stored text that is no number changes nothing";
}

} // namespace
} // namespace VARO::LuaTest
