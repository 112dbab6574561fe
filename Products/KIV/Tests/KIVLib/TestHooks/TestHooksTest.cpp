/*
 * Checks which Lua functions the test hooks add to the program's tables, and how a test
 * certificate is picked up from the environment. The fixture registers the program's Lua classes
 * in a fresh state, so the tables can be searched for hook names before and after publishing. The
 * certificate test needs no Lua state and works through environment variables alone.
 */
#include "KIVLib/TestHooks/TestHooks.h"

#include "Base/AString.h"
#include "KIVLib/Application/LuaKIVApplication.h"
#include "KIVLib/BuildingView/LuaSceneControl.h"
#include "KIVLib/Modes/LuaBrickMode.h"
#include "KIVLib/Modes/LuaMode.h"
#include "KIVLib/Palettes/LuaBrickPaletteControl.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

namespace VARO {
namespace {

class TestHooksTest : public ::testing::Test
{
protected:
    TestHooksTest() : state(CreateLuaState())
    {
        LuaSceneControl::RegisterLuaClass(state);
        LuaBrickPaletteControl::RegisterLuaClass(state);
        LuaKIVApplication::RegisterLuaClass(state);
        LuaMode::RegisterLuaClass(state);
        LuaBrickMode::RegisterLuaClass(state);
        // None of the class registrations above is relied on for the KIV table, so it is made here
        // for the search and the hooks to find.
        state->GetGlobals().CreateTable("KIV");
    }
    // The fixture owns the raw state pointer; each test gets its own state, so published hooks do
    // not carry over.
    ~TestHooksTest() override { LuaPlus::LuaState::Destroy(state); }

    // How many of the tables the hooks join hold a function of that name.
    int TablesWithFunction(const String& name)
    {
        int found = 0;
        for (const char* table : {"SceneControl", "BrickPaletteControl", "KIVApplication", "KIV", "BrickMode"})
        {
            const AString text = name.ToUTF8();
            // The raw lookup ignores metatables, so a function merely inherited from another table
            // is not counted twice.
            found += state->GetGlobal(table).RawGetByName(text.GetData()).IsFunction() ? 1 : 0;
        }
        return found;
    }

    LuaPlus::LuaState* state;
};

// The program's own classes know none of the hooks; publishing adds each to one table.
TEST_F(TestHooksTest, PublishingAddsEveryHookWhichTheProgramsClassesLack)
{
    const BasicArray<String> names = TestHooks::GetScriptNames();
    for (const char* name : {"MovePointer", "ClickPointer", "PressPointer", "ReleasePointer", "GetGroupTreeRowCount",
                             "GetUndoDepth", "DescribeModel", "AnswerPanelsFrom", "DescribeMenuBar",
                             "AnswerFilePanels", "GetItemPosition", "GetGroupTreeControlPosition"})
        EXPECT_TRUE(names.Contains(String(name))) << name;
    // Finding 0 tables here is what gives the later count of 1 its meaning: the function came from
    // publishing and landed in one table only.
    for (const String& name : names)
        EXPECT_EQ(TablesWithFunction(name), 0) << name.ToUTF8().GetData();

    TestHooks hooks;
    hooks.PublishToScripts(*state);
    for (const String& name : names)
        EXPECT_EQ(TablesWithFunction(name), 1) << name.ToUTF8().GetData();
}

// The test run's own authority is trusted only when a variable names a certificate.
TEST(TestHooksAuthorityTest, TheVariableNamesTheAuthorityATestRunTrusts)
{
    std::string authority(KIVMAKER_WEB_TEST_CERTIFICATES);
    authority.append("/authority.pem");
    struct Case
    {
        const char* value;
        bool trusted;
    };
    for (const char* variable : {"KIVMAKER_TEST_AUTHORITY", "KIVMAKER_TEST_CA"})
    {
        // An empty value reports success, as a usable certificate does, while a path that cannot
        // be read reports failure.
        for (const Case& c : {Case{"", true}, Case{"/nonexistent/authority.pem", false},
                              Case{KIVMAKER_LOOPBACK_SERVICE, false}, Case{authority.c_str(), true}})
        {
            SCOPED_TRACE(std::string(variable) + "=" + c.value);
            setenv(variable, c.value, 1);
            EXPECT_EQ(TestHooks::TrustTestAuthority(), c.trusted);
        }
        // The environment belongs to the whole process, so a variable left set would affect the
        // next round and later tests.
        unsetenv(variable);
    }
}

} // namespace
} // namespace VARO
