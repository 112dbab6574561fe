/*
 * Checks commands shared between Lua and native code. Command tables made by scripts are bound to
 * LuaCommand objects, while CommandAdapter tables wrap native Command objects, so both sides can
 * enable, toggle and run the same command. An observer records the notifications that a change
 * causes, and reference counts and garbage collections show who keeps a command alive. SetUp
 * registers both Lua classes before the scripts use them.
 */
#include "LuaTestSupport.h"

#include "Base/Command.h"
#include "Base/CommandObserver.h"
#include "Script/LuaBinding.h"
#include "Script/LuaCommand.h"
#include "Script/LuaCommandAdapter.h"

#include <vector>

namespace VARO::LuaTest {
namespace {

// Keeps every notification of one command.
class RecordingObserver : public CommandObserver
{
public:
    // Values are appended in order, so the tests can check how often a notification came as well
    // as its value.
    void OnCommandEnabled(bool enabled) override { enabledCalls.push_back(enabled); }
    void OnCommandToggled(bool toggled) override { toggledCalls.push_back(toggled); }

    std::vector<bool> enabledCalls;
    std::vector<bool> toggledCalls;
};

// A native command that counts its runs.
class CountingCommand : public Command
{
public:
    // Disabled but toggleable, so the adapter test can tell the two flags apart.
    CountingCommand() : Command(false, true) {}
    void Do() override { ++runs; }
    // Counts without touching the enabled flag, so in the adapter test the flag can only come from
    // the script's SetEnable call.
    void UpdateCommandEnable() override { ++updates; }

    int runs = 0;
    int updates = 0;
};

class LuaCommandTest : public LuaStateTest
{
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        LuaCommand::RegisterLuaClass(state);
        LuaCommandAdapter::RegisterLuaClass(state);
    }

    LuaCommand* CommandOf(const char* global)
    {
        // Null when the object bound to the table is not a LuaCommand, as with an adapter table.
        return dynamic_cast<LuaCommand*>(GetBoundObject(state->GetGlobal(global)));
    }
};

TEST_F(LuaCommandTest, NewMakesABoundCommandWithTheGivenFlags)
{
    struct Case
    {
        const char* script;
        bool enabled;
        bool toggleable;
    };
    // The arguments are enabled, then toggleable, read by Lua truth: a missing argument or nil is
    // false and the number 1 is true. New(nil, 1) therefore gives a disabled, toggleable command.
    const Case cases[] = {
        {"c = Command:New()", false, false},
        {"c = Command:New(true, true)", true, true},
        {"c = Command:New(true)", true, false},
        {"c = Command:New(nil, 1)", false, true},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.script);
        ASSERT_TRUE(Run(testCase.script));
        LuaCommand* command = CommandOf("c");
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->GetEnable(), testCase.enabled);
        EXPECT_EQ(command->GetToggleable(), testCase.toggleable);
        EXPECT_FALSE(command->GetToggled());
        ASSERT_TRUE(Run("enabled, toggleable, toggled = c:GetEnable(), c:GetToggleable(), c:GetToggled()"));
        EXPECT_EQ(state->GetGlobal("enabled").GetBoolean(), testCase.enabled);
        EXPECT_EQ(state->GetGlobal("toggleable").GetBoolean(), testCase.toggleable);
        EXPECT_FALSE(state->GetGlobal("toggled").GetBoolean());
    }
}

TEST_F(LuaCommandTest, ToggleInvertsOrSetsWhateverTheToggleableFlag)
{
    struct Case
    {
        const char* call;
        bool before;
        bool after;
    };
    // No argument or nil inverts the flag, while a boolean sets it, so Toggle(false) on a command
    // that is off changes nothing. The number 0 counts as true in Lua, and Toggle(0) ends with the
    // flag on.
    const Case cases[] = {
        {"c:Toggle()", false, true},      {"c:Toggle()", true, false},       {"c:Toggle(nil)", false, true},
        {"c:Toggle(false)", true, false}, {"c:Toggle(false)", false, false}, {"c:Toggle(true)", false, true},
        {"c:Toggle(0)", false, true},
    };
    // Made with toggleable false to show that Toggle works regardless of that flag.
    ASSERT_TRUE(Run("c = Command:New(true, false)"));
    LuaCommand* command = CommandOf("c");
    ASSERT_NE(command, nullptr);
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.call);
        // Set before the observer connects, so this preparation is not recorded as a notification.
        command->SetToggled(testCase.before);
        const RefPointer<RecordingObserver> observer = Make<RecordingObserver>();
        observer->Connect(command);
        ASSERT_TRUE(Run(testCase.call));
        EXPECT_EQ(command->GetToggled(), testCase.after);
        // Observers hear of real changes only: Toggle() from false records one call, Toggle(false)
        // from false records none.
        EXPECT_EQ(observer->toggledCalls.size(), testCase.before != testCase.after ? 1u : 0u);
        observer->Disconnect();
    }
}

