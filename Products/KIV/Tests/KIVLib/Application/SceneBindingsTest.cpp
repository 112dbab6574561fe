/*
 * Runs Lua scripts against the scene manager, the tool buttons, the scene view and the hinge tool,
 * and checks the native side as well. The fixture builds a view, gives the manager a default tool,
 * registers the bindings and publishes the tools under KIV.tools, where the button layouts look
 * them up. Switching tools is the common thread: a script, a click or a native call changes the
 * current tool, and relays and buttons are told of it.
 */
#include "KIVLib/Application/SceneBindings.h"

#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/Tools/LuaHingeTool.h"
#include "KIVLib/BuildingView/LuaSceneControl.h"
#include "KIVLib/Tools/LuaTool.h"
#include "KIVLib/Tools/HingeTool.h"
#include "Render/OpenGLRender/Camera.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaButtonControl.h"
#include "Script/LuaControl.h"
#include "Script/LuaLayout.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "Script/LuaValueConversions.h"
#include "UI/ButtonControl.h"
#include "../BuildingView/SceneControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using namespace Testing;

// The tool attribute is a path to a Lua value: two paths match entries made in SetUp, and
// "missing" matches none. The handlers append to or count in globals, which is how the tests see
// what a button heard.
constexpr const char* kLayouts = R"xml(<Layouts>
  <Pick class="ToolButtonControl" tool=".KIV.tools.pick"><OnToolChanged>heard = (heard or '') .. name(oldTool) .. '>' .. name(newTool) .. ';'</OnToolChanged></Pick>
  <Other class="ToolButtonControl" tool=".KIV.tools.other"/>
  <Nothing class="ToolButtonControl" tool=".KIV.tools.missing"/>
  <NoTool class="ToolButtonControl"><OnToolChanged>plainHeard = (plainHeard or 0) + 1</OnToolChanged></NoTool>
  <Step class="ButtonControl"/>
</Layouts>)xml";

class SceneBindingsTest : public SceneControlFixture<>
{
protected:
    SceneBindingsTest() : SceneControlFixture("scenebindings") {}

    void SetUp() override
    {
        ASSERT_TRUE(controls->Initialize());
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());
        manager->SetSceneControl(view.Get());
        manager->SetDefaultTool(defaultTool.Get());

