/*
 * Tests what scripts can do with the application window and its control manager, both reached
 * through the global KIV. Scripts act on the tables KIV.window and KIV.controlManager, and the
 * tests compare the native window and manager with globals the scripts fill in. ErrorOf serves the
 * calls that have to fail, by turning a raised error into text. Window and manager have one table
 * each, which scripts can use but not create.
 */
#include "LuaControlTestSupport.h"

#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Script/LuaControlManager.h"
#include "Script/LuaWindow.h"
#include "UI/ControlManager.h"

#include <string>

namespace VARO::LuaTest {
namespace {

// Main has two menus to show that the first one wins, and Plain has none. Their OnLoad counts with
// (loads or 0), so loads needs no starting value.
constexpr const char* kWindowLayouts = R"xml(<Layouts>
  <Main>
    <Menu>
      <MenuItem text="File"><MenuItem text="Save" command=".save" key="Command S"/></MenuItem>
    </Menu>
    <Menu><MenuItem text="Second"/></Menu>
    <OnLoad>loads = (loads or 0) + 1</OnLoad>
  </Main>
  <Plain><OnLoad>loads = (loads or 0) + 1</OnLoad></Plain>
  <Box class="Control" size="10,10"/>
</Layouts>)xml";

class LuaWindowTest : public LuaControlTest
{
protected:
    LuaWindowTest() : LuaControlTest(kWindowLayouts) {}

    // The raised error's message, or "<none>".
    std::string ErrorOf(const char* text)
    {
        // The call runs under pcall, so Script itself sees no error. The outcome goes into a
        // global because locals end with the chunk.
        const std::string script = std::string("local ok, message = pcall(function() ") + text +
                                   " end)\nerror_text = ok and '<none>' or message";
        Script(script.c_str());
        return GlobalText("error_text");
    }
};

TEST_F(LuaWindowTest, TheFirstMenuOfALayoutBecomesTheWindowsMenu)
{
    // The layout looks up ".save" among the globals while it builds the menu, so the command has
    // to exist by then.
    Script("save = Command:New(true)");
    Script("KIV.window:Layout('Main')");
    const Menu* menu = window->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItems().GetSize(), 1u);
    const MenuItem& file = *menu->GetItems()[0];
    EXPECT_EQ(std::string(file.GetText().ToUTF8().GetData()), "File");
    ASSERT_NE(file.GetSubMenu(), nullptr);
    const MenuItem& save = *file.GetSubMenu()->GetItems()[0];
    // "Command S" splits into the key S, 31, and the modifier bit for Command, 1.
    EXPECT_EQ(save.GetKey(), 31u);
    EXPECT_EQ(save.GetKeyModifiers(), 1u);
    EXPECT_NE(save.GetCommand(), nullptr);

    EXPECT_EQ(GlobalText("loads"), "1");
    Script("KIV.window:Layout('Plain')");
    EXPECT_EQ(window->GetMenu(), menu) << "a layout without a menu keeps the menu";
}

TEST_F(LuaWindowTest, SetModalCountsTheWindowInAndOut)
{
    // SetModal without an argument counts in, just like true, so the depth is now 2. The first
    // false lowers it to 1, which is still modal, and the second to 0.
    Script("KIV.window:SetModal(); KIV.window:SetModal(true)");
    Script("first = tostring(KIV.window:IsModal())");
    Script("KIV.window:SetModal(false)");
    Script("second = tostring(KIV.window:IsModal())");
    Script("KIV.window:SetModal(false)");
    Script("third = tostring(KIV.window:IsModal())");
    EXPECT_EQ(GlobalText("first"), "true");
    EXPECT_EQ(GlobalText("second"), "true");
    EXPECT_EQ(GlobalText("third"), "false");
    // Counting out more often than in leaves the count at zero.
    Script("KIV.window:SetModal(false); KIV.window:SetModal(true)");
    // Had the extra SetModal(false) calls taken the count below zero, one SetModal(true) would not
    // bring it to 1.
    EXPECT_EQ(window->GetModalDepth(), 1u);
}

TEST_F(LuaWindowTest, MethodsRefuseAnyTableButTheWindows)
{
    // An empty table, the manager's table, nil and a control's table: being bound to some native
    // object is not enough, it has to be a window.
    const char* const calls[] = {"Window.IsModal({})", "Window.SetModal(KIV.controlManager)",
                                 "Window.ModalStop(nil)", "Window.ModalRun(root)"};
    for (const char* call : calls)
        EXPECT_NE(ErrorOf(call).find("N4VARO6WindowE expected"), std::string::npos) << call;
    // For a table bound to another object the message names both types, the expected one and the
    // one found.
    EXPECT_NE(ErrorOf("ControlManager.GetModifiers(KIV.window)")
                  .find("N4VARO14ControlManagerE expected, got N4VARO9LuaWindowE"),
              std::string::npos);
    // The refused SetModal call must not have counted the window in.
    EXPECT_EQ(window->GetModalDepth(), 0u);
}

