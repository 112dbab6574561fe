/*
 * Follows a window control through creation, minimizing, restoring and storing its state in the
 * preferences. MakeWindow leaves the control in the Lua global w, and the tests compare its
 * rectangle, its content's rectangle, the stored text and the handler's log. Creation already
 * reads or writes the preference, so a stored state and the global log have to be set up before
 * MakeWindow.
 */
#include "LuaControlTestSupport.h"

#include "Script/LuaWindowControl.h"

#include <string>

namespace VARO::LuaTest {
namespace {

// contentRect gives the insets in the order left, top, right, bottom. For Panel the inside is 200
// - 2 - 2 = 196 wide and 100 - 14 - 2 = 84 high, the size of Inner.
constexpr const char* kWindowControlLayouts = R"xml(<Layouts>
  <Panel class="WindowControl" position="20,30" size="200,100" minSize="50,16" contentRect="2,14,2,2"
         preference="PanelState">
    <OnMinimized>log = log .. tostring(minimized) .. ';'</OnMinimized>
    <Content><Inner class="Control" size="196,84"/></Content>
  </Panel>
  <Large class="WindowControl" position="0,0" size="100,100" contentRect="5,5,5,5">
    <Content><Big class="Control" size="150,120" minSize="150,120"/></Content>
  </Large>
  <Unstored class="WindowControl" position="0,0" size="100,100"/>
</Layouts>)xml";

class LuaWindowControlTest : public LuaControlTest
{
protected:
    LuaWindowControlTest() : LuaControlTest(kWindowControlLayouts) {}

    Control* MakeWindow(const char* layout)
    {
        Script((std::string("w = WindowControl:New(root, 'w', '") + layout + "')").c_str());
        return ControlOf("w");
    }

    std::string Stored(const char* key)
    {
        String value;
        if (!preferences->GetPreference(String(key), value))
            return "<none>";
        return value.ToUTF8().GetData();
    }
};

TEST_F(LuaWindowControlTest, ANewKeyStoresTheWindowAtOnce)
{
    Script("log = ''");
    Control* panel = MakeWindow("Panel");
    ASSERT_NE(panel, nullptr);
    // The text holds x, y, width, height and whether the window is minimized.
    EXPECT_EQ(Stored("PanelState"), "20 30 200 100 no");
    EXPECT_EQ(GlobalText("log"), "");
}

TEST_F(LuaWindowControlTest, MinimizingKeepsTheRestoredSizeAndStoresIt)
{
    Script("log = ''");
    Control* panel = MakeWindow("Panel");
    Control* content = ControlOf("w.Inner");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetSize(), Vector2(196, 84));
    EXPECT_EQ(content->GetPosition(), Vector2(2, 14));

    Script("w:Minimize()");
    // Minimizing lowers the height to the 16 of minSize and keeps the width. The preference goes
    // on holding the full height of 100, so that Restore has a size to return to.
    EXPECT_EQ(panel->GetSize(), Vector2(200, 16));
    // The content waits just inside the window's right edge.
    EXPECT_EQ(content->GetPosition(), Vector2(190, 0));
    EXPECT_EQ(Stored("PanelState"), "20 30 200 100 yes");
    EXPECT_EQ(GlobalText("log"), "true;");
    // Minimizing a minimized window changes nothing, and the handler must not hear it a second
    // time.
    Script("w:Minimize()");
    EXPECT_EQ(GlobalText("log"), "true;");

    Script("w:Restore()");
    EXPECT_EQ(panel->GetSize(), Vector2(200, 100));
    EXPECT_EQ(content->GetPosition(), Vector2(2, 14));
    EXPECT_EQ(Stored("PanelState"), "20 30 200 100 no");
    EXPECT_EQ(GlobalText("log"), "true;false;");
}

TEST_F(LuaWindowControlTest, AStoredStateIsRestored)
{
    struct Case
    {
        const char* stored;
        Vector2 position;
        Vector2 size;
        bool minimized;
    };
    // A state stored with "yes" comes back 16 high and tells the handler during creation; "no"
    // calls no handler.
    const Case cases[] = {
        {"40 50 300 150 no", Vector2(40, 50), Vector2(300, 150), false},
        {"40 50 300 150 yes", Vector2(40, 50), Vector2(300, 16), true},
        // What does not parse stays zero; the minimum size and the parent limit it.
        {"garbage", Vector2(0, 0), Vector2(50, 16), false},
    };
    for (const Case& c : cases)
    {
        // Set before the window is made, because creation reads it. Each round writes its own
        // value, so nothing stored by the previous window carries over.
        preferences->SetPreference(String("PanelState"), String(c.stored));
        Script("log = ''");
        Control* panel = MakeWindow("Panel");
        EXPECT_EQ(panel->GetPosition(), c.position) << c.stored;
        EXPECT_EQ(panel->GetSize(), c.size) << c.stored;
        EXPECT_EQ(GlobalText("log"), c.minimized ? "true;" : "") << c.stored;
        // Removes the window from the root before the next round makes another under the same
        // name.
        Script("w:Delete()");
    }
}

TEST_F(LuaWindowControlTest, AContentLargerThanTheInsideGrowsTheWindow)
{
    Control* panel = MakeWindow("Large");
    Control* content = ControlOf("w.Big");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetSize(), Vector2(150, 120));
    // The window of 100 by 100 grows around its content by the insets of 5 on each side: 150 + 10
    // = 160 and 120 + 10 = 130.
    EXPECT_EQ(panel->GetSize(), Vector2(160, 130));
}

TEST_F(LuaWindowControlTest, TheScriptsRectangleHandlerIsNeverCalled)
{
    Script("moved = 0");
    Control* panel = MakeWindow("Unstored");
    // Added after creation, so moved could only count the resize and the move that follow.
    Script("function w:OnRectangleChanged() moved = moved + 1 end");
    panel->SetSize(Vector2(120, 80));
    panel->SetPosition(Vector2(5, 5));
    EXPECT_EQ(GlobalText("moved"), "0");
    EXPECT_EQ(Stored("PanelState"), "<none>");
}

TEST_F(LuaWindowControlTest, MethodsRefuseOtherTables)
{
    Script("c = Control:New(root)\n"
           "ok, minimize = pcall(WindowControl.Minimize, c)\n"
           "ok, restore = pcall(WindowControl.Restore, c)");
    // The message names the scripting class LuaWindowControl as the expected type.
    for (const char* name : {"minimize", "restore"})
        EXPECT_NE(GlobalText(name).find(std::string(typeid(LuaWindowControl).name()) + " expected"),
                  std::string::npos)
            << GlobalText(name);
}

} // namespace
} // namespace VARO::LuaTest