TEST_F(LuaCommandTest, SetEnableWithoutArgumentEnables)
{
    // New() without arguments starts disabled, so the enabled flag must come from SetEnable().
    ASSERT_TRUE(Run("c = Command:New() c:SetEnable()"));
    EXPECT_TRUE(CommandOf("c")->GetEnable());
    ASSERT_TRUE(Run("c:SetEnable(false)"));
    EXPECT_FALSE(CommandOf("c")->GetEnable());
}

TEST_F(LuaCommandTest, ScriptDoReceivesTheToggledFlagAsANumber)
{
    ASSERT_TRUE(Run("c = Command:New(true, true)\n"
                    "function c:Do(toggled) received = toggled kind = type(toggled) end"));
    LuaCommand* command = CommandOf("c");
    command->Do();
    // The flag arrives as 0 or 1, and 0 is true in Lua. A script has to compare it with 0 instead
    // of testing it directly.
    EXPECT_EQ(GlobalText("received"), "0");
    EXPECT_EQ(GlobalText("kind"), "number");
    command->SetToggled(true);
    command->Do();
    EXPECT_EQ(GlobalText("received"), "1");
    // Running a script function from native code must leave the Lua stack balanced, or it would
    // grow with each run.
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(LuaCommandTest, UpdateCommandEnableAsksTheScript)
{
    ASSERT_TRUE(Run("plain = Command:New()\n"
                    "custom = Command:New(true)\n"
                    "function custom:UpdateEnable(toggled) self:SetEnable(false) seen = toggled end"));
    CommandOf("plain")->UpdateCommandEnable();
    // A command without an UpdateEnable function becomes enabled on an update, although it started
    // disabled.
    EXPECT_TRUE(CommandOf("plain")->GetEnable());
    CommandOf("custom")->UpdateCommandEnable();
    // The script's own UpdateEnable decides instead: this command started enabled and is switched
    // off by it.
    EXPECT_FALSE(CommandOf("custom")->GetEnable());
    EXPECT_EQ(GlobalText("seen"), "0");
}

TEST_F(LuaCommandTest, ScriptErrorInDoIsReportedAndLeavesTheCommandAlone)
{
    // Reports are collected from here on, so the error raised in Do can be counted instead of
    // ending the test.
    RecordReports();
    ASSERT_TRUE(Run("c = Command:New(true)\nfunction c:Do() error('broken') end"));
    LuaCommand* command = CommandOf("c");
    command->Do();
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_TRUE(command->GetEnable());
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(LuaCommandTest, DestroyingTheTableDisablesTheCommandAndTellsObservers)
{
    ASSERT_TRUE(Run("c = Command:New(true)"));
    // This reference keeps the native command alive after its table is gone, so its final state
    // can be read.
    const RefPointer<LuaCommand> command(CommandOf("c"));
    const RefPointer<RecordingObserver> observer = Make<RecordingObserver>();
    observer->Connect(command.Get());
    ASSERT_TRUE(Run("c:Destroy() c = nil"));
    EXPECT_FALSE(command->GetEnable());
    // Exactly one notification, with the value false.
    EXPECT_EQ(observer->enabledCalls, std::vector<bool>{false});
    EXPECT_EQ(command->GetLuaState(), nullptr);
    // The table has given up its reference. The observer is still connected, so a count of one
    // also shows that observing does not keep a command alive.
    EXPECT_EQ(command->GetRefCount(), 1);
    // The command no longer has a Lua state; the call just has to return.
    command->Do();
    observer->Disconnect();
}

TEST_F(LuaCommandTest, CollectedTableDisablesTheCommandToo)
{
    ASSERT_TRUE(Run("c = Command:New(true)"));
    const RefPointer<LuaCommand> command(CommandOf("c"));
    ASSERT_TRUE(Run("c = nil"));
    // Lua runs finalizers at the end of one collection but frees the finalized objects in a later
    // one, hence two full passes.
    lua_gc(Raw(), LUA_GCCOLLECT, 0);
    lua_gc(Raw(), LUA_GCCOLLECT, 0);
    EXPECT_FALSE(command->GetEnable());
    EXPECT_EQ(command->GetRefCount(), 1);
}

TEST_F(LuaCommandTest, AdapterRunsScriptAndNativeCommands)
{
    // The adapter's functions also accept a table made by Command:New. ran starts as nil, so the
    // function counts from 0.
    ASSERT_TRUE(Run("c = Command:New(true)\n"
                    "function c:Do() ran = (ran or 0) + 1 end\n"
                    "CommandAdapter.Do(c)"));
    EXPECT_EQ(GlobalText("ran"), "1");

    const RefPointer<CountingCommand> native = Make<CountingCommand>();
    LuaPlus::LuaObject table = LuaCommandAdapter::GetLuaObject(state, native.Get());
    // Asking again for the same command gives the same table, as long as that table is alive.
    EXPECT_EQ(LuaCommandAdapter::GetLuaObject(state, native.Get()), table);
    state->GetGlobals().SetObject("n", table);
    // Drops the native handle, which leaves the global n to keep the table alive.
    table.AssignNil();
    // SetEnable without an argument enables, and Toggle without one inverts the flag from false to
    // true.
    ASSERT_TRUE(Run("n:Do() n:UpdateCommandEnable() n:SetEnable() n:Toggle()\n"
                    "enabled, toggleable, toggled = n:GetEnable(), n:GetToggleable(), n:GetToggled()"));
    EXPECT_EQ(native->runs, 1);
    EXPECT_EQ(native->updates, 1);
    EXPECT_TRUE(native->GetEnable());
    EXPECT_TRUE(native->GetToggled());
    EXPECT_TRUE(state->GetGlobal("toggleable").GetBoolean());
    EXPECT_TRUE(state->GetGlobal("toggled").GetBoolean());
}

TEST_F(LuaCommandTest, AdapterTableLivesOnlyWhileScriptsKeepIt)
{
    const RefPointer<CountingCommand> native = Make<CountingCommand>();
    // The returned table is not kept. Until it is collected, its binding holds a second reference
    // to the command, next to the one held by this test.
    LuaCommandAdapter::GetLuaObject(state, native.Get());
    EXPECT_EQ(native->GetRefCount(), 2);
    lua_gc(Raw(), LUA_GCCOLLECT, 0);
    lua_gc(Raw(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(native->GetRefCount(), 1);
    EXPECT_TRUE(FindLuaObject(state, native.Get()).IsNil());
}

TEST_F(LuaCommandTest, ScriptsCannotMakeAdapters)
{
    // The call gives nil and raises no error, so Run still succeeds.
    ASSERT_TRUE(Run("made = CommandAdapter:New() kind = type(made)"));
    EXPECT_EQ(GlobalText("kind"), "nil");
}

TEST_F(LuaCommandTest, WrongSelfRaisesTheTypeError)
{
    // The messages contain the compiler's own type names, so the expected texts are put together
    // from typeid. The check below pins the mangled form, in which each name follows its length: 4
    // for VARO, 7 for Command.
    const std::string command = typeid(Command).name();
    const std::string luaCommand = typeid(LuaCommand).name();
    const std::string adapter = typeid(LuaCommandAdapter).name();
    EXPECT_EQ(command, "N4VARO7CommandE");
    struct Case
    {
        const char* script;
        std::string message;
    };
    // Adapter functions ask for a Command, but the functions of the Command class insist on a
    // LuaCommand. A table bound to the wrong type is reported by the type it holds, an empty table
    // as unbound.
    const Case cases[] = {
        {"CommandAdapter.Do({})",
         "bad argument #1 to 'Do' (" + command + " expected, got unbound Lua object)"},
        {"Command.GetEnable({})",
         "bad argument #1 to 'GetEnable' (" + luaCommand + " expected, got unbound Lua object)"},
        {"Command.Toggle(adapted)",
         "bad argument #1 to 'Toggle' (" + luaCommand + " expected, got " + adapter + ")"},
    };
    const RefPointer<CountingCommand> native = Make<CountingCommand>();
    state->GetGlobals().SetObject("adapted", LuaCommandAdapter::GetLuaObject(state, native.Get()));
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.script);
        // pcall catches the error inside the script, so Run succeeds and the message can be read
        // from a global.
        const std::string script = std::string("ok, message = pcall(function() ") + testCase.script + " end)";
        ASSERT_TRUE(Run(script.c_str()));
        EXPECT_EQ(GlobalText("message"), testCase.message);
    }
}

} // namespace
} // namespace VARO::LuaTest