        ASSERT_TRUE(layouts->Parse(AString(kLayouts)));
        state = CreateLuaState();
        ASSERT_NE(state, nullptr);
        LuaLayout::RegisterLuaClass(state, *layouts);
        LuaControl::RegisterLuaClass(state, controls.Get());
        LuaButtonControl::RegisterLuaClass(state, controls.Get());
        RegisterSceneBindings(state, controls.Get(), manager.Get(), view.Get());
        state->GetGlobals().SetObject("root", LuaControl::CreateLuaObjectForControl(state, controls->GetBackground()));
        // Adds to the KIV table, which must exist by now, and must be filled before a test creates
        // buttons whose layouts refer to it. The unseen tool is left out on purpose.
        LuaPlus::LuaObject tools = state->GetGlobal("KIV").CreateTable("tools");
        tools.SetObject("default", LuaTool::GetLuaObject(state, defaultTool.Get()));
        tools.SetObject("pick", LuaTool::GetLuaObject(state, pick.Get()));
        tools.SetObject("other", LuaTool::GetLuaObject(state, other.Get()));
        tools.SetObject("hinge", LuaHingeTool::GetLuaObject(state, hinge.Get()));
        // Finds a tool's key by comparing objects, so scripts can log tools as words. It gives
        // 'nil' for no tool and '?' for an object that has no entry.
        ASSERT_TRUE(Run("function name(tool)\n"
                        "  for key, value in pairs(KIV.tools) do if value == tool then return key end end\n"
                        "  return tool == nil and 'nil' or '?'\n"
                        "end"));
    }

    void TearDown() override
    {
        LuaPlus::LuaState::Destroy(state);
        // Setting no current tool falls back on the default one, so the default is cleared after
        // this and not before.
        manager->SetCurrentTool(nullptr);
        manager->SetDefaultTool(nullptr);
        hinge->FinalRelease();
        SceneControlFixture::TearDown();
    }

    bool Run(const char* text) { return LuaDoString(state, text); }

    std::string Global(const char* name)
    {
        const LuaPlus::LuaObject value = state->GetGlobal(name);
        return value.IsString() ? value.GetString() : std::string("<not a string>");
    }

    ButtonControl* Button(const char* name)
    {
        // Null when the global holds a control that is no button, which the callers check with
        // ASSERT_NE before using it.
        return dynamic_cast<ButtonControl*>(LuaControl::ControlOfValue(state->GetGlobal(name)));
    }

    // The descriptions the up and over states show, as "up,over".
    static std::string Looks(ButtonControl* button)
    {
        // "0,1" is a button at rest, with different looks for up and over. "2,2" is one whose tool
        // is current and which looks pressed in both states.
        return std::to_string(button->GetStateDescriptionIndex(ButtonControl::StateUp)) + "," +
               std::to_string(button->GetStateDescriptionIndex(ButtonControl::StateOver));
    }

    RefPointer<XMLDOM> layouts = Make<XMLDOM>();
    LuaPlus::LuaState* state = nullptr;
    RefPointer<BrickConnectSceneControlTool> defaultTool = Make<BrickConnectSceneControlTool>();
    RefPointer<BrickConnectSceneControlTool> pick = Make<BrickConnectSceneControlTool>();
    RefPointer<BrickConnectSceneControlTool> other = Make<BrickConnectSceneControlTool>();
    // Has no entry in KIV.tools, to show what scripts get for a tool they were not given.
    RefPointer<BrickConnectSceneControlTool> unseen = Make<BrickConnectSceneControlTool>();
    RefPointer<HingeTool> hinge = Make<HingeTool>();
};

TEST_F(SceneBindingsTest, TheManagerSwitchesToolsAndTheRelayHearsEachChange)
{
    // Connecting twice must not double the entries. The second switch to pick is no change, the
    // first nil goes back to the default, and the second nil is reported although old and new are
    // both the default.
    ASSERT_TRUE(Run("log = ''\n"
                    "relay = SceneManagerObserver:New()\n"
                    "function relay:OnToolChanged(old, new) log = log .. name(old) .. '>' .. name(new) .. ';' end\n"
                    "relay:Connect(); relay:Connect()\n"
                    "first = name(KIV.sceneManager:GetCurrentTool())\n"
                    "KIV.sceneManager:SetCurrentTool(KIV.tools.pick)\n"
                    "KIV.sceneManager:SetCurrentTool(KIV.tools.pick)\n"
                    "KIV.sceneManager:SetCurrentTool(nil)\n"
                    "KIV.sceneManager:SetCurrentTool(nil)\n"
                    "current = name(KIV.sceneManager:GetCurrentTool())"));
    EXPECT_EQ(Global("first"), "default");
    EXPECT_EQ(Global("log"), "default>pick;pick>default;default>default;")
        << "the same tool twice is one change; nil while the default is current tells it as both";
    EXPECT_EQ(Global("current"), "default");

    // Switched from the native side. The relay still hears it, with nil as the new tool, which
    // adds "default>nil;" to the log.
    manager->SetCurrentTool(unseen.Get());
    ASSERT_TRUE(Run("unseenName = name(KIV.sceneManager:GetCurrentTool())\nrelay:Disconnect()"));
    EXPECT_EQ(Global("unseenName"), "nil") << "a tool scripts were never given has no object";
    EXPECT_EQ(Global("log"), "default>pick;pick>default;default>default;default>nil;")
        << Global("log");

    // The third call passes a tool as self, so its message names the scene manager as the expected
    // type, where the other two name the tool.
    ASSERT_TRUE(Run("ok1, message1 = pcall(function() KIV.sceneManager:SetCurrentTool({}) end)\n"
                    "ok2, message2 = pcall(function() KIV.sceneManager:SetDefaultTool(KIV.sceneManager) end)\n"
                    "ok3, message3 = pcall(function() SceneManager.GetCurrentTool(KIV.tools.pick) end)"));
    for (const char* message : {"message1", "message2"})
        EXPECT_NE(Global(message).find("N4VARO28BrickConnectSceneControlToolE"), std::string::npos) << Global(message);
    EXPECT_NE(Global("message3").find("N4VARO24BrickConnectSceneManagerE"), std::string::npos) << Global("message3");
}

