/*
 * Joins the test functions and the scripted answers to the program's start-up. Install registers
 * one object; its Start prepares certificates, alerts and panels, and its PublishToScripts adds
 * the Lua functions to the script state it is given. HookTables is the one list behind both
 * publishing and GetScriptNames, so a table added there also shows up in checks on the names.
 */
#include "KIVLib/TestHooks/TestHooks.h"

#include "KIVLib/Application/StartupExtensions.h"
#include "KIVLib/TestHooks/ExportTestHooks.h"
#include "KIVLib/TestHooks/GlobalTableFunctions.h"
#include "KIVLib/TestHooks/GuideModeTestHooks.h"
#include "KIVLib/TestHooks/PaletteTestHooks.h"
#include "KIVLib/TestHooks/PointerTestHooks.h"
#include "KIVLib/TestHooks/SceneControlTestHooks.h"
#include "KIVLib/TestHooks/ScriptedPanelAnswers.h"
#include "Platform/Qt/AlertPanels.h"
#include "Platform/Qt/NativeMenuBarDescription.h"
#include "Platform/Qt/StreamConnection.h"
#include "Script/LuaValueConversions.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace VARO {

namespace {

// "KIV.DescribeMenuBar()": the menu bar's titles, entries and shortcuts as text, so a test
// checks the bar the user sees without reading pixels of text.
int DescribeMenuBar(lua_State* state)
{
    LuaPushString(state, DescribeNativeMenuBars());
    return 1;
}

// The null entry ends the table; GetScriptNames walks on until it meets a null name.
const luaL_Reg menuBarFunctions[] = {
    {"DescribeMenuBar", DescribeMenuBar},
    {nullptr, nullptr},
};

// Each table of functions with the global table (a class or "KIV") it joins.
struct HookTable
{
    const char* owner;
    const luaL_Reg* functions;
};

// An owner may appear in several rows, as "SceneControl" and "KIV" do; the rows are added one by
// one, in this order.
BasicArray<HookTable> HookTables()
{
    return {
        {"SceneControl", PointerTestHooks::GetFunctions()},
        {"SceneControl", SceneControlTestHooks::GetFunctions()},
        {"BrickPaletteControl", PaletteTestHooks::GetFunctions()},
        {"KIVApplication", ScriptedPanelAnswers::GetApplicationFunctions()},
        {"KIV", ScriptedPanelAnswers::GetKIVFunctions()},
        {"KIV", menuBarFunctions},
        {"BrickMode", GuideModeTestHooks::GetFunctions()},
        {"KIV", ExportTestHooks::GetKIVFunctions()},
        {"SceneControl", ExportTestHooks::GetSceneControlFunctions()},
    };
}

} // namespace

void TestHooks::Install()
{
    // Static, so the object handed over by reference lives until the program ends.
    static TestHooks hooks;
    StartupExtensions::Add(hooks);
}

BasicArray<String> TestHooks::GetScriptNames()
{
    BasicArray<String> names;
    for (const HookTable& table : HookTables())
    {
        for (const luaL_Reg* function = table.functions; function->name != nullptr; ++function)
            names.Append(String(function->name));
    }
    return names;
}

bool TestHooks::TrustTestAuthority()
{
    bool trusted = true;
    for (const char* variable : {"KIVMAKER_TEST_AUTHORITY", "KIVMAKER_TEST_CA"})
    {
        const char* file = std::getenv(variable);
        // An unset or empty variable is skipped and does not count as a failure.
        if (file == nullptr || *file == '\0')
            continue;
        std::ifstream stream(file, std::ios::binary);
        std::ostringstream pem;
        pem << stream.rdbuf();
        const std::string text = pem.str();
        // A file that failed to open leaves the stream false, so its empty text is not passed on.
        // The loop continues after a failure, so both variables are tried and reported.
        if (!stream || !TrustCertificateAuthorityForTests(AString(text.data(), static_cast<u32>(text.size()))))
        {
            std::fprintf(stderr, "%s names no certificate authority\n", variable);
            trusted = false;
        }
    }
    return trusted;
}

void TestHooks::Start()
{
    // The result is dropped because a refusal is already on standard error, and the start-up goes
    // on either way.
    static_cast<void>(TrustTestAuthority());
    SendAlertsToStandardError(true);
    ScriptedPanelAnswers::Shared().Install();
}

void TestHooks::PublishToScripts(LuaPlus::LuaState& state)
{
    for (const HookTable& table : HookTables())
        AddToGlobalTable(state, table.owner, table.functions);
}

} // namespace VARO
