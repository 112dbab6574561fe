/*
 * Tests that the view mode's toolbar and the View menu offer just the commands that exist.
 * CreateWith publishes counting stub commands in Lua, loads the interface and then calls
 * viewMode:Create. The toolbar is judged by clicking each button and seeing which counter in the
 * Lua table "ran" went up, the menu by flattening it into a map from path to item. Tests with
 * several cases call Restart before each, since commands, counters and menu would otherwise carry
 * over.
 */
#include "ShippedScriptsSupport.h"

#include "Base/Key.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO::ScriptsTest {
namespace {

// Stand-ins for the commands the start-up and the view mode publish: each counts its runs in
// the global "ran".
std::string PublishCommands(const std::vector<std::string>& paths)
{
    // Only the viewMode table is made here; KIV.commands and its common table have to exist
    // already. An empty list still creates "ran", so Runs can read it.
    std::string script = "ran = {}\nKIV.commands.viewMode = {}\n";
    // The path serves both as the Lua variable and as the key in "ran". A first run finds nil
    // under its key, which "or 0" turns into a count of 1.
    for (const std::string& path : paths)
        script += path + " = Command:New(true)\n" + "function " + path + ":Do() ran['" + path +
                  "'] = (ran['" + path + "'] or 0) + 1 end\n";
    return script;
}

// The order matters when one click runs several commands: ButtonsRunningTheirCommands then reports
// the one listed last.
const std::vector<std::string> kEveryCommand = {
    "KIV.commands.common.editMode", "KIV.commands.common.viewMode", "KIV.commands.common.fullScreen",
    "KIV.commands.viewMode.changeBackground", "KIV.commands.viewMode.deconstruction",
    "KIV.commands.viewMode.playBall"};

class ViewModeScriptsTest : public ShippedScriptsTest
{
protected:
    // The interface loaded and created over the given commands, then the view mode's Create.
    bool CreateWith(const std::vector<std::string>& commands)
    {
        // The stubs must be in place before the load, because the menu and the toolbar are built
        // from the commands found then.
        if (!interface->Run(PublishCommands(commands).c_str()))
            return false;
        LoadAndCreate(false);
        // The result goes through a global because Run itself only tells whether the script ran. A
        // Create that returns nothing leaves nil there, which counts as failure just like false.
        const bool ran = interface->Run("viewModeCreated = viewMode:Create()");
        const LuaPlus::LuaObject result = interface->state->GetGlobal("viewModeCreated");
        return ran && result.IsBoolean() && result.GetBoolean();
    }

    // The toolbar's buttons from left to right, each clicked once and named by the command it ran.
    std::vector<std::string> ButtonsRunningTheirCommands()
    {
        std::vector<std::string> names;
        // Taking the length of a nil buttons table is a Lua error. The marker keeps that apart
        // from an empty toolbar, which one case expects.
        if (!interface->Run("buttonCount = #viewMode.buttons"))
            return {"(no buttons)"};
        const int count = static_cast<int>(interface->state->GetGlobal("buttonCount").GetNumber());
        // Lua arrays count from 1, so the last index is count itself.
        for (int i = 1; i <= count; ++i)
        {
            // ControlAt looks a control up by its Lua path, so the array element is first given a
            // global name.
            interface->Run(("button = viewMode.buttons[" + std::to_string(i) + "]").c_str());
            Control* button = interface->ControlAt("button");
            if (button == nullptr)
            {
                names.push_back("(no button)");
                continue;
            }
            // Counts are compared around each click because they add up over the loop: after the
            // first button editMode stays at 1, and the second click is recognised by
            // changeBackground going from 0 to 1.
            std::map<std::string, int> before;
            for (const std::string& path : kEveryCommand)
                before[path] = Runs(path);
            const Vector2 centre = button->GetAbsolutePosition() + button->GetSize() * 0.5f;
            manager->OnMouseMove(centre);
            manager->OnMouseDown(centre, 0);
            manager->OnMouseUp(centre, 0);
            std::string ran = "(nothing ran)";
            for (const std::string& path : kEveryCommand)
                if (Runs(path) != before[path])
                    ran = path.substr(path.rfind('.') + 1);
            names.push_back(ran);
        }
        return names;
    }

    // A command that has not run yet has no entry in "ran", and the nil read there counts as 0.
    int Runs(const std::string& path)
    {
        const LuaPlus::LuaObject count = interface->state->GetGlobal("ran").GetByName(path.c_str());
        return count.IsNumber() ? static_cast<int>(count.GetNumber()) : 0;
    }

    // The items belong to the window's menu, so the pointers must not be kept across Restart. A
    // window without a menu gives an empty map.
    std::map<std::string, const MenuItem*> MenuEntries() const
    {
        std::map<std::string, const MenuItem*> entries;
        if (const Menu* menu = window->GetMenu())
            CollectMenuEntries(*menu, "", entries);
        return entries;
    }