TEST_F(SceneBindingsTest, ToolButtonsLookPressedWhileTheirToolIsCurrentAndAClickSwitches)
{
    // Buttons a and b share a layout and so a tool; c has another one. The path of d leads
    // nowhere, and e has no tool attribute at all.
    ASSERT_TRUE(Run("a = ToolButtonControl:New(root, 'a', 'Pick')\n"
                    "b = ToolButtonControl:New(root, 'b', 'Pick')\n"
                    "c = ToolButtonControl:New(root, 'c', 'Other')\n"
                    "d = ToolButtonControl:New(root, 'd', 'Nothing')\n"
                    "e = ToolButtonControl:New(root, 'e', 'NoTool')\n"
                    "aTool = name(a:GetTool()); dTool = name(d:GetTool())"));
    EXPECT_EQ(Global("aTool"), "pick");
    EXPECT_EQ(Global("dTool"), "nil");
    for (const char* each : {"a", "b", "c", "d", "e"})
    {
        ASSERT_NE(Button(each), nullptr) << each;
        // The default tool is current and belongs to none of the buttons, so all five start at
        // rest.
        EXPECT_EQ(Looks(Button(each)), "0,1") << each;
    }

    Button("a")->OnMouseClicked(Vector2(1.0f, 1.0f), 0);
    EXPECT_EQ(manager->GetCurrentTool(), pick.Get());
    // One change gives two equal entries, because a and b run the same handler. The other buttons
    // add nothing to this global.
    EXPECT_EQ(Global("heard"), "default>pick;default>pick;") << "both buttons of the tool hear it";
    for (const auto& [each, looks] : {std::pair{"a", "2,2"}, {"b", "2,2"}, {"c", "0,1"}, {"d", "0,1"}, {"e", "0,1"}})
        EXPECT_EQ(Looks(Button(each)), looks) << each;

    Button("d")->OnMouseClicked(Vector2(1.0f, 1.0f), 0);
    Button("e")->OnMouseClicked(Vector2(1.0f, 1.0f), 0);
    EXPECT_EQ(manager->GetCurrentTool(), pick.Get()) << "a button without a tool switches nothing";

    Button("c")->OnMouseClicked(Vector2(1.0f, 1.0f), 0);
    EXPECT_EQ(manager->GetCurrentTool(), other.Get());
    EXPECT_EQ(Looks(Button("a")), "0,1");
    EXPECT_EQ(Looks(Button("c")), "2,2");
    // The clicks on d and e in between left no entry, so the log goes straight from pick to other.
    EXPECT_EQ(Global("heard"), "default>pick;default>pick;pick>other;pick>other;");
    lua_getglobal(state->GetCState(), "plainHeard");
    // Two changes so far, default to pick and pick to other, heard by e alone, whose layout counts
    // in this global.
    EXPECT_EQ(lua_tonumber(state->GetCState(), -1), 2.0) << "a button without a tool still hears every change";
    lua_pop(state->GetCState(), 1);

    const u32 observers = manager->GetObserverCount();
    ASSERT_TRUE(Run("a:Delete()"));
    // Exactly one observer less: the deleted button no longer hears of changes, while the other
    // four stay.
    EXPECT_EQ(manager->GetObserverCount(), observers - 1) << "a deleted button leaves the manager";
}

