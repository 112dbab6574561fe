/*
 * Checks the wide string type that scripts get from towstring, first as text in Lua expressions,
 * then for its errors, then from native code. Script results pass through the global result as
 * text, while the native test works on the stack and pops what it pushes. Lengths and positions
 * count UTF-16 units throughout.
 */
#include "LuaTestSupport.h"

#include "Script/LuaValueConversions.h"
#include "Script/LuaWideString.h"

namespace VARO::LuaTest {
namespace {

using LuaWideStringTest = LuaStateTest;

TEST_F(LuaWideStringTest, WideStringsBehaveAsTextInScripts)
{
    struct Case
    {
        const char* expression;
        const char* result;
    };
    // The four bytes \240\159\152\128 encode one character outside the 16-bit range, hence two
    // units. Wide strings with equal text are equal and find the same table entry, but a wide
    // string never equals a plain one. Positions start at 1 and negative ones count from the end:
    // sub(2, -2) of 'hello' is 'ell', and a start behind the end gives an empty string.
    const Case cases[] = {
        {"tostring(towstring('caf\\195\\169'))", "caf\xc3\xa9"},
        {"#towstring('caf\\195\\169')", "4"},
        {"#towstring('\\240\\159\\152\\128')", "2"},
        {"tostring(towstring(12.5))", "12.5"},
        {"type(towstring({}))", "nil"},
        {"type(towstring(nil))", "nil"},
        {"towstring('a') == towstring('a')", "true"},
        {"towstring('a') == towstring('b')", "false"},
        {"towstring('a') == 'a'", "false"},
        {"({[towstring('k')] = 'found'})[towstring('k')]", "found"},
        {"towstring('a') < towstring('b')", "true"},
        {"towstring('ab') <= towstring('a')", "false"},
        {"tostring(towstring('ab') .. 'cd' .. 5)", "abcd5"},
        {"tostring(1 .. towstring('x'))", "1x"},
        {"tostring(towstring('hello'):sub(2, -2))", "ell"},
        {"tostring(wstring.sub('hello', -3))", "llo"},
        {"tostring(towstring('hello'):sub(4, 2))", ""},
        {"towstring('AB'):byte(2)", "66"},
        {"select('#', towstring('AB'):byte(1, -1))", "2"},
        {"tostring(wstring.char(72, 233))", "H\xc3\xa9"},
        {"towstring('hello'):find('ll')", "3"},
        {"select(2, towstring('hello'):find('ll'))", "4"},
        {"towstring('hello'):find('z')", "nil"},
        {"tostring(towstring('ab'):rep(3))", "ababab"},
        {"towstring('ab'):len()", "2"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.expression);
        // The assignment keeps the first value of an expression, so find shows its start here and
        // needs select(2, ...) to show its end.
        const std::string script = std::string("result = ") + testCase.expression +
                                   "\nif type(result) ~= 'string' then result = tostring(result) end";
        ASSERT_TRUE(Run(script.c_str()));
        EXPECT_EQ(GlobalText("result"), testCase.result);
    }
}

TEST_F(LuaWideStringTest, BadArgumentsRaiseErrors)
{
    // A unit has 16 bits, so char refuses 70000 and -1. Ordering a wide string against a number
    // raises an error, whereas comparing them with == just gives false.
    const char* const cases[] = {
        "wstring.len({})",
        "wstring.char(70000)",
        "wstring.char(-1)",
        "local x = towstring('a') .. {}",
        "local x = towstring('a') < 1",
    };
    for (const char* script : cases)
    {
        SCOPED_TRACE(script);
        EXPECT_FALSE(Run(script));
    }
}

TEST_F(LuaWideStringTest, NativeCodeReadsAndMakesWideStrings)
{
    // Six units: three letters, a space and a surrogate pair. The length passed below counts
    // units, not characters.
    const String text(u"\u00e9t\u00e9 \U0001F600");
    PushWideString(Raw(), text.GetUTF16(), text.GetLength());
    EXPECT_TRUE(IsWideString(Raw(), -1));
    size_t length = 0;
    const UniChar* units = ToWideString(Raw(), -1, &length);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(String(units, static_cast<u32>(length)), text);
    EXPECT_EQ(LuaCheckString(Raw(), -1), text);
    EXPECT_TRUE(LuaPlus::LuaObject(state, -1).IsWString());
    EXPECT_EQ(LuaObjectToString(LuaPlus::LuaObject(state, -1)), text);
    state->Pop();

    // A block of plain userdata must not pass for a wide string; ToWideString answers null for it.
    lua_newuserdata(Raw(), 16);
    EXPECT_FALSE(IsWideString(Raw(), -1));
    EXPECT_EQ(ToWideString(Raw(), -1, &length), nullptr);
    state->Pop();
}

} // namespace
} // namespace VARO::LuaTest
