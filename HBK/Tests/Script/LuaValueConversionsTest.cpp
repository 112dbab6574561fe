/*
 * Covers the conversions between Lua values and native strings and booleans, the lookup of dotted
 * paths and the prepared call into Lua. Small C functions in the Lua table check expose the
 * argument checkers to scripts, and Outcome turns a result or a raised error into one comparable
 * string. The other tests use the conversions from native code, on objects or on stack positions,
 * and several end by checking or restoring an empty stack, because a conversion must not leave
 * values behind.
 */
#include "LuaTestSupport.h"

#include "Script/LuaCall.h"
#include "Script/LuaValueConversions.h"

namespace VARO::LuaTest {
namespace {

// check.Boolean(value) and check.String(value) return what native code reads.
int CheckBooleanArgument(lua_State* state)
{
    lua_pushboolean(state, LuaCheckBoolean(state, 1));
    return 1;
}

int CheckStringArgument(lua_State* state)
{
    LuaPushString(state, LuaCheckString(state, 1));
    return 1;
}

int OptStringArgument(lua_State* state)
{
    // Not a temporary: the error unwinds past it.
    static const String fallback("default");
    LuaPushString(state, LuaOptString(state, 1, fallback));
    return 1;
}

class LuaValueConversionsTest : public LuaStateTest
{
protected:
    // The base has to create the state first. The field names given here come back in the expected
    // error messages, such as 'Boolean' in "bad argument #1 to 'Boolean'".
    void SetUp() override
    {
        LuaStateTest::SetUp();
        LuaPlus::LuaObject check = state->GetGlobals().CreateTable("check");
        check.SetCFunction("Boolean", CheckBooleanArgument);
        check.SetCFunction("String", CheckStringArgument);
        check.SetCFunction("OptString", OptStringArgument);
    }

