/*
 * Runs the shipped guide scripts over made-up commands and checks the rows of buttons, the preview
 * titles and the menus they build. Each test goes through CreateWith, which runs a generated Lua
 * chunk to publish the commands, creates the interface and then calls the guide's Create. What
 * came of it is read back through Lua globals, control pointers and the window's menu. Clicks go
 * in through the control manager, and the Lua table "ran" tells which command answered. Tests with
 * several cases call Restart before creating again, so that one case's state does not reach the
 * next.
 */
#include "ShippedScriptsSupport.h"

#include "Base/Menu.h"
#include "Base/MenuItem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO::ScriptsTest {
namespace {

// Stand-ins for the commands the start-up and the guide mode publish, each counting its runs in
// the global "ran", and for the mode's step slider when asked for.
std::string PublishGuide(const std::vector<std::string>& paths, bool slider)
{
    // The tables must stand before the loop assigns into them, as Lua raises an error on indexing
    // nil. KIV.commands.common is not made here, so commands published there rely on it existing
    // already.
    std::string script = "ran = {}\nKIV.commands.bgAutomaticMode = {}\nKIV.commands.editMode = {}\n"
                         "KIV.controls = { bgAutomaticMode = {} }\n";
    // The whole path is the key into "ran". For "KIV.commands.common.editMode" the chunk creates
    // the command at that path and gives it a Do that sets ran['KIV.commands.common.editMode'] to
    // 1 on the first run and 2 on the second.
    for (const std::string& path : paths)
        script += path + " = Command:New(true)\n" + "function " + path + ":Do() ran['" + path +
                  "'] = (ran['" + path + "'] or 0) + 1 end\n";
    // The slider starts out as a child of the background, so a test can tell that the guide moved
    // it.
    if (slider)
        script += "KIV.controls.bgAutomaticMode.slider = Control:New(KIV.controlManager:GetBackground())\n"
                  "KIV.controls.bgAutomaticMode.slider:SetSize(150, 32)\n";
    return script;
}

const std::vector<std::string> kGuideNavigation = {
    "KIV.commands.bgAutomaticMode.prevStep", "KIV.commands.bgAutomaticMode.prevPart",
    "KIV.commands.bgAutomaticMode.nextPart", "KIV.commands.bgAutomaticMode.nextStep",
    "KIV.commands.bgAutomaticMode.replayPart"};
const std::vector<std::string> kGuideActions = {"KIV.commands.common.editMode", "KIV.commands.bgAutomaticMode.html",
                                           "KIV.commands.bgAutomaticMode.screenShot"};

// The first list is taken by value, so it can grow here while the caller's own stays as it was.
std::vector<std::string> JoinedPaths(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Must stay below the two lists it joins: globals of one source file are initialised from top to
// bottom, and higher up it would read them before they are constructed.
const std::vector<std::string> kEveryGuideCommand = JoinedPaths(kGuideNavigation, kGuideActions);

class BGAutomaticModeScriptsTest : public ShippedScriptsTest
{
protected:
    // The interface loaded and created over the given stand-ins, then the guide's Create.
    bool CreateWith(const std::vector<std::string>& commands, bool slider)
    {
        if (!interface->Run(PublishGuide(commands, slider).c_str()))
            return false;
        LoadAndCreate(false);
        // Create's answer is kept in a global so that C++ can read it. Both checks count: the
        // chunk must run without an error, and Create must return true. A Create that returns
        // nothing leaves nil, which is a failure here just like false.
        const bool ran = interface->Run("guideCreated = bgAutomaticMode:Create()");
        const LuaPlus::LuaObject result = interface->state->GetGlobal("guideCreated");
        return ran && result.IsBoolean() && result.GetBoolean();
    }

    // The items of a row from left to right, each clicked once and named by the command it ran;
    // the slider is named "slider".
    std::vector<std::string> RowRunningItsCommands(const char* items)
    {
        std::vector<std::string> names;
        // Taking the length of a missing list is a Lua error, so Run fails and the row is reported
        // by a name that no expected list contains.
        if (!interface->Run((std::string("itemCount = #bgAutomaticMode.") + items).c_str()))
            return {"(no row)"};
        const int count = static_cast<int>(interface->state->GetGlobal("itemCount").GetNumber());
        for (int i = 1; i <= count; ++i)
        {
            interface->Run(("item = bgAutomaticMode." + std::string(items) + "[" + std::to_string(i) + "]").c_str());
            Control* item = interface->ControlAt("item");
            // The null test comes first, because a slider that was not published is null as well
            // and a missing item must not be taken for it.
            if (item == nullptr)
                names.push_back("(no control)");
            else if (item == interface->ControlAt("KIV.controls.bgAutomaticMode.slider"))
                names.push_back("slider");
            else
                names.push_back(CommandRunByClicking(item));
        }
        return names;
    }

    // Clicks the middle of the control and names the command whose count changed by the last part
    // of its path, so "KIV.commands.bgAutomaticMode.nextStep" becomes "nextStep". It watches the
    // full list of guide commands, whether or not the test published them.
    std::string CommandRunByClicking(Control* item)
    {
        // The counts in "ran" add up over all clicks of a test, so only the difference to the
        // count before this click tells what it ran.
        std::map<std::string, int> before;
        for (const std::string& path : kEveryGuideCommand)
            before[path] = Runs(path);
        // The manager takes window coordinates, hence the absolute position and not the one within
        // the panel. An item at (240, 20) of size 32 x 32 is clicked at (256, 36).
        const Vector2 centre = item->GetAbsolutePosition() + item->GetSize() * 0.5f;
        manager->OnMouseMove(centre);
        manager->OnMouseDown(centre, 0);
        manager->OnMouseUp(centre, 0);
        for (const std::string& path : kEveryGuideCommand)
            if (Runs(path) != before[path])
                return path.substr(path.rfind('.') + 1);
        return "(nothing ran)";
    }

    int Runs(const std::string& path)
    {
        // A command that never ran has no entry in "ran"; the nil reads as 0.
        const LuaPlus::LuaObject count = interface->state->GetGlobal("ran").GetByName(path.c_str());
        return count.IsNumber() ? static_cast<int>(count.GetNumber()) : 0;
    }

    // Walks the row as RowRunningItsCommands does, but without clicking. Null items stay in the
    // list, so row[i] is always the Lua item i + 1.
    std::vector<Control*> Row(const char* items)
    {
        std::vector<Control*> controls;
        interface->Run((std::string("itemCount = #bgAutomaticMode.") + items).c_str());
        const int count = static_cast<int>(interface->state->GetGlobal("itemCount").GetNumber());
        for (int i = 1; i <= count; ++i)
        {
            interface->Run(("item = bgAutomaticMode." + std::string(items) + "[" + std::to_string(i) + "]").c_str());
            controls.push_back(interface->ControlAt("item"));
        }
        return controls;
    }

    // The keys are paths such as "File/Save Screenshot…". The pointers belong to the window's
    // menu, so the map has to be fetched again after a Restart or a new layout. A window without a
    // menu gives an empty map.
    std::map<std::string, const MenuItem*> MenuEntries() const
    {
        std::map<std::string, const MenuItem*> entries;
        if (const Menu* menu = window->GetMenu())
            CollectMenuEntries(*menu, "", entries);
        return entries;
    }

    // Ends one case and begins the next inside a single test. The new window goes in between the
    // two steps, so that the menu of the last case cannot answer for the next.
    void Restart()
    {
        TearDown();
        window = new Testing::FakeWindow();
        SetUp();
    }

    std::string TracedSinceStart() const { return GetTraceLog().SubString(traceStart).ToUTF8().GetData(); }
};

TEST_F(BGAutomaticModeScriptsTest, TheFootRowStepsThroughTheGuideWithTheSliderInItsMiddle)
{
    ASSERT_TRUE(CreateWith(kEveryGuideCommand, true));
    EXPECT_FALSE(ScriptErrorsTraced()) << TracedSinceStart();
    EXPECT_EQ(RowRunningItsCommands("navigationItems"),
              (std::vector<std::string>{"prevStep", "prevPart", "slider", "nextPart", "nextStep", "replayPart"}));
    Control* panel = interface->ControlAt("bgAutomaticMode.navigation");
    Control* slider = interface->ControlAt("KIV.controls.bgAutomaticMode.slider");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(panel->IsVisible());
    // PublishGuide made the slider a child of the background, so this holds only if Create moved
    // it into the panel.
    EXPECT_EQ(slider->GetParent(), panel);
    // One row inside the panel, nothing overlapping, every button centred on the track.
    const std::vector<Control*> row = Row("navigationItems");
    ASSERT_EQ(row.size(), 6u);
    // The rects are relative to the panel, which is why the row is held against 0 and the panel's
    // size. A slider 32 high at y = 10 has its middle at 26, and a button's middle may then lie
    // from 25 to 27.
    const float middle = slider->GetRect().min.y + slider->GetSize().y * 0.5f;
    for (size_t i = 0; i < row.size(); ++i)
    {
        ASSERT_NE(row[i], nullptr);
        EXPECT_GE(row[i]->GetRect().min.x, 0.0f) << i;
        EXPECT_LE(row[i]->GetRect().max.x, panel->GetSize().x) << i;
        EXPECT_LE(row[i]->GetRect().max.y, panel->GetSize().y) << i;
        EXPECT_NEAR(row[i]->GetRect().min.y + row[i]->GetSize().y * 0.5f, middle, 1.0f) << i;
        if (i > 0)
        {
            // Strictly less: buttons that merely touch fail too.
            EXPECT_LT(row[i - 1]->GetRect().max.x, row[i]->GetRect().min.x) << i;
        }
    }
}

TEST_F(BGAutomaticModeScriptsTest, TheTopRowLeadsBackToBuildingAndSavesTheGuide)
{
    ASSERT_TRUE(CreateWith(kEveryGuideCommand, true));
    EXPECT_EQ(RowRunningItsCommands("actionButtons"), (std::vector<std::string>{"editMode", "html", "screenShot"}));
    Control* actions = interface->ControlAt("bgAutomaticMode.actions");
    ASSERT_NE(actions, nullptr);
    // Right of the mode's 200-pixel picture frame, 20 pixels in from the view's corner.
    EXPECT_GE(actions->GetRect().min.x, 220.0f);
    // The loop would pass on an empty row, but the check above has already found three buttons.
    for (Control* button : Row("actionButtons"))
        EXPECT_GT(button->GetSize().x, 20.0f);
}

TEST_F(BGAutomaticModeScriptsTest, LeavesOutWhatWasNotPublishedWithoutErrors)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> commands;
        bool slider;
        std::vector<std::string> navigation;
        std::vector<std::string> actions;
    };
    // The second case leaves a navigation row of nothing but the slider, which still counts as a
    // row to show.
    const Case cases[] = {
        {"no slider", kEveryGuideCommand, false,
         {"prevStep", "prevPart", "nextPart", "nextStep", "replayPart"}, {"editMode", "html", "screenShot"}},
        {"slider and the way back only", {"KIV.commands.common.editMode"}, true, {"slider"}, {"editMode"}},
        {"nothing at all", {}, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_TRUE(CreateWith(c.commands, c.slider));
        EXPECT_FALSE(ScriptErrorsTraced()) << TracedSinceStart();
        EXPECT_EQ(RowRunningItsCommands("navigationItems"), c.navigation);
        EXPECT_EQ(RowRunningItsCommands("actionButtons"), c.actions);
        Control* navigation = interface->ControlAt("bgAutomaticMode.navigation");
        Control* actions = interface->ControlAt("bgAutomaticMode.actions");
        // Even with nothing published both panels exist. An empty one is hidden, not left out.
        ASSERT_NE(navigation, nullptr);
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(navigation->IsVisible(), !c.navigation.empty());
        EXPECT_EQ(actions->IsVisible(), !c.actions.empty());
    }
}

TEST_F(BGAutomaticModeScriptsTest, ThePreviewIsTitledWhileItShows)
{
    ASSERT_TRUE(CreateWith(kEveryGuideCommand, true));
    // The mode may leave a sub-assembly before it ever entered one.
    EXPECT_TRUE(interface->Run("bgAutomaticMode:HidePreview()"));
    ASSERT_TRUE(interface->Run("bgAutomaticMode:ShowPreview()"));
    // The same two pointers are asked again after HidePreview, so hiding must keep the controls
    // alive.
    Control* title = interface->ControlAt("bgAutomaticMode.previewTitles.1");
    Control* hint = interface->ControlAt("bgAutomaticMode.previewTitles.2");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(title->IsVisible());
    EXPECT_TRUE(hint->IsVisible());
    // Over the frame's top piece (20, 220, 200 x 34) and its middle piece (20, 427, 200 x 41).
    EXPECT_TRUE(Rect(Vector2(20, 220), Vector2(200, 34)).Contains(title->GetRect()));
    EXPECT_TRUE(Rect(Vector2(20, 427), Vector2(200, 41)).Contains(hint->GetRect()));
    ASSERT_TRUE(interface->Run("bgAutomaticMode:HidePreview()"));
    EXPECT_FALSE(title->IsVisible());
    EXPECT_FALSE(hint->IsVisible());
    EXPECT_FALSE(ScriptErrorsTraced()) << TracedSinceStart();
}

// The guide's own menus offer the row's commands, each only once it exists.
TEST_F(BGAutomaticModeScriptsTest, TheGuideMenuOffersOnlyPublishedCommands)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> commands;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"every command",
         kEveryGuideCommand,
         {"File/Save Building Instructions as Web Page…", "File/Save Screenshot…", "Guide/Next Step",
          "Guide/Previous Step", "Guide/Next Part", "Guide/Previous Part", "Guide/Replay Part", "View/Build Model"},
         {}},
        {"the way back only",
         {"KIV.commands.common.editMode"},
         {"View/Build Model"},
         {"Guide", "File/Save Building Instructions as Web Page…"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_TRUE(CreateWith(c.commands, true));
        ASSERT_TRUE(interface->Run("KIV.window:Layout('KIVBGAutomaticModeMenu')"));
        // Read after Layout, which puts the guide's own menu into the window.
        std::map<std::string, const MenuItem*> entries = MenuEntries();
        for (const std::string& entry : c.present)
        {
            // Checked before the lookups below, since operator[] on a missing path would insert a
            // null pointer and the test would follow it.
            ASSERT_TRUE(entries.count(entry)) << entry;
            EXPECT_NE(entries[entry]->GetCommand(), nullptr) << entry;
            // The mode's own keys step already; a menu key would step twice.
            EXPECT_EQ(entries[entry]->GetKey(), 0u) << entry;
        }
        for (const std::string& entry : c.absent)
            EXPECT_FALSE(entries.count(entry)) << entry;
        EXPECT_FALSE(ScriptErrorsTraced()) << TracedSinceStart();
    }
}

// Building offers the guide in its menus once the commands exist.
TEST_F(BGAutomaticModeScriptsTest, TheBuildingMenusLeadIntoTheGuide)
{
    ASSERT_TRUE(CreateWith({"KIV.commands.editMode.generateBuildingGuide", "KIV.commands.common.bgAutomaticMode"}, false));
    std::map<std::string, const MenuItem*> entries = MenuEntries();
    for (const char* entry : {"File/Make Building Guide", "View/Building Guide"})
    {
        ASSERT_TRUE(entries.count(entry)) << entry;
        EXPECT_NE(entries[entry]->GetCommand(), nullptr) << entry;
    }
    // The entries gathered above belong to the old window's menu. They are not touched again until
    // MenuEntries has replaced them.
    Restart();
    ASSERT_TRUE(CreateWith({}, false));
    entries = MenuEntries();
    EXPECT_FALSE(entries.count("File/Make Building Guide"));
    EXPECT_FALSE(entries.count("View/Building Guide"));
}

} // namespace
} // namespace VARO::ScriptsTest
