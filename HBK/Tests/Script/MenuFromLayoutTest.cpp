/*
 * Builds native menus from XML text and compares them with a compact string that Describe writes
 * for each menu. SetUp fills the Lua state with commands and records in names which native command
 * belongs to which path, so Describe can print a command by name. Build parses a layout, creates
 * the menu, with a scope table if one is given, and describes it. The tests cover items and keys,
 * the start of command paths and the Access groups, whose scripts decide whether their items
 * appear.
 */
#include "LuaTestSupport.h"

#include "Base/Command.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaCommand.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaLayout.h"
#include "Script/LuaValueConversions.h"
#include "Script/MenuFromLayout.h"

#include <map>
#include <string>

namespace VARO::LuaTest {
namespace {

// A command made in native code; scripts and layouts can reach it through its adapter alone.
class MenuLayoutNativeCommand : public Command
{
public:
    MenuLayoutNativeCommand() : Command(true, false) {}
};

// Builds menus from layout text in a state with the commands "cmd.open",
// "cmd.save" and "cmd.quit", the native command "native" (through its
// adapter) and the non-command "plain".
class MenuFromLayoutTest : public LuaStateTest
{
protected:
    // The classes have to be registered before the script runs, because it calls Command:New.
    // Inside scope, cmd.open is the global quit command, so the same path gives a different name
    // depending on where the lookup starts.
    void SetUp() override
    {
        LuaStateTest::SetUp();
        LuaLayout::RegisterLuaClass(state, *layouts);
        LuaCommand::RegisterLuaClass(state);
        LuaCommandAdapter::RegisterLuaClass(state);
        RecordReports();
        ASSERT_TRUE(
            Run("cmd = {open = Command:New(true), save = Command:New(true), quit = Command:New(true)}\n"
                "plain = {}\n"
                "scope = {cmd = {open = cmd.quit}, allow = true}"));
        state->GetGlobals().SetObject("native", LuaCommandAdapter::GetLuaObject(state, native.Get()));
        // GetBoundObject gives the native command behind each Lua table. Its pointer is the key,
        // since that is what a menu item holds.
        for (const char* name : {"open", "save", "quit"})
            names[dynamic_cast<Command*>(GetBoundObject(
                LuaLookup(state->GetGlobals(), String((std::string("cmd.") + name).c_str()))))] = name;
        names[native.Get()] = "native";
    }

    // The menu of the layout as "text=command[key/modifiers>keyCommand]" per
    // item, sub-menus in parentheses, "-" for a separator item (no text).
    std::string Build(const char* layout, const LuaPlus::LuaObject* scope = nullptr)
    {
        RefPointer<XMLDOM> document = Make<XMLDOM>();
        EXPECT_TRUE(document->Parse(AString(layout))) << layout;
        RefPointer<Menu> menu;
        // A failed build returns early, because menu may then be null.
        if (!CreateMenuFromLayout(state, *document, menu, scope))
            return "<failed>";
        return Describe(*menu);
    }

    // Calls itself for sub-menus, so nesting of any depth ends up in nested parentheses.
    std::string Describe(const Menu& menu)
    {
        std::string text;
        for (const RefPointer<MenuItem>& item : menu.GetItems())
        {
            if (!text.empty())
                text += " ";
            // Empty text alone does not make a separator: an item with empty text and a command is
            // written as "=open".
            if (item->GetText().IsEmpty() && !item->GetSubMenu() && !item->GetCommand())
            {
                text += "-";
                continue;
            }
            text += item->GetText().ToUTF8().GetData();
            // An item with a sub-menu is described by its text and sub-menu alone; a command or
            // key it holds would not show up in the string.
            if (item->GetSubMenu())
            {
                text += "(" + Describe(*item->GetSubMenu()) + ")";
                continue;
            }
            text += "=" + Name(item->GetCommand());
            // Key 0 means that the item has no key. The key command is written just where it
            // differs from the item's own command.
            if (item->GetKey() != 0)
            {
                text += "[" + std::to_string(item->GetKey()) + "/" + std::to_string(item->GetKeyModifiers());
                if (item->GetKeyCommand() != item->GetCommand())
                    text += ">" + Name(item->GetKeyCommand());
                text += "]";
            }
        }
        return text;
    }