TEST_F(SceneBindingsTest, TheViewZoomsByAStepThatGrowsWithTheDistance)
{
    // The step is a thousandth of the distance but at least 0.032. The two meet at 32, since 32 /
    // 1000 = 0.032; beyond that 100 gives 0.1 and 2500 gives 2.5.
    const struct
    {
        float distance;
        float step;
    } cases[] = {{0.0f, 0.032f}, {20.0f, 0.032f}, {32.0f, 0.032f}, {100.0f, 0.1f}, {2500.0f, 2.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(LuaSceneControl::ZoomStep(c.distance), c.step) << c.distance;

    // Measures anew at each call, so it can be compared with the value saved before the zoom.
    const auto distance = [this] {
        return (view->GetCamera()->GetPosition() - view->GetCameraTarget()).GetLength();
    };
    const float before = distance();
    // Well above 32, so the zoom below is in the range where the step grows with the distance and
    // not at its lower limit.
    ASSERT_GT(before, 40.0f);
    ASSERT_TRUE(Run("KIV.sceneControl:ZoomInOut(10)"));
    // A positive amount brings the camera closer by amount times step. From a distance of 100 that
    // would be 10 * 0.1 = 1.
    EXPECT_NEAR(before - distance(), 10.0f * std::max(0.032f, before / 1000.0f), 1e-3f);

    // The second call passes the background control as self, which is a control but not the scene
    // view.
    ASSERT_TRUE(Run("ok1, message1 = pcall(function() KIV.sceneControl:ZoomInOut() end)\n"
                    "ok2, message2 = pcall(function() SceneControl.ResetCamera(root) end)"));
    EXPECT_NE(Global("message1").find("number expected"), std::string::npos) << Global("message1");
    EXPECT_NE(Global("message2").find("N4VARO24BrickConnectSceneControlE"), std::string::npos) << Global("message2");
}

TEST_F(SceneBindingsTest, ScriptsHandTheHingeToolTheirButtons)
{
    ASSERT_TRUE(Run("minus = ButtonControl:New(root, 'minus', 'Step')\n"
                    "plus = ButtonControl:New(root, 'plus', 'Step')\n"
                    "KIV.tools.hinge:SetMinusButton(minus)\n"
                    "KIV.tools.hinge:SetPlusButton3(plus)\n"
                    "KIV.sceneManager:SetCurrentTool(KIV.tools.hinge)\n"
                    "current = name(KIV.sceneManager:GetCurrentTool())"));
    // The tool watches both; a hinge tool is a tool to the scene manager too.
    EXPECT_TRUE(hinge->ControlObserver::GetSubjects().Contains(Button("minus")));
    // The observer list shows that the buttons reached the native tool, and not merely that the
    // script ran without an error.
    EXPECT_TRUE(hinge->ControlObserver::GetSubjects().Contains(Button("plus")));
    EXPECT_EQ(Global("current"), "hinge");
}

TEST_F(SceneBindingsTest, HingeToolMethodsNameWhatTheyExpected)
{
    // The three calls pass a wrong self, a tool where a button belongs, and a button where a text
    // input belongs. The last shows that being a control isn't enough.
    ASSERT_TRUE(Run("b = ButtonControl:New(root, 'b', 'Step')\n"
                    "ok1, message1 = pcall(function() HingeTool.SetPlusButton(KIV.tools.pick, b) end)\n"
                    "ok2, message2 = pcall(function() KIV.tools.hinge:SetPlusButton(KIV.tools.pick) end)\n"
                    "ok3, message3 = pcall(function() KIV.tools.hinge:SetTextInputControl(b) end)"));
    EXPECT_NE(Global("message1").find("N4VARO9HingeToolE"), std::string::npos) << Global("message1");
    // This message names the type received as well as the one expected: pick was published as a
    // plain LuaTool, without the hinge methods' own type.
    EXPECT_NE(Global("message1").find("N4VARO7LuaToolE"), std::string::npos) << Global("message1");
    EXPECT_NE(Global("message2").find("N4VARO13ButtonControlE"), std::string::npos) << Global("message2");
    EXPECT_NE(Global("message3").find("N4VARO16TextInputControlE"), std::string::npos) << Global("message3");
}

} // namespace
} // namespace VARO
