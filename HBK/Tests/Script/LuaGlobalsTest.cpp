/*
 * Checks the functions of the `base` module as a script sees them: preferences, version, clock and
 * localised text. SetUp registers them on a fresh Lua state with a version reader whose answer the
 * test controls, and preferences live in memory. One helper runs an expression and returns its
 * value as text, another catches the error of a call. Most checks therefore come down to comparing
 * strings, error messages included.
 */
#include "LuaTestSupport.h"

#include "Base/ManualClock.h"
#include "Base/Preferences.h"
#include "Script/LuaGlobals.h"
#include "Support/MemoryPreferencesScope.h"

namespace VARO::LuaTest {
namespace {

// The reader is a free function, so its answer sits at file scope. It is asked again at each call
// from Lua, which lets a test change the version after registration. Both values outlast a test,
// so set both before use.
Version testVersion;
bool testHasVersion = false;

bool ReadTestVersion(Version& version)
{
    // The version is filled in even when the result is false, so a caller that ignored the result
    // would show it.
    version = testVersion;
    return testHasVersion;
}

class LuaGlobalsTest : public LuaStateTest
{
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        RegisterLuaGlobals(state, ReadTestVersion);
    }

    // The text of the expression's value, run as "result = <expression>".
    std::string Evaluate(const char* expression)
    {
        // The type is fetched along with the value because booleans and nil need their own
        // conversion to text. The globals `result` and `kind` are overwritten by each call. In the
        // returned text a nil and the string "nil" look alike.
        const std::string script = std::string("result = ") + expression + "\nkind = type(result)";
        EXPECT_TRUE(Run(script.c_str())) << expression;
        const std::string kind = GlobalText("kind");
        if (kind == "boolean")
            return state->GetGlobal("result").GetBoolean() ? "true" : "false";
        return kind == "nil" ? "nil" : GlobalText("result");
    }

    std::string ErrorOf(const char* call)
    {
        // The function wrapper lets pcall also catch errors raised while the arguments are
        // evaluated. A call that succeeds sets `message` to nil, so no older message remains.
        const std::string script = std::string("ok, message = pcall(function() ") + call + " end)";
        EXPECT_TRUE(Run(script.c_str()));
        return GlobalText("message");
    }

