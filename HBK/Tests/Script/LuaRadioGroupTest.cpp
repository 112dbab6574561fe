/*
 * The tests build radio groups from XML layouts and check that exactly the chosen toggle is on and
 * its panel visible. The fixture first makes three toggles and three panels below root, which the
 * group's Button nodes then name by path. Selections made by script or by a mouse click end in
 * OnChanged, which appends the index to the Lua global changes, and TakeChanges reads and empties
 * that list.
 */
#include "LuaControlTestSupport.h"

#include "Script/LuaRadioGroup.h"
#include "UI/ToggleControl.h"

#include <string>

namespace VARO::LuaTest {
namespace {

// Other names a toggle but is no Button, so Group counts three buttons. Skipped has no usable one:
// no control, a plain Control and a missing one. In ShowsNothing the toggles exist but the show
// entries lead to no panel.
constexpr const char* kRadioLayouts = R"xml(<Layouts>
  <Toggle class="ToggleControl" size="10,10"/>
  <Panel class="Control" size="20,20"/>
  <Group class="RadioGroup">
    <OnChanged>changes = changes .. index .. ';'</OnChanged>
    <Button control=".t0" show=".p0"/>
    <Other control=".t1"/>
    <Button control=".t1" show=".p1"/>
    <Button control=".t2" show=".p2"/>
  </Group>
  <Skipped class="RadioGroup">
    <Button/>
    <Button control=".p0"/>
    <Button control=".missing"/>
  </Skipped>
  <ShowsNothing class="RadioGroup">
    <Button control=".t0" show=".t9"/>
    <Button control=".t1" show="changes"/>
  </ShowsNothing>
</Layouts>)xml";

// Three toggles t0..t2 with their panels p0..p2; "changes" lists the
// indexes the group reports.
class LuaRadioGroupTest : public LuaControlTest
{
protected:
    LuaRadioGroupTest() : LuaControlTest(kRadioLayouts) {}

    void SetUp() override
    {
        // Toggles and panels have to exist before a group is loaded, since loading looks them up.
        LuaControlTest::SetUp();
        Script("changes = ''");
        for (int index = 0; index < 3; ++index)
        {
            const std::string n = std::to_string(index);
            Script(("t" + n + " = ToggleControl:New(root, 't" + n + "', 'Toggle')").c_str());
            Script(("p" + n + " = Control:New(root, 'p" + n + "', 'Panel')").c_str());
        }
    }

    ToggleControl* Toggle(int index)
    {
        return dynamic_cast<ToggleControl*>(ControlOf(("t" + std::to_string(index)).c_str()));
    }

    // "1" or "0" for each toggle, then "v" or "-" for each panel.
    std::string Shown()
    {
        // "100v--" means that the first toggle is on and the first panel visible.
        std::string text;
        for (int index = 0; index < 3; ++index)
            text += Toggle(index)->GetToggled() ? "1" : "0";
        for (int index = 0; index < 3; ++index)
            text += ControlOf(("p" + std::to_string(index)).c_str())->IsVisible() ? "v" : "-";
        return text;
    }

    std::string TakeChanges()
    {
        // Empties the list, so that each check sees just the changes since the last one.
        std::string text = GlobalText("changes");
        Script("changes = ''");
        return text;
    }
};

TEST_F(LuaRadioGroupTest, LoadingSelectsTheFirstButtonAndReportsItOnce)
{
    Script("g = RadioGroup:New(root, 'g', 'Group'); count = g:GetCount(); current = g:GetCurrent()");
    EXPECT_EQ(TakeChanges(), "0;");
    EXPECT_EQ(GlobalText("count"), "3");
    EXPECT_EQ(GlobalText("current"), "0");
    EXPECT_EQ(Shown(), "100v--");
    // The group takes this from its toggles, so that a click cannot leave none selected.
    EXPECT_FALSE(Toggle(0)->GetAllowUntoggle());
}

TEST_F(LuaRadioGroupTest, SettingOrClickingSwitchesTheToggleAndItsPanel)
{
    Script("g = RadioGroup:New(root, 'g', 'Group')");
    TakeChanges();
    // The second call selects what is already current and reports nothing.
    Script("g:SetCurrent(2); g:SetCurrent(2)");
    EXPECT_EQ(TakeChanges(), "2;");
    EXPECT_EQ(Shown(), "001--v");

    Toggle(1)->OnMouseClicked(Vector2(1, 1), 0);
    EXPECT_EQ(TakeChanges(), "1;");
    EXPECT_EQ(Shown(), "010-v-");
    // Clicking the selected toggle neither turns it off nor reports a change.
    Toggle(1)->OnMouseClicked(Vector2(1, 1), 0);
    EXPECT_EQ(TakeChanges(), "");
    EXPECT_EQ(Shown(), "010-v-");

    // An index past the last button is kept and reported, and it turns every toggle off and hides
    // every panel.
    Script("g:SetCurrent(5); five = g:GetCurrent()");
    EXPECT_EQ(TakeChanges(), "5;");
    EXPECT_EQ(Shown(), "000---");
    EXPECT_EQ(GlobalText("five"), "5");
    // The index is unsigned with 32 bits, so -1 reads back as 4294967295.
    Script("g:SetCurrent(-1); wrapped = g:GetCurrent()");
    EXPECT_EQ(GlobalText("wrapped"), "4294967295");
}

TEST_F(LuaRadioGroupTest, NodesThatNameNoToggleAreSkippedAndAnyShowMayBeMissing)
{
    Script("s = RadioGroup:New(root, 's', 'Skipped'); count = s:GetCount()");
    EXPECT_EQ(GlobalText("count"), "0");
    Script("n = RadioGroup:New(root, 'n', 'ShowsNothing'); count = n:GetCount()");
    EXPECT_EQ(GlobalText("count"), "2");
    Toggle(1)->OnMouseClicked(Vector2(1, 1), 0);
    Script("current = n:GetCurrent()");
    EXPECT_EQ(GlobalText("current"), "1");
    // Just the toggles are compared, as this group controls no panels.
    EXPECT_EQ(Shown().substr(0, 3), "010");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(LuaRadioGroupTest, MethodsCheckTheirArguments)
{
    Script("g = RadioGroup:New(root, 'g', 'Group')\n"
           "ok, badSelf = pcall(RadioGroup.GetCount, root)\n"
           "ok, noIndex = pcall(g.SetCurrent, g)");
    // The message contains the type name as the compiler encodes it.
    EXPECT_NE(GlobalText("badSelf").find("N4VARO13LuaRadioGroupE expected"), std::string::npos);
    EXPECT_NE(GlobalText("noIndex").find("number expected, got no value"), std::string::npos);
}

} // namespace
} // namespace VARO::LuaTest