    // A fresh window and script state, as for a test of its own.
    void Restart()
    {
        TearDown();
        window = Make<Testing::FakeWindow>();
        SetUp();
    }

    // The std::string copies the characters before the temporary made by ToUTF8 is destroyed.
    static std::string ToStd(const String& text) { return text.ToUTF8().GetData(); }

    std::string TracedSinceStart() const { return ToStd(GetTraceLog().SubString(traceStart)); }
};

TEST_F(ViewModeScriptsTest, TheToolbarHoldsTheWayBackAndEveryPublishedCommandInOrder)
{
    ASSERT_TRUE(CreateWith(kEveryCommand));
    EXPECT_FALSE(ScriptErrorsTraced()) << TracedSinceStart();
    EXPECT_EQ(ButtonsRunningTheirCommands(),
              (std::vector<std::string>{"editMode", "changeBackground", "deconstruction", "playBall"}));
    // One click per button was made above, so a count of 2 would mean that another button ran the
    // same command as well.
    for (const char* path : {"KIV.commands.common.editMode", "KIV.commands.viewMode.changeBackground",
                             "KIV.commands.viewMode.deconstruction", "KIV.commands.viewMode.playBall"})
        EXPECT_EQ(Runs(path), 1) << path;
    Control* toolbar = interface->ControlAt("viewMode.toolbar");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->IsVisible());
    // Named buttons in one row, each wide enough for its name.
    Control* back = interface->ControlAt("viewMode.toolbar.editMode");
    Control* next = interface->ControlAt("viewMode.toolbar.changeBackground");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(next, nullptr);
    // Touching edges are allowed, overlapping ones are not.
    EXPECT_LE(back->GetRect().max.x, next->GetRect().min.x);
    EXPECT_EQ(back->GetRect().min.y, next->GetRect().min.y);
    EXPECT_GT(next->GetSize().x, 20.0f);
}

TEST_F(ViewModeScriptsTest, LeavesOutWhatWasNotPublishedWithoutErrors)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> commands;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        // Without the ball in the library there is no play ball.
        {"no ball",
         {"KIV.commands.common.editMode", "KIV.commands.viewMode.changeBackground",
          "KIV.commands.viewMode.deconstruction"},
         {"editMode", "changeBackground", "deconstruction"}},
        {"nothing at all", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_TRUE(CreateWith(c.commands));
        EXPECT_FALSE(ScriptErrorsTraced()) << TracedSinceStart();
        EXPECT_EQ(ButtonsRunningTheirCommands(), c.buttons);
        Control* toolbar = interface->ControlAt("viewMode.toolbar");
        ASSERT_NE(toolbar, nullptr);
        // With no commands the toolbar still exists but is hidden.
        EXPECT_EQ(toolbar->IsVisible(), !c.buttons.empty());
    }
}

// The View menu offers the modes and full screen beside Reset View, each only once its
// command exists: no entry stays dead.
TEST_F(ViewModeScriptsTest, TheViewMenuOffersTheModesAndFullScreenOnlyWhenTheyExist)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> commands;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Entries are named by their path through the menus. In the last case "View" itself has to be
    // absent, not just empty.
    const Case cases[] = {
        {"every command",
         kEveryCommand,
         {"View/Build Model", "View/Show Model", "View/Full Screen"},
         {}},
        {"the modes only",
         {"KIV.commands.common.editMode", "KIV.commands.common.viewMode"},
         {"View/Build Model", "View/Show Model"},
         {"View/Full Screen"}},
        {"full screen only", {"KIV.commands.common.fullScreen"}, {"View/Full Screen"}, {"View/Build Model", "View/Show Model"}},
        {"none of them", {}, {}, {"View", "View/Build Model", "View/Show Model", "View/Full Screen"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_TRUE(CreateWith(c.commands));
        std::map<std::string, const MenuItem*> entries = MenuEntries();
        for (const std::string& entry : c.present)
        {
            // This has to stop the test, because entries[entry] would insert a null item for an
            // unknown path and the next line would call through it.
            ASSERT_TRUE(entries.count(entry)) << entry;
            EXPECT_NE(entries[entry]->GetCommand(), nullptr) << entry;
        }
        for (const std::string& entry : c.absent)
            EXPECT_FALSE(entries.count(entry)) << entry;
        if (entries.count("View/Full Screen"))
        {
            EXPECT_EQ(entries["View/Full Screen"]->GetKey(), u32(Key::F11));
        }
        for (const auto& [path, item] : entries)
        {
            // Entries without text are exempt; one with text must open a submenu or carry a
            // command.
            if (!item->GetText().IsEmpty())
            {
                EXPECT_TRUE(item->GetSubMenu() != nullptr || item->GetCommand() != nullptr) << path;
            }
        }
        EXPECT_FALSE(ScriptErrorsTraced()) << TracedSinceStart();
    }
}

} // namespace
} // namespace VARO::ScriptsTest