    Testing::MemoryPreferencesScope preferences;
};

TEST_F(LuaGlobalsTest, FunctionsLiveInTheBaseModule)
{
    EXPECT_EQ(Evaluate("package.loaded.base == base"), "true");
    EXPECT_EQ(Evaluate("base.GetPlatformShortName()"), "LINUX");
    EXPECT_EQ(Evaluate("base.GetBuildType()"), "RELEASE");
    // Neither the registration nor the calls may leave values on the Lua stack.
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(LuaGlobalsTest, SetPreferenceStoresByType)
{
    struct Case
    {
        const char* call;
        const char* stored;
    };
    const Case cases[] = {
        {"base.SetPreference('Key', true)", "yes"},
        {"base.SetPreference('Key', false)", "no"},
        {"base.SetPreference('Key', 'text')", "text"},
        {"base.SetPreference('Key', towstring('wide'))", "wide"},
        {"base.SetPreference('Key', 2.5)", "2.5"},
        {"base.SetPreference(towstring('Key'), 'by wide key')", "by wide key"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.call);
        ASSERT_TRUE(Run(testCase.call));
        String value;
        ASSERT_TRUE(preferences->GetPreference(String("Key"), value));
        EXPECT_EQ(value, String(testCase.stored));
        EXPECT_EQ(Evaluate("base.GetPreference('Key')"), testCase.stored);
    }
}

TEST_F(LuaGlobalsTest, SetPreferenceWithoutValueFallsBackToTheNextSource)
{
    // The user value hides the default until a call without a value removes it. An explicit nil
    // removes it too, and with no default behind it the key then reads as nil.
    preferences->defaults["Key"] = String("default");
    ASSERT_TRUE(Run("base.SetPreference('Key', 'user')"));
    EXPECT_EQ(Evaluate("base.GetPreference('Key')"), "user");
    ASSERT_TRUE(Run("base.SetPreference('Key')"));
    EXPECT_EQ(Evaluate("base.GetPreference('Key')"), "default");
    ASSERT_TRUE(Run("base.SetPreference('Other', 'x') base.SetPreference('Other', nil)"));
    EXPECT_EQ(Evaluate("base.GetPreference('Other')"), "nil");
}

TEST_F(LuaGlobalsTest, UnstorableArgumentsRaiseErrors)
{
    EXPECT_EQ(ErrorOf("base.SetPreference('Key', {})"),
              "bad argument #2 to 'SetPreference' (Cannot set preference values of type table.)");
    EXPECT_EQ(ErrorOf("base.SetPreference('Key', print)"),
              "bad argument #2 to 'SetPreference' (Cannot set preference values of type function.)");
    EXPECT_EQ(ErrorOf("base.SetPreference({}, 'x')"),
              "bad argument #1 to 'SetPreference' (string expected, got table)");
    EXPECT_EQ(ErrorOf("base.GetPreference()"),
              "bad argument #1 to 'GetPreference' (string expected, got no value)");
    EXPECT_EQ(ErrorOf("base.GetLocText(true)"),
              "bad argument #1 to 'GetLocText' (string expected, got boolean)");
    // The arguments are checked before anything is stored.
    EXPECT_TRUE(preferences->values.empty());
}

TEST_F(LuaGlobalsTest, TypedGettersGiveNilForTextsTheyCannotRead)
{
    struct Case
    {
        const char* stored;
        const char* asBool;
        const char* asNumber;
    };
    // Words are read regardless of case, and a nonzero number such as 12.5 counts as true. Text
    // that fits neither reading gives nil and raises no error, the same as a missing key.
    const Case cases[] = {
        {"yes", "true", "nil"},  {"No", "false", "nil"},   {"1", "true", "1"},      {"0", "false", "0"},
        {"maybe", "nil", "nil"}, {"12.5", "true", "12.5"}, {"TRUE", "true", "nil"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.stored);
        preferences->values["Key"] = String(testCase.stored);
        EXPECT_EQ(Evaluate("base.GetPreferenceAsBool('Key')"), testCase.asBool);
        EXPECT_EQ(Evaluate("base.GetPreferenceAsNumber('Key')"), testCase.asNumber);
    }
    EXPECT_EQ(Evaluate("base.GetPreferenceAsBool('Missing')"), "nil");
    EXPECT_EQ(Evaluate("base.GetPreferenceAsNumber('Missing')"), "nil");
    EXPECT_EQ(Evaluate("base.GetPreference('Missing')"), "nil");
}

TEST_F(LuaGlobalsTest, ApplicationVersionDropsTrailingZeroParts)
{
    struct Case
    {
        Version version;
        bool present;
        const char* text;
    };
    const Case cases[] = {
        {{2, 3, 0, 0}, true, "2.3"},   {{2, 0, 0, 1}, true, "2.0.0.1"}, {{5, 0, 0, 0}, true, "5"},
        {{1, 0, 7, 0}, true, "1.0.7"}, {{9, 9, 9, 9}, false, "0"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.text);
        testVersion = testCase.version;
        testHasVersion = testCase.present;
        EXPECT_EQ(Evaluate("base.GetApplicationVersion()"), testCase.text);
    }
}

TEST_F(LuaGlobalsTest, MillisecondClockIsTheWholeMonotonicValue)
{
    // Two seconds before a 32-bit millisecond count would wrap.
    ManualClock clock(((u64(1) << 32) - 2) * 1000);
    // The clock is set in microseconds, hence the factor 1000. It starts at 4294967294 ms and 10
    // ms later must read 4294967304; a count cut to 32 bits would give 8.
    ASSERT_TRUE(Run("before = base.MillisecCurrentTime()"));
    clock.AdvanceMilliseconds(10);
    ASSERT_TRUE(Run("after = base.MillisecCurrentTime() difference = after - before"));
    EXPECT_EQ(GlobalText("before"), "4294967294");
    EXPECT_EQ(GlobalText("after"), "4294967304");
    EXPECT_EQ(GlobalText("difference"), "10");
}

TEST_F(LuaGlobalsTest, MissingLocalisedTextShowsItsKey)
{
    EXPECT_EQ(Evaluate("base.GetLocText('NOSUCHKEY')"), "??NOSUCHKEY??");
}

} // namespace
} // namespace VARO::LuaTest
