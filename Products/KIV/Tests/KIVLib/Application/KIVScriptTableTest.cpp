/*
 * Runs short Lua chunks against the table that CreateKIVScriptTable builds and turns their
 * assertions into GoogleTest results. The fixture gives each test its own Lua state, and a test
 * creates the table before a chunk calls its functions.
 */
#include "KIVLib/Application/KIVScriptTable.h"

#include "Base/Preferences.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

class KIVScriptTableTest : public ::testing::Test
{
protected:
    KIVScriptTableTest() : state(CreateLuaState()) {}
    ~KIVScriptTableTest() override { LuaPlus::LuaState::Destroy(state); }

    // A failing Lua assert raises an error, which LuaDoString reports as false. The stack top is
    // put back on success and failure alike, so results or error messages don't pile up between
    // chunks.
    bool Run(const std::string& text)
    {
        const int top = state->GetTop();
        const bool succeeded = LuaDoString(state, text.c_str());
        state->SetTop(top);
        return succeeded;
    }

    // Outlives the Lua state, which the destructor body destroys before members go.
    Testing::PreferencesScope preferences;
    LuaPlus::LuaState* state;
};

TEST_F(KIVScriptTableTest, MakesTheTablesOnceAndKeepsWhatIsAlreadyThere)
{
    ASSERT_TRUE(Run("KIV = { early = 1 }"));
    CreateKIVScriptTable(state);
    CreateKIVScriptTable(state);
    EXPECT_TRUE(
        Run("assert(kiv == KIV and KIV.early == 1)\n"
            "assert(type(KIV.tools) == 'table')\n"
            "for _, mode in ipairs({'common', 'editMode', 'viewMode', 'bgAutomaticMode'}) do\n"
            "  assert(type(KIV.commands[mode]) == 'table' and type(KIV.controls[mode]) == 'table', mode)\n"
            "end"));
}

TEST_F(KIVScriptTableTest, DeveloperModeIsOnOnlyForATrueValue)
{
    // Made once, before a value is stored, so GetDeveloperMode has to read the preference at call
    // time.
    CreateKIVScriptTable(state);
    // The missing case must stay first, because a stored value remains until the next case
    // overwrites it.
    const struct
    {
        const char* stored;
        bool on;
    } cases[] = {{nullptr, false}, {"yes", true}, {"1", true}, {"no", false}, {"sometimes", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        if (c.stored)
            Preferences::Get()->SetPreference(String("DeveloperMode"), String(c.stored));
        EXPECT_TRUE(Run(std::string("assert(KIV.GetDeveloperMode() == ") + (c.on ? "true" : "false") + ")"));
    }
}

TEST_F(KIVScriptTableTest, EveryNamedBrandIsOpenAndOtherNamesAreNot)
{
    CreateKIVScriptTable(state);
    EXPECT_TRUE(Run("assert(KIV.UserHasAccessToBrand('quorvik'))\n"
                    "assert(KIV.UserHasAccessToBrand('Brontel'))\n"
                    "assert(KIV.UserHasAccessToBrand('KIV'))\n"
                    "assert(KIV.UserHasAccessToBrand('Lighthouse') == false)"));
    // A call without a name must raise an error; merely returning false would let the chunk
    // succeed.
    EXPECT_FALSE(Run("KIV.UserHasAccessToBrand()"));
}

} // namespace
} // namespace VARO