    // Tells an item without a command, "null", from one whose command the test did not register,
    // "other".
    std::string Name(Command* command)
    {
        if (command == nullptr)
            return "null";
        const auto found = names.find(command);
        return found != names.end() ? found->second : "other";
    }

    RefPointer<XMLDOM> layouts = Make<XMLDOM>(String("Layouts"));
    RefPointer<MenuLayoutNativeCommand> native = Make<MenuLayoutNativeCommand>();
    // Holds plain pointers and keeps no command alive; it is used for lookups by address.
    std::map<Command*, std::string> names;
};

TEST_F(MenuFromLayoutTest, EntriesTheirCommandsAndKeys)
{
    struct Case
    {
        const char* items;
        const char* menu;
    };
    const Case cases[] = {
        {R"(<MenuItem/>)", "-"},
        {R"(<MenuItem command="cmd.open"><MenuItem text="x"/></MenuItem>)", "-"},
        {R"(<MenuItem text="Open" command="cmd.open"/>)", "Open=open"},
        {R"(<MenuItem text="" command="cmd.open"/>)", "=open"},
        {R"(<MenuItem text="Open" locText="OPEN" command="cmd.open"/>)", "Open=open"},
        {R"(<MenuItem locText="OPEN" command="cmd.open"/>)", "?\?OPEN?\?=open"},
        {R"(<MenuItem text="Save" command="cmd.save" key="Command S"/>)", "Save=save[31/1]"},
        {R"(<MenuItem text="Save" command="cmd.save" key="Command,Shift,S"/>)", "Save=save[31/3]"},
        {R"(<MenuItem text="Save" command="cmd.save" key="command,shift,s"/>)", "Save=save[31/3]"},
        {R"(<MenuItem text="Save" command="cmd.save" key="Command, S"/>)", "Save=save[31/1]"},
        {R"(<MenuItem text="Save" command="cmd.save" key="Alt A B"/>)", "Save=save[48/4]"},
        {R"(<MenuItem text="Save" command="cmd.save" key="Command+S"/>)", "Save=save"},
        {R"(<MenuItem text="Save" command="cmd.save" key="Command Shift"/>)", "Save=save"},
        {R"(<MenuItem text="Save" command="missing.path" key="Command S"/>)", "Save=null"},
        {R"(<MenuItem text="Save" command="plain" key="Command S"/>)", "Save=null"},
        {R"(<MenuItem text="Save" command="cmd.save" keyCommand="cmd.quit" key="Q"/>)",
         "Save=save[16/0>quit]"},
        {R"(<MenuItem text="Run" command="native" key="F5"/>)", "Run=native[63/0]"},
        {R"(<MenuItem text="File" command="cmd.open" key="O"><MenuItem text="Quit" command="cmd.quit"/>)"
         R"(<Other text="ignored"/><MenuItem/></MenuItem>)",
         "File(Quit=quit -)"},
        {R"(<Something text="ignored" command="cmd.open"/><MenuItem text="A" command="cmd.open"/>)",
         "A=open"},
    };
    for (const Case& c : cases)
    {
        const std::string layout = std::string("<Menu>") + c.items + "</Menu>";
        EXPECT_EQ(Build(layout.c_str()), c.menu) << c.items;
    }
}

TEST_F(MenuFromLayoutTest, PathsStartAtTheScopeAndALeadingDotAtTheGlobals)
{
    const LuaPlus::LuaObject scope = state->GetGlobal("scope");
    // A is looked up in scope, where cmd.open is the quit command, and B starts at the globals
    // because of its dot. C shows that there is no second try: native exists as a global but not
    // in scope, so the item gets no command.
    EXPECT_EQ(Build(R"(<Menu><MenuItem text="A" command="cmd.open"/><MenuItem text="B" command=".cmd.open"/>)"
                    R"(<MenuItem text="C" command="native"/></Menu>)",
                    &scope),
              "A=quit B=open C=null");
}

TEST_F(MenuFromLayoutTest, AccessGroupsAppearInPlaceOnlyWhenTheirScriptAnswersTrue)
{
    struct Case
    {
        const char* access;
        const char* menu;
    };
    // The script's answer follows Lua truth, so 0 and '' show the group while false and nil hide
    // it. The script attribute goes before the element's text, even when it is empty, and a group
    // without any script stays hidden. A hidden outer group hides what is inside it, whatever the
    // inner script would answer.
    const Case cases[] = {
        {R"(<Access script="return false"><MenuItem text="X" command="cmd.save"/></Access>)",
         "A=open Z=quit"},
        {R"(<Access script="return nil"><MenuItem text="X" command="cmd.save"/></Access>)", "A=open Z=quit"},
        {R"(<Access script="return 0"><MenuItem text="X" command="cmd.save"/></Access>)",
         "A=open X=save Z=quit"},
        {R"(<Access script="return ''"><MenuItem text="X" command="cmd.save"/></Access>)",
         "A=open X=save Z=quit"},
        {R"(<Access>return true<MenuItem text="X" command="cmd.save"/></Access>)", "A=open X=save Z=quit"},
        {R"(<Access script="">return true<MenuItem text="X" command="cmd.save"/></Access>)", "A=open Z=quit"},
        {R"(<Access><MenuItem text="X" command="cmd.save"/></Access>)", "A=open Z=quit"},
        {R"(<Access script="return (...).allow"><MenuItem text="X" command="cmd.save"/></Access>)",
         "A=open X=save Z=quit"},
        {R"(<Access script="return true"><MenuItem text="X" command="cmd.save"/>)"
         R"(<Access script="return false"><MenuItem text="Y" command="cmd.save"/></Access></Access>)",
         "A=open X=save Z=quit"},
        {R"(<Access script="return true"><Access script="return 1"><MenuItem text="Y" command="cmd.save"/>)"
         R"(</Access></Access>)",
         "A=open Y=save Z=quit"},
        {R"(<Access script="return false"><Access script="return true"><MenuItem text="Y" command="cmd.save"/>)"
         R"(</Access></Access>)",
         "A=open Z=quit"},
    };
    // Without a scope the script's argument is the globals table, so (...).allow reads this
    // global.
    ASSERT_TRUE(Run("allow = true"));
    for (const Case& c : cases)
    {
        // A and Z stand on either side of the group, so the result also shows that its items take
        // the group's place and are not appended at the end.
        const std::string layout = std::string(R"(<Menu><MenuItem text="A" command="cmd.open"/>)") +
                                   c.access + R"(<MenuItem text="Z" command="cmd.quit"/></Menu>)";
        EXPECT_EQ(Build(layout.c_str()), c.menu) << c.access;
    }
    const LuaPlus::LuaObject scope = state->GetGlobal("scope");
    // With a scope, the script receives that same table as its argument; the name scope inside the
    // script is the global it is compared with. The item has no command, hence "S=null".
    EXPECT_EQ(
        Build(
            R"(<Menu><Access script="local s = ...; return s == scope"><MenuItem text="S"/></Access></Menu>)",
            &scope),
        "S=null");
    // Hiding a group is an ordinary answer and must not be reported as an error.
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MenuFromLayoutTest, AFailingAccessScriptIsReportedAndOnlyItsGroupIsLeftOut)
{
    // The first script does not compile, the second compiles and fails when it runs. Both use no
    // double quotes, because they are placed inside a quoted attribute.
    const char* const failing[] = {"return (", "error('denied')"};
    for (const char* script : failing)
    {
        // Empties the list the reports are collected in, so that the count of 1 below belongs to
        // this script alone.
        ASSERT_TRUE(Run("reports = {}"));
        const std::string layout =
            std::string(R"(<Menu><MenuItem text="A" command="cmd.open"/><Access script=")") + script +
            R"("><MenuItem text="X"/></Access><MenuItem text="Z" command="cmd.quit"/></Menu>)";
        // X is missing but Z is still there, so the failure ends neither the menu nor the items
        // behind the group.
        EXPECT_EQ(Build(layout.c_str()), "A=open Z=quit") << script;
        const std::vector<Report> reports = Reports();
        ASSERT_EQ(reports.size(), 1u) << script;
        // The report carries the script's own text as its source, which shows which Access group
        // failed.
        EXPECT_EQ(reports[0].source.value_or("<nil>"), script);
    }
}

} // namespace
} // namespace VARO::LuaTest
