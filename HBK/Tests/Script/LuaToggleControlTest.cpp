/*
 * Checks that a toggle, the Lua command it is tied to and the script handler OnToggled stay in
 * step, whichever side starts the change. MakeToggle leaves the control in the Lua global t; the
 * tests then drive it through the command, a direct click or its script methods, and read the
 * result from GetToggled and from the log string the handler appends to. The globals log and mode
 * have to exist before a Synced toggle is made, since the layout refers to both.
 */
#include "LuaControlTestSupport.h"

#include "Script/LuaToggleControl.h"
#include "UI/ToggleControl.h"

#include <string>

namespace VARO::LuaTest {
namespace {

constexpr const char* kToggleLayouts = R"xml(<Layouts>
  <Synced class="ToggleControl" command=".mode" text="Off">
    <ToggledUp text="On"/>
    <OnToggled>log = log .. tostring(toggled) .. ';'</OnToggled>
  </Synced>
  <Plain class="ToggleControl"/>
</Layouts>)xml";

class LuaToggleControlTest : public LuaControlTest
{
protected:
    LuaToggleControlTest() : LuaControlTest(kToggleLayouts) {}

    ToggleControl* MakeToggle(const char* layout)
    {
        Script((std::string("t = ToggleControl:New(root, 't', '") + layout + "')").c_str());
        return dynamic_cast<ToggleControl*>(ControlOf("t"));
    }

    // Calls the control's click method directly, so the tests depend on no mouse event being
    // routed to it first.
    void Click(ToggleControl* toggle) { toggle->OnMouseClicked(Vector2(1.0f, 1.0f), 0); }
};

TEST_F(LuaToggleControlTest, ACommandSetByAScriptTurnsTheToggleOnceEitherWay)
{
    Script("log = ''; mode = Command:New(true, true)");
    ToggleControl* toggle = MakeToggle("Synced");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->GetToggled());
    Script("mode:Toggle(true)");
    EXPECT_TRUE(toggle->GetToggled());
    EXPECT_EQ(GlobalText("log"), "true;");
    // The flag is on already, so this call must not reach OnToggled again; the log below gains
    // just "false;" from the call after it.
    Script("mode:Toggle(true)");
    Script("mode:Toggle(false)");
    EXPECT_FALSE(toggle->GetToggled());
    EXPECT_EQ(GlobalText("log"), "true;false;");
    // The descriptions of the toggled states follow the StateCount ordinary ones, so this index is
    // the first toggled state, the one ToggledUp gives the text "On".
    EXPECT_EQ(std::string(toggle->GetStateDescription(ToggleControl::StateCount)->text.ToUTF8().GetData()),
              "On");
}

TEST_F(LuaToggleControlTest, AClickSetsTheCommandBeforeItRuns)
{
    // Do records the flag it finds when it runs. "true;" in seen therefore proves that the click
    // had turned the command on before running it.
    Script("log = ''; seen = ''\n"
           "mode = Command:New(true, true)\n"
           "function mode:Do() seen = seen .. tostring(self:GetToggled()) .. ';' end");
    ToggleControl* toggle = MakeToggle("Synced");
    Click(toggle);
    EXPECT_TRUE(toggle->GetToggled());
    EXPECT_EQ(GlobalText("log"), "true;");
    EXPECT_EQ(GlobalText("seen"), "true;");

    // An on toggle that may not be turned off stays on; the command still runs.
    toggle->SetAllowUntoggle(false);
    Click(toggle);
    EXPECT_TRUE(toggle->GetToggled());
    EXPECT_EQ(GlobalText("log"), "true;");
    EXPECT_EQ(GlobalText("seen"), "true;true;");
}

TEST_F(LuaToggleControlTest, TheToggleTakesTheCommandsFlagWhenItConnects)
{
    // The command is on before the toggle exists. The handler still hears the change, so it is in
    // place by the time the toggle connects to its command.
    Script("log = ''; mode = Command:New(true, true); mode:Toggle(true)");
    ToggleControl* toggle = MakeToggle("Synced");
    EXPECT_TRUE(toggle->GetToggled());
    EXPECT_EQ(GlobalText("log"), "true;");
}

TEST_F(LuaToggleControlTest, ScriptsReadAndSetThePosition)
{
    struct Case
    {
        const char* script;
        const char* expected;
    };
    // The cases share one toggle, and each starts where the one before ended: off, on, off, on,
    // off, off. The last shows that an explicit false sets the position, as a flip would have
    // turned the toggle on again.
    const Case cases[] = {
        {"t:Toggle()", "true"},     {"t:Toggle()", "false"},      {"t:Toggle(true)", "true"},
        {"t:Toggle(nil)", "false"}, {"t:Toggle(false)", "false"},
    };
    MakeToggle("Plain");
    for (const Case& c : cases)
    {
        Script(c.script);
        Script("on = tostring(t:GetToggled())");
        EXPECT_EQ(GlobalText("on"), c.expected) << c.script;
    }
}

TEST_F(LuaToggleControlTest, CreateMayStartTheToggleOnAndTellTheClass)
{
    // StartsOn inherits from ToggleControl through its metatable and passes true on to the base
    // Create. Its OnToggled sits in the class, so it can be called while New is still running,
    // before s is assigned.
    Script("log = ''\n"
           "StartsOn = {}; StartsOn.classMetatable = {__index = StartsOn}\n"
           "setmetatable(StartsOn, ToggleControl.classMetatable)\n"
           "function StartsOn:Create(parent) ToggleControl.Create(self, parent, true) end\n"
           "function StartsOn:OnToggled(on) log = log .. tostring(on) .. ';' end\n"
           "s = StartsOn:New(root)");
    auto* toggle = dynamic_cast<ToggleControl*>(ControlOf("s"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->GetToggled());
    EXPECT_EQ(GlobalText("log"), "true;");
}

TEST_F(LuaToggleControlTest, MethodsRefuseTablesOfOtherControls)
{
    // A toggle does not inherit what scripts add to push buttons.
    Script("function ButtonControl:Extra() end");
    MakeToggle("Plain");
    Script("c = Control:New(root)\n"
           "ok, badSelf = pcall(ToggleControl.GetToggled, c)\n"
           "ok, badToggle = pcall(ToggleControl.Toggle, c, true)\n"
           "inherited = tostring(t.Extra)");
    // The expected type name comes from typeid, the way the error message spells it, so the test
    // does not repeat a mangled name.
    for (const char* name : {"badSelf", "badToggle"})
        EXPECT_NE(GlobalText(name).find(std::string(typeid(ToggleControl).name()) + " expected"),
                  std::string::npos)
            << GlobalText(name);
    EXPECT_EQ(GlobalText("inherited"), "nil");
}

} // namespace
} // namespace VARO::LuaTest
