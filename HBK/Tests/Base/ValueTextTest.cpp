/*
 * Checks how numbers, booleans, strings, float groups, colours and vectors are turned into text
 * and read back. Writing appends to the target string. Reading starts at a position the caller
 * passes and moves it to where reading stopped, on some failures too, so the tests check the
 * position along with the value. The parsing tests are mostly tables of text, expected outcome and
 * end position.
 */
#include "Base/ValueText.h"

#include "Base/Color.h"
#include "Base/Geometry/VectorText.h"
#include "Base/ParseFloatASCII.h"
#include "Base/String.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace VARO {
namespace {

// The argument's type picks the Append overload, so callers cast literals, as in u8(200), to reach
// the one they mean.
template <class T> String Appended(T value)
{
    String text;
    text.Append(value);
    return text;
}

struct FloatCase
{
    float value;
    const char* expected;
};

TEST(ValueTextTest, AppendFloat)
{
    // Floats are written with the digits of their exact binary value, up to 30 significant ones,
    // and not in the shortest form. Very small ones such as 1e-6 become 0, while 1e-5 still gets
    // an exponent, and negative zero loses its sign.
    const FloatCase cases[] = {
        {0.1f, "0.100000001490116119384765625"},
        {0.5f, "0.5"},
        {1234567.0f, "1234567"},
        {2.5e-5f, "2.49999993684468790888786315918E-05"},
        {1e-5f, "9.99999974737875163555145263672E-06"},
        {1e-6f, "0"},
        {-0.0f, "0"},
        {-1.5f, "-1.5"},
        {1e30f, "1.00000001504746621987668885504E+30"},
        {std::numeric_limits<float>::infinity(), "INF"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(String(c.expected), Appended(c.value)) << c.expected;
}

struct DoubleCase
{
    double value;
    const char* expected;
};

TEST(ValueTextTest, AppendDouble)
{
    // Doubles keep up to 60 significant digits and reach lower before turning into 0: 5e-9 does,
    // 1e-8 does not.
    const DoubleCase cases[] = {
        {0.1, "0.1000000000000000055511151231257827021181583404541015625"},
        {5e-9, "0"},
        {1e-8, "1.00000000000000002092256083012847267532663408928783610463142E-08"},
        {-2.0, "-2"},
    };
    for (const DoubleCase& c : cases)
        EXPECT_EQ(String(c.expected), Appended(c.value)) << c.expected;
}

TEST(ValueTextTest, AppendIntegersAndBooleans)
{
    EXPECT_EQ(String("4294967295"), Appended(u32(0xFFFFFFFF)));
    EXPECT_EQ(String("65535"), Appended(u16(0xFFFF)));
    EXPECT_EQ(String("18446744073709551615"), Appended(std::numeric_limits<u64>::max()));
    EXPECT_EQ(String("-2147483648"), Appended(std::numeric_limits<s32>::min()));
    EXPECT_EQ(String("5"), Appended(5));
    EXPECT_EQ(String("200"), Appended(u8(200)));
    EXPECT_EQ(String("1"), Appended(true));
    EXPECT_EQ(String("0"), Appended(false));
}

// A comma-decimal locale must not leak into the written or read text.
TEST(ValueTextTest, NumbersIgnoreTheProcessLocale)
{
    // Copied into a string, since the text setlocale returns may be overwritten by the next call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no comma-decimal locale installed";
    const String written = Appended(1.5f);
    float read = 0;
    u32 pos = 0;
    const bool parsed = String("2.25").ParseFloat(read, pos);
    // Restored before the checks, so that they and later tests run in the usual locale.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(String("1.5"), written);
    EXPECT_TRUE(parsed);
    EXPECT_EQ(2.25f, read);
}

TEST(ValueTextTest, WrittenFloatsAndDoublesReadBackExactly)
{
    // The values stay above the size at which writing gives 0, because smaller ones could not come
    // back.
    for (float value : {0.1f, -3.75f, 1e-5f, 2.5e-5f, 123456.789f, 3.4e38f, 3.0e-5f})
    {
        float read = 0;
        EXPECT_TRUE(FromString(read, Appended(value)));
        EXPECT_EQ(value, read);
    }
    for (double value : {0.1, -1e300, 1e-8, 2.5e-8, 123456789.123456789})
    {
        double read = 0;
        EXPECT_TRUE(FromString(read, Appended(value)));
        EXPECT_EQ(value, read);
    }
    float infinite = 0;
    EXPECT_TRUE(FromString(infinite, Appended(-std::numeric_limits<float>::infinity())));
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), infinite);
}

struct ParseCase
{
    const char* text;
    u32 startPos;
    bool succeeds;
    u64 value;
    u32 endPos;
};

TEST(ValueTextTest, ParseUInt32)
{
    // Text before the first digit or sign is skipped, as in "abc 42x", which ends at 6. A sign may
    // be followed by a blank. A number that is negative or too large fails, but its digits are
    // still consumed; without any digit the position moves past a sign at most.
    const ParseCase cases[] = {
        {"abc 42x", 0, true, 42, 6}, {"4294967296", 0, false, 0, 10},
        {"-3", 0, false, 0, 2},      {"4294967295", 0, true, 0xFFFFFFFF, 10},
        {"1,22", 1, true, 22, 4},    {"+ 7", 0, true, 7, 3},
        {"abc", 0, false, 0, 0},     {"-", 0, false, 0, 1},
        {"", 0, false, 0, 0},
    };
    for (const ParseCase& c : cases)
    {
        // A value no case expects, so the check below shows that a failed read leaves the target
        // alone.
        u32 value = 12345;
        u32 pos = c.startPos;
        EXPECT_EQ(c.succeeds, String(c.text).ParseUInt32(value, pos)) << c.text;
        EXPECT_EQ(c.succeeds ? c.value : 12345, value) << c.text;
        EXPECT_EQ(c.endPos, pos) << c.text;
    }
}

TEST(ValueTextTest, ParseUInt64AndUInt8Limits)
{
    u64 wide = 0;
    u32 pos = 0;
    EXPECT_TRUE(String("18446744073709551615").ParseUInt64(wide, pos));
    EXPECT_EQ(std::numeric_limits<u64>::max(), wide);
    pos = 0;
    EXPECT_FALSE(String("18446744073709551616").ParseUInt64(wide, pos));
    pos = 0;
    EXPECT_FALSE(String("99999999999999999999").ParseUInt64(wide, pos));

    u8 narrow = 0;
    EXPECT_TRUE(FromString(narrow, String("255")));
    EXPECT_EQ(255, narrow);
    EXPECT_FALSE(FromString(narrow, String("256")));

    s64 signedValue = 0;
    EXPECT_TRUE(FromString(signedValue, String("9223372036854775807")));
    EXPECT_EQ(std::numeric_limits<s64>::max(), signedValue);
    EXPECT_FALSE(FromString(signedValue, String("9223372036854775808")));
    // A minus sign is refused even though an s64 could hold the value.
    EXPECT_FALSE(FromString(signedValue, String("-1")));
}

struct BoolCase
{
    const char* text;
    bool succeeds;
    bool value;
    u32 endPos;
};

TEST(ValueTextTest, ParseBool)
{
    // Matching ignores case and takes the word or digit at the start without looking at what
    // follows: "yesterday" reads as yes and ends at 3, "10" reads as 1 and ends at 1.
    const BoolCase cases[] = {
        {"TRUE", true, true, 4},      {"n", false, false, 0},     {"10", true, true, 1},
        {"yesterday", true, true, 3}, {"No", true, false, 2},     {"False", true, false, 5},
        {"0", true, false, 1},        {"maybe", false, false, 0},
    };
    for (const BoolCase& c : cases)
    {
        // Starts as the opposite of the expected value, so a success that writes nothing is
        // caught.
        bool value = !c.value;
        u32 pos = 0;
        EXPECT_EQ(c.succeeds, String(c.text).ParseBool(value, pos)) << c.text;
        if (c.succeeds)
        {
            EXPECT_EQ(c.value, value) << c.text;
        }
        EXPECT_EQ(c.endPos, pos) << c.text;
    }

    bool empty = true;
    u32 pos = 0;
    // Empty text fails but still sets the value to false.
    EXPECT_FALSE(String().ParseBool(empty, pos));
    EXPECT_FALSE(empty);
}

struct FloatParseCase
{
    const char* text;
    bool succeeds;
    float value;
    u32 endPos;
};

TEST(ValueTextTest, ParseFloat)
{
    // An exponent without digits is left unread, so "1e" gives 1 and ends at 1. Too large a number
    // fails after its text is consumed, while one too small succeeds as 0, and 1e-40 survives as a
    // denormal. When only a sign could be read, the position stands behind it.
    const FloatParseCase cases[] = {
        {"1.5,2", true, 1.5f, 3},
        {"-2.5e3", true, -2500.0f, 6},
        {".5", true, 0.5f, 2},
        {"7.", true, 7.0f, 2},
        {"1e", true, 1.0f, 1},
        {"1E+2x", true, 100.0f, 4},
        {"abc", false, 0, 0},
        {"-x", false, 0, 1},
        {"1e400", false, 0, 5},
        {"1e-60", true, 0.0f, 5},
        {"", false, 0, 0},
        {"+1.25", true, 1.25f, 5},
        {"-INF", true, -INFINITY, 4},
        {"1e-40", true, 1e-40f, 5},
        // As a model file writes a float: every digit of its exact value.
        {"0.4000000059604644775390625", true, 0.4f, 27},
        {"inF,1", true, INFINITY, 3},
        {"+In", false, 0, 1},
    };
    for (const FloatParseCase& c : cases)
    {
        float value = 42.0f;
        u32 pos = 0;
        EXPECT_EQ(c.succeeds, String(c.text).ParseFloat(value, pos)) << c.text;
        EXPECT_EQ(c.succeeds ? c.value : 42.0f, value) << c.text;
        EXPECT_EQ(c.endPos, pos) << c.text;
        // The same from the bytes, in place.
        float fromBytes = 42.0f;
        u32 bytePos = 0;
        EXPECT_EQ(c.succeeds, ParseFloatASCII(c.text, static_cast<u32>(std::strlen(c.text)), fromBytes, bytePos)) << c.text;
        EXPECT_EQ(c.succeeds ? c.value : 42.0f, fromBytes) << c.text;
        EXPECT_EQ(c.endPos, bytePos) << c.text;
    }
}

TEST(ValueTextTest, BooleansAsText)
{
    bool value = false;
    EXPECT_TRUE(FromString(value, String("yes")));
    EXPECT_TRUE(value);
    String text;
    ToString(true, text);
    ToString(false, text);
    EXPECT_EQ(String("yesno"), text);
}

TEST(ValueTextTest, StringsAsText)
{
    String value;
    // A string takes the whole rest of the text from the position on, blanks included, and leaves
    // the position at the end.
    u32 pos = 2;
    EXPECT_TRUE(FromString(value, String("a=b c"), pos));
    EXPECT_EQ(String("b c"), value);
    EXPECT_EQ(5u, pos);

    String text("x");
    ToString(String("y"), text);
    ToString("z", text);
    ToString(7u, text);
    ToString(-7, text);
    EXPECT_EQ(String("xyz7-7"), text);
}

TEST(ValueTextTest, MatchToken)
{
    // A token matches in either case when the text ends after it or a blank or the separator
    // follows. On a mismatch the position stays put: "#2" is no "#" token.
    u32 pos = 0;
    EXPECT_TRUE(MatchToken(String("#"), String("#,2"), pos, u','));
    EXPECT_EQ(1u, pos);
    pos = 0;
    EXPECT_FALSE(MatchToken(String("#"), String("#2"), pos, u','));
    EXPECT_EQ(0u, pos);
    pos = 2;
    EXPECT_TRUE(MatchToken(String("ab"), String("x AB"), pos, u','));
    EXPECT_EQ(4u, pos);
    pos = 0;
    EXPECT_TRUE(MatchToken(String("auto"), String("Auto size"), pos, u','));
    EXPECT_EQ(4u, pos);
    pos = 1;
    EXPECT_FALSE(MatchToken(String("ab"), String("xa"), pos, u','));
}

TEST(ValueTextTest, FourFloats)
{
    float values[4] = {9, 9, 9, 9};
    u32 pos = 0;
    // A # keeps the value already there, so the 9s show through in the second and fourth places.
    EXPECT_TRUE(FromStringOrKeep(values, String("1,#,3,#"), pos));
    EXPECT_EQ(1.0f, values[0]);
    EXPECT_EQ(9.0f, values[1]);
    EXPECT_EQ(3.0f, values[2]);
    EXPECT_EQ(9.0f, values[3]);

    pos = 0;
    // Running out fails as a whole, yet the value read until then has been stored.
    EXPECT_FALSE(FromStringOrKeep(values, String("5,#"), pos));
    EXPECT_EQ(5.0f, values[0]);

    float read[4] = {};
    pos = 0;
    EXPECT_TRUE(FromString(read, String("0.25 -1 2.5e-05 1000"), pos));
    String written;
    ToString(read, written);
    EXPECT_EQ(String("0.25 -1 2.49999993684468790888786315918E-05 1000"), written);

    pos = 0;
    EXPECT_FALSE(FromString(read, String("1 2 x 4"), pos));
}

TEST(ValueTextTest, FourFloatsThatRunOutLeaveThePositionInsideTheText)
{
    struct Case
    {
        const char* text;
        bool keepForm;
    };
    for (const Case& c : {Case{"1", false}, Case{"1 2", false}, Case{"1 2 3", false}, Case{"1 2 3 ", false},
                          Case{"#", true}, Case{"1,#", true}, Case{"1,#,3", true}})
    {
        const String text(c.text);
        float values[4] = {};
        u32 pos = 0;
        const bool read = c.keepForm ? FromStringOrKeep(values, text, pos) : FromString(values, text, pos);
        EXPECT_FALSE(read) << c.text;
        // Landing on the end is fine; past it, a caller that reads on from the position would
        // leave the text.
        EXPECT_LE(pos, text.GetLength()) << c.text;
    }
}

TEST(ValueTextTest, ColoursAndVectorsThatRunOutLeaveThePositionInsideTheText)
{
    // Each text must fail in all three readers, so an added case has to be unreadable as a colour
    // and as a vector alike.
    for (const char* source : {"1", "1 2", "1 2 ", "D", "D#", "1,#,3"})
    {
        const String text(source);
        Color colour;
        Vector3 vector;
        u32 pos = 0;
        EXPECT_FALSE(FromString(colour, text, pos)) << source;
        EXPECT_LE(pos, text.GetLength()) << source;
        pos = 0;
        EXPECT_FALSE(FromStringOrKeep(colour, text, pos)) << source;
        EXPECT_LE(pos, text.GetLength()) << source;
        pos = 0;
        EXPECT_FALSE(FromString(vector, text, pos)) << source;
        EXPECT_LE(pos, text.GetLength()) << source;
    }
}

} // namespace
} // namespace VARO
