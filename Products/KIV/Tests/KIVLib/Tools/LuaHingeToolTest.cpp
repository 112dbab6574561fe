/*
 * Runs small Lua scripts against the scene bindings to check how a hinge tool takes its buttons
 * and how wrong arguments are reported. SetUp builds the controls, the view and the layouts, then
 * a Lua state whose classes and globals refer to them, and last puts two tools where scripts can
 * reach them. A test runs a script, then reads its Lua globals back or looks at the C++ objects it
 * changed. The Lua state goes first in teardown, while the objects handed to it still exist.
 */
#include "KIVLib/Application/LuaHingeTool.h"

#include "../Application/SceneControlTestSupport.h"
#include "KIVLib/Application/LuaTool.h"
#include "KIVLib/Application/SceneBindings.h"
#include "KIVLib/Tools/HingeTool.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaButtonControl.h"
#include "Script/LuaControl.h"
#include "Script/LuaLayout.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "UI/ButtonControl.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using namespace Testing;

class LuaHingeToolTest : public SceneControlFixture<>
{
protected:
    LuaHingeToolTest() : SceneControlFixture("luahingetool") {}

    void SetUp() override
    {
        ASSERT_TRUE(controls->Initialize());
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());
        // The layout's name, Step, is what the scripts pass as the third argument of
        // ButtonControl:New.
        ASSERT_TRUE(layouts->Parse(AString("<Layouts><Step class=\"ButtonControl\"/></Layouts>")));
        state = CreateLuaState();
        ASSERT_NE(state, nullptr);
        LuaLayout::RegisterLuaClass(state, *layouts);
        LuaControl::RegisterLuaClass(state, controls.Get());
        LuaButtonControl::RegisterLuaClass(state, controls.Get());
        RegisterSceneBindings(state, controls.Get(), manager.Get(), view.Get());
        state->GetGlobals().SetObject("root", LuaControl::CreateLuaObjectForControl(state, controls->GetBackground()));
        // KIV must already be a table in the globals, so this follows the registrations.
        LuaPlus::LuaObject tools = state->GetGlobal("KIV").CreateTable("tools");
        tools.SetObject("hinge", LuaHingeTool::GetLuaObject(state, hinge.Get()));
        // Wrapped by LuaTool rather than LuaHingeTool, so that scripts have a tool that is not a
        // hinge tool to pass wrongly.
        tools.SetObject("plain", LuaTool::GetLuaObject(state, plain.Get()));
    }

    void TearDown() override
    {
        LuaPlus::LuaState::Destroy(state);
        hinge->FinalRelease();
        SceneControlFixture::TearDown();
    }

    bool Run(const char* text) { return LuaDoString(state, text); }
    std::string Global(const char* name)
    {
        const LuaPlus::LuaObject value = state->GetGlobal(name);
        // A pcall that succeeds leaves its message nil; the placeholder then makes the search for
        // a type name fail with readable output.
        return value.IsString() ? value.GetString() : std::string("<not a string>");
    }

    RefPointer<XMLDOM> layouts = Make<XMLDOM>();
    LuaPlus::LuaState* state = nullptr;
    RefPointer<HingeTool> hinge{new HingeTool()};
    RefPointer<BrickConnectSceneControlTool> plain{new BrickConnectSceneControlTool()};
};

TEST_F(LuaHingeToolTest, ScriptsHandTheToolTheirButtons)
{
    ASSERT_TRUE(Run("minus = ButtonControl:New(root, 'minus', 'Step')\n"
                    "plus = ButtonControl:New(root, 'plus', 'Step')\n"
                    "KIV.tools.hinge:SetMinusButton(minus)\n"
                    "KIV.tools.hinge:SetPlusButton3(plus)"));
    // The buttons were left in Lua globals so they can be fetched here; the cast gives null for a
    // control of another class.
    auto* minus = dynamic_cast<ButtonControl*>(LuaControl::ControlOfValue(state->GetGlobal("minus")));
    auto* plus = dynamic_cast<ButtonControl*>(LuaControl::ControlOfValue(state->GetGlobal("plus")));
    ASSERT_TRUE(minus && plus);
    // The tool watches both and keeps them off until a connection is selected.
    EXPECT_TRUE(hinge->ControlObserver::GetSubjects().Contains(minus));
    EXPECT_TRUE(hinge->ControlObserver::GetSubjects().Contains(plus));
    // A hinge tool is a tool for the scene manager too.
    ASSERT_TRUE(Run("KIV.sceneManager:SetCurrentTool(KIV.tools.hinge)"));
    EXPECT_EQ(manager->GetCurrentTool(), hinge.Get());
    // The manager lets go of the tool before teardown releases it.
    manager->SetCurrentTool(nullptr);
}

TEST_F(LuaHingeToolTest, WrongArgumentsNameWhatWasExpected)
{
    // Each pcall keeps its error inside the script, so the script as a whole still succeeds. The
    // first call uses a dot instead of a colon to pass the plain tool as self; the other two have
    // the right self and a wrong argument.
    ASSERT_TRUE(Run("b = ButtonControl:New(root, 'b', 'Step')\n"
                    "ok1, message1 = pcall(function() HingeTool.SetPlusButton(KIV.tools.plain, b) end)\n"
                    "ok2, message2 = pcall(function() KIV.tools.hinge:SetPlusButton(KIV.tools.plain) end)\n"
                    "ok3, message3 = pcall(function() KIV.tools.hinge:SetTextInputControl(b) end)"));
    // The expected fragments are mangled C++ type names, in which each name follows its length, as
    // in 9HingeTool. The first message must name both the type wanted and the type given.
    EXPECT_NE(Global("message1").find("N4VARO9HingeToolE"), std::string::npos) << Global("message1");
    EXPECT_NE(Global("message1").find("N4VARO7LuaToolE"), std::string::npos) << Global("message1");
    EXPECT_NE(Global("message2").find("N4VARO13ButtonControlE"), std::string::npos) << Global("message2");
    EXPECT_NE(Global("message3").find("N4VARO16TextInputControlE"), std::string::npos) << Global("message3");
}

} // namespace
} // namespace VARO