TEST_F(LuaWindowTest, ScriptsCannotMakeWindowsOrManagers)
{
    // New gives nil here and raises no error, so a script has to test the result.
    Script("w = Window:New(); m = ControlManager:New()");
    EXPECT_EQ(GlobalText("w"), "<nil>");
    EXPECT_TRUE(state->GetGlobal("w").IsNil());
    EXPECT_TRUE(state->GetGlobal("m").IsNil());
    // The window's table exists already as KIV.window; asking for another gives nil instead of a
    // second table for the same window.
    EXPECT_TRUE(LuaWindow::GetLuaObject(state, window.Get()).IsNil()) << "a window has one object";
}

TEST_F(LuaWindowTest, TheManagerHandsOutTheSameTablesAgain)
{
    // Tables compare by identity in Lua, so == is true only if the manager hands out the very same
    // table each time. Without a focused control GetKeyboardFocus gives nil.
    Script(
        "cm = KIV.controlManager\n"
        "sameBackground = tostring(cm:GetBackground() == cm:GetBackground() and cm:GetBackground() == root)\n"
        "sameWindow = tostring(cm:GetWindow() == KIV.window)\n"
        "noFocus = tostring(cm:GetKeyboardFocus())");
    EXPECT_EQ(GlobalText("sameBackground"), "true");
    EXPECT_EQ(GlobalText("sameWindow"), "true");
    EXPECT_EQ(GlobalText("noFocus"), "nil");

    // A control no layout made gets a table of class Control, and keeps it.
    const RefPointer<Control> plain = Make<Control>(manager.Get());
    ASSERT_TRUE(plain->Create(manager->GetBackground(), nullptr, 7, Rect(0, 0, 10, 10),
                              Control::InteractionKeyboardFocus, true));
    ASSERT_TRUE(manager->SetFocus(plain.Get()));
    // focused keeps the first table alive, so the comparison tests that the second call finds it
    // again rather than building a new one.
    Script("focused = cm:GetKeyboardFocus()\n"
           "focusClass = tostring(getmetatable(focused) == Control.classMetatable)\n"
           "sameFocus = tostring(cm:GetKeyboardFocus() == focused)");
    EXPECT_EQ(GlobalText("focusClass"), "true");
    EXPECT_EQ(GlobalText("sameFocus"), "true");
}

TEST_F(LuaWindowTest, ModifiersFollowTheLastKeyEventAndAWindowWithoutKeysHoldsNone)
{
    // GetModifiers returns Command, Shift and Option, in that order, as the joined results below
    // show.
    Script("a, b, c = KIV.controlManager:GetModifiers(); before = tostring(a) .. tostring(b) .. tostring(c)");
    manager->OnKeyDown(Key::S, KeyModifierCommand | KeyModifierShift, false);
    Script("a, b, c = KIV.controlManager:GetModifiers(); held = tostring(a) .. tostring(b) .. tostring(c)");
    // The modifiers of the latest event replace the earlier ones: Command and Shift are dropped
    // although no event released them separately.
    manager->OnKeyUp(Key::S, KeyModifierOption);
    Script("a, b, c = KIV.controlManager:GetModifiers(); after = tostring(a) .. tostring(b) .. tostring(c)");
    EXPECT_EQ(GlobalText("before"), "falsefalsefalse");
    EXPECT_EQ(GlobalText("held"), "truetruefalse");
    EXPECT_EQ(GlobalText("after"), "falsefalsetrue");

    // This window has no native side, so no key is held.
    Script("pressed = tostring(KIV.controlManager:IsKeyPressed('S')) .. "
           "tostring(KIV.controlManager:IsKeyPressed(5))");
    EXPECT_EQ(GlobalText("pressed"), "falsefalse");
    // A key can be given by name or as a number; a table or a missing argument is an error, not an
    // unpressed key.
    EXPECT_NE(ErrorOf("KIV.controlManager:IsKeyPressed({})").find("string expected, got table"),
              std::string::npos);
    EXPECT_NE(ErrorOf("KIV.controlManager:IsKeyPressed()").find("string expected, got no value"),
              std::string::npos);
}

TEST_F(LuaWindowTest, ModalRunWithoutARunningApplicationReturnsAtOnce)
{
    // The callback is not run even once, and 5 in place of a function raises no error.
    Script("calls = 0; KIV.window:ModalRun(function() calls = calls + 1 end); KIV.window:ModalRun(5)");
    EXPECT_EQ(GlobalText("calls"), "0");
}

} // namespace
} // namespace VARO::LuaTest