    std::string Outcome(const char* call)
    {
        // The pcall keeps a raised error inside the script, so Run succeeds for failing calls too
        // and ok tells the two outcomes apart.
        const std::string script = std::string("ok, value = pcall(function() return ") + call + " end)";
        EXPECT_TRUE(Run(script.c_str()));
        if (!state->GetGlobal("ok").GetBoolean())
            return "error: " + GlobalText("value");
        const LuaPlus::LuaObject value = state->GetGlobal("value");
        // A boolean result is spelled out here, so that the table of cases can hold plain strings
        // for both kinds of value.
        if (value.IsBoolean())
            return value.GetBoolean() ? "true" : "false";
        return GlobalText("value");
    }
};

TEST_F(LuaValueConversionsTest, CheckedArgumentsFollowLuaTruthAndStringRules)
{
    struct Case
    {
        const char* call;
        const char* outcome;
    };
    // Lua truth counts 0, '' and {} as true. The checkers still refuse nil, and their message
    // tells nil from a missing argument. Numbers pass as strings, booleans and tables do not.
    // OptString takes its fallback for nil or nothing, while false is an error and not an absent
    // value.
    const Case cases[] = {
        {"check.Boolean(0)", "true"},
        {"check.Boolean('')", "true"},
        {"check.Boolean(false)", "false"},
        {"check.Boolean({})", "true"},
        {"check.Boolean(nil)", "error: bad argument #1 to 'Boolean' (boolean expected, got nil)"},
        {"check.Boolean()", "error: bad argument #1 to 'Boolean' (boolean expected, got no value)"},
        {"check.String('caf\\195\\169')", "caf\xc3\xa9"},
        {"check.String(12)", "12"},
        {"check.String(0.1)", "0.1"},
        {"check.String(towstring('wide'))", "wide"},
        {"check.String({})", "error: bad argument #1 to 'String' (string expected, got table)"},
        {"check.String(true)", "error: bad argument #1 to 'String' (string expected, got boolean)"},
        {"check.OptString()", "default"},
        {"check.OptString(nil)", "default"},
        {"check.OptString('given')", "given"},
        {"check.OptString(false)", "error: bad argument #1 to 'OptString' (string expected, got boolean)"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.call);
        EXPECT_EQ(Outcome(testCase.call), testCase.outcome);
    }
}

TEST_F(LuaValueConversionsTest, ObjectsConvertWithoutErrors)
{
    ASSERT_TRUE(Run("number = 1/3 text = 'caf\\195\\169' wide = towstring('w') flag = false tab = {}"));
    // Lua writes numbers with 14 significant digits, so 1/3 ends after fourteen threes.
    EXPECT_EQ(LuaObjectToString(state->GetGlobal("number")), String("0.33333333333333"));
    EXPECT_EQ(LuaObjectToString(state->GetGlobal("text")), String(u"caf\u00e9"));
    EXPECT_EQ(LuaObjectToString(state->GetGlobal("wide")), String("w"));
    // A value without a text form, and an object bound to no state, give an empty string and no
    // error.
    EXPECT_EQ(LuaObjectToString(state->GetGlobal("tab")), String());
    EXPECT_EQ(LuaObjectToString(LuaPlus::LuaObject()), String());

    EXPECT_FALSE(LuaObjectToBool(state->GetGlobal("flag")));
    EXPECT_FALSE(LuaObjectToBool(state->GetGlobal("missing")));
    EXPECT_FALSE(LuaObjectToBool(LuaPlus::LuaObject()));
    EXPECT_TRUE(LuaObjectToBool(state->GetGlobal("number")));
    EXPECT_TRUE(LuaObjectToBool(state->GetGlobal("tab")));

    // Index 1 holds nil, index 2 the number 0, and index 3 lies above the top and stands for an
    // argument that was not given.
    lua_pushnil(Raw());
    lua_pushinteger(Raw(), 0);
    EXPECT_FALSE(LuaStateToBoolean(state, 1));
    EXPECT_TRUE(LuaStateToBoolean(state, 2));
    EXPECT_FALSE(LuaStateToBoolean(state, 3));
    EXPECT_TRUE(LuaStateOptBoolean(state, 3, true));
    EXPECT_EQ(LuaToString(Raw(), 2), String("0"));
    // lua_tolstring would turn the number on the stack into a string in place; LuaToString must
    // leave it a number, which matters for instance to a key during a table traversal.
    EXPECT_EQ(lua_type(Raw(), 2), LUA_TNUMBER);
    EXPECT_EQ(LuaToString(Raw(), 1), String());
    state->SetTop(0);
}

TEST_F(LuaValueConversionsTest, InvalidUtf8IsKeptByteByByte)
{
    ASSERT_TRUE(Run("bad = 'a\\255b'"));
    // Byte 255 cannot occur in UTF-8. It becomes one character of its own, so the length is 3 and
    // nothing is dropped.
    EXPECT_EQ(LuaObjectToString(state->GetGlobal("bad")).GetLength(), 3u);
}

TEST_F(LuaValueConversionsTest, PushedTextIsUtf8)
{
    LuaStatePushString(state, String(u"\u00e9"));
    EXPECT_STREQ(lua_tostring(Raw(), -1), "\xc3\xa9");
    state->Pop();
}

TEST_F(LuaValueConversionsTest, LookupFollowsDottedPaths)
{
    ASSERT_TRUE(Run("KIV = {commands = {common = {save = 'saved'}}, list = {'first', 'second'}, t2 = "
                    "'named', [0] = 'zero'}"));
    const LuaPlus::LuaObject kiv = state->GetGlobal("KIV");
    struct Case
    {
        const char* path;
        const char* found;
    };
    // A leading dot starts at the globals, even though the lookup is given KIV. A part made of
    // digits is a numeric key: "list.2" reads list[2] and "0" reads [0]. "t2", "x0" and "-0" are
    // string keys; read as a number, "-0" would have found 'zero'. A path that runs into a missing
    // or non-table value ends in nil without an error.
    const Case cases[] = {
        {"commands.common.save", "saved"},
        {".KIV.commands.common.save", "saved"},
        {"list.2", "second"},
        {"commands.missing.save", "<nil>"},
        {"commands.common.save.deeper", "<nil>"},
        {"t2", "named"},
        {"0", "zero"},
        {"x0", "<nil>"},
        {"-0", "<nil>"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.path);
        const LuaPlus::LuaObject value = LuaLookup(kiv, String(testCase.path));
        EXPECT_EQ(value.IsString() ? std::string(value.GetString()) : std::string("<nil>"), testCase.found);
    }
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(LuaValueConversionsTest, PreparedCallPassesItsArguments)
{
    ASSERT_TRUE(Run("function joined(a, b, c) result = tostring(a) .. b .. tostring(c) return 7 end"));
    // The function goes in first and its arguments follow in call order. Call(1) then leaves one
    // result on the stack, which the test has to pop.
    LuaCall call(state->GetGlobal("joined"));
    call.PushBoolean(true);
    LuaCallPushString(call, String(u"\u00e9"));
    call.PushNumber(3);
    ASSERT_TRUE(call.Call(1));
    EXPECT_EQ(lua_tointeger(Raw(), -1), 7);
    state->Pop();
    // The literal is split because a hex escape takes every hex digit that follows: "\xa93" would
    // be read as one escape.
    EXPECT_EQ(GlobalText("result"), "true\xc3\xa9"
                                    "3");

    {
        // Arguments may be pushed although there is no function to call; Call then answers false.
        // The block ends this object before the stack is checked, so its pushed values must be
        // gone by then.
        LuaCall nothing(state->GetGlobal("missing"));
        nothing.PushNumber(1);
        EXPECT_FALSE(nothing.Call(0));
    }
    EXPECT_EQ(state->GetTop(), 0);
}

} // namespace
} // namespace VARO::LuaTest
