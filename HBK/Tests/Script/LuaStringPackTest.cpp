/*
 * Checks string.pack and string.unpack from Lua: exact bytes, a round trip and the errors for bad
 * input. Scripts leave their results in globals, which the C++ side then compares. Error cases run
 * inside pcall, so the script itself succeeds and the message can be read afterwards.
 */
#include "LuaTestSupport.h"

namespace VARO::LuaTest {
namespace {

using LuaStringPackTest = LuaStateTest;

TEST_F(LuaStringPackTest, PackWritesTheDocumentedLayouts)
{
    struct Case
    {
        const char* call;
        std::string bytes;
    };
    // Lengths are given because many results contain zero bytes, where a plain C string would end.
    // For '<s' the literal is split, or the hex escape \x00 would take in the letters a and b as
    // further digits. In the last case the spaces write nothing and x writes one zero byte.
    const Case cases[] = {
        {"string.pack('b', -2)", std::string("\xfe", 1)},
        {"string.pack('B', 255)", std::string("\xff", 1)},
        {"string.pack('<h', -2)", std::string("\xfe\xff", 2)},
        {"string.pack('>H', 0x1234)", std::string("\x12\x34", 2)},
        {"string.pack('<i', -1)", std::string("\xff\xff\xff\xff", 4)},
        {"string.pack('>I', 0x01020304)", std::string("\x01\x02\x03\x04", 4)},
        {"string.pack('>f', 1.5)", std::string("\x3f\xc0\x00\x00", 4)},
        {"string.pack('<d', 1)", std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8)},
        {"string.pack('z', 'ab')", std::string("ab\0", 3)},
        {"string.pack('<s', 'ab')", std::string("\x02\x00\x00\x00"
                                                "ab",
                                                6)},
        {"string.pack('B x B', 1, 2)", std::string("\x01\x00\x02", 3)},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.call);
        const std::string script = std::string("packed = ") + testCase.call;
        ASSERT_TRUE(Run(script.c_str()));
        const LuaPlus::LuaObject packed = state->GetGlobal("packed");
        packed.Push();
        size_t length = 0;
        const char* bytes = lua_tolstring(Raw(), -1, &length);
        // Copies the bytes before the Pop, since Lua guarantees the pointer only while the string
        // is on the stack or otherwise referenced.
        EXPECT_EQ(std::string(bytes, length), testCase.bytes);
        state->Pop();
    }
}

TEST_F(LuaStringPackTest, UnpackReadsBackWhatPackWrote)
{
    // The x yields no value, so next follows j directly. The fixed numbers take 26 bytes, 'zero' 5
    // with its end byte, 'sized' 9 with its length and x 1: 41 in all, so next is 42. Position -1
    // counts from the end and reads the last byte.
    ASSERT_TRUE(
        Run("data = string.pack('>bBhHiIfdzsx', -5, 200, -300, 60000, -70000, 4000000000, 0.25, 1e300, "
            "'zero', 'sized')\n"
            "a, b, c, d, e, f, g, h, i, j, next = string.unpack('>bBhHiIfdzsx', data)\n"
            "all = table.concat({a, b, c, d, e, f, g, tostring(h), i, j, next}, ',')\n"
            "tail, afterTail = string.unpack('B', string.pack('BB', 1, 9), 2)\n"
            "last = string.unpack('B', string.pack('BB', 1, 9), -1)"));
    EXPECT_EQ(GlobalText("all"), "-5,200,-300,60000,-70000,4000000000,0.25,1e+300,zero,sized,42");
    EXPECT_EQ(GlobalText("tail"), "9");
    EXPECT_EQ(GlobalText("afterTail"), "3");
    EXPECT_EQ(GlobalText("last"), "9");
}

TEST_F(LuaStringPackTest, BadFormatsValuesAndDataRaiseErrors)
{
    struct Case
    {
        const char* call;
        const char* message;
    };
    // The length bytes '\5\0\0\0' ask for more than the three characters present, and four 255
    // bytes give the largest 32-bit length, which must not wrap the bounds check. Position 1 in an
    // empty string is a legal start, so that case fails for lack of data, while position 3 in 'a'
    // is out of range.
    const Case cases[] = {
        {"string.pack('B', 256)", "integer overflow"},
        {"string.pack('b', -129)", "integer overflow"},
        {"string.pack('I', -1)", "integer overflow"},
        {"string.pack('i', 1.5)", "number has no integer representation"},
        {"string.pack('q', 1)", "invalid format option 'q'"},
        {"string.pack('z', 'a\\0b')", "string contains zeros"},
        {"string.pack('B')", "number expected, got no value"},
        {"string.unpack('I', 'abc')", "data string too short"},
        {"string.unpack('s', '\\5\\0\\0\\0abc')", "data string too short"},
        {"string.unpack('s', '\\255\\255\\255\\255')", "data string too short"},
        {"string.unpack('z', 'abc')", "unfinished string for format 'z'"},
        {"string.unpack('B', 'a', 3)", "initial position out of string"},
        {"string.unpack('B', '', 1)", "data string too short"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.call);
        const std::string script =
            std::string("ok, message = pcall(function() return ") + testCase.call + " end)";
        ASSERT_TRUE(Run(script.c_str()));
        EXPECT_FALSE(state->GetGlobal("ok").GetBoolean());
        // Searches for a part of the message, so any text Lua puts around it does not matter.
        EXPECT_NE(GlobalText("message").find(testCase.message), std::string::npos) << GlobalText("message");
    }
}

} // namespace
} // namespace VARO::LuaTest
