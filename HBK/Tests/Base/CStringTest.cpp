/*
 * Holds the number parsers, number printing, case-blind comparison, white-space and memory helpers
 * to fixed expected results, and the float parser to the C library's strtof. The parsers answer
 * through the return value, the end pointer and errno together, so the tests look at more than the
 * value. Since errno belongs to the whole thread, several tests plant a value in it first to show
 * whether the call writes it.
 */
#include "Base/CString.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>

using namespace VARO;

namespace {

struct ParseCase
{
    const char* text;
    u32 base;
    u32 expected;
    // Characters consumed from the start of text, spaces and sign included; 0 when no number was
    // found, so "  -" gives 0 and not 3.
    u32 endOffset;
    int error;
};

TEST(CStringTest, StrToUInt32)
{
    // Base 0 takes the base from the prefix, so "017" is octal 15. In base 2, "1012" stops after
    // 101, giving 5 at offset 3. Numbers too large and negative ones saturate with ERANGE, while
    // the end still passes their digits.
    const ParseCase cases[] = {
        {" +42x", 10, 42, 4, 0},
        {"-5", 10, 0xFFFFFFFF, 2, ERANGE},
        {"0x1F", 0, 31, 4, 0},
        {"017", 0, 15, 3, 0},
        {"0", 0, 0, 1, 0},
        {"19", 0, 19, 2, 0},
        {"0x1f", 16, 31, 4, 0},
        {"Ff", 16, 255, 2, 0},
        {"zZ", 36, 1295, 2, 0},
        {"1012", 2, 5, 3, 0},
        {"abc", 10, 0, 0, 0},
        {"  -", 10, 0, 0, 0},
        {"0x", 0, 0, 0, 0},
        {"5", 37, 0, 0, 0},
        {"5", 1, 0, 0, 0},
        {"4294967295", 10, 0xFFFFFFFF, 10, 0},
        {"4294967296", 10, 0xFFFFFFFF, 10, ERANGE},
        {"99999999999999999999999", 10, 0xFFFFFFFF, 23, ERANGE},
    };
    for (const ParseCase& c : cases)
    {
        // The planted EDOM makes the zeros in the table prove that the parser clears errno itself,
        // even for a base it rejects.
        errno = EDOM;
        char* end = nullptr;
        EXPECT_EQ(StrToUInt32(c.text, &end, c.base), c.expected) << c.text << " base " << c.base;
        EXPECT_EQ(u32(end - c.text), c.endOffset) << c.text << " base " << c.base;
        EXPECT_EQ(errno, c.error) << c.text << " base " << c.base;
    }
}

TEST(CStringTest, LongAndUIntAreTheThirtyTwoBitParser)
{
    errno = 0;
    EXPECT_EQ(StrToULong("4294967296", nullptr, 10), 0xFFFFFFFFu);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(StrToUInt("0x10", nullptr, 0), 16u);
    EXPECT_EQ(errno, 0);
}

TEST(CStringTest, StrToUInt8ClampsAt255)
{
    char* end = nullptr;
    EXPECT_EQ(StrToUInt8("300", &end, 10), 255);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(StrToUInt8("255", &end, 10), 255);
    EXPECT_EQ(errno, 0);
    // Plain wrapping would give 255 here too; it is ERANGE that shows the negative number was
    // refused.
    EXPECT_EQ(StrToUInt8("-1", &end, 10), 255);
    EXPECT_EQ(errno, ERANGE);
}

TEST(CStringTest, StrToUInt64Overflow)
{
    const char* twoToThe64 = "18446744073709551616";
    char* end = nullptr;
    errno = 0;
    EXPECT_EQ(StrToUInt64(twoToThe64, &end, 10), ~u64(0));
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(end, twoToThe64 + 20);

    errno = 0;
    EXPECT_EQ(StrToUInt64("18446744073709551615", &end, 10), ~u64(0));
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(StrToUInt64("fffffffffffffffff", &end, 16), ~u64(0));
    EXPECT_EQ(errno, ERANGE);
}

// Unlike the 32-bit parser, which leaves 0 in errno for base 37, this one does not touch errno
// when it rejects a base.
TEST(CStringTest, StrToUInt64LeavesErrnoAloneForBadBase)
{
    char* end = nullptr;
    errno = EDOM;
    EXPECT_EQ(StrToUInt64(" 5", &end, 40), 0u);
    EXPECT_EQ(errno, EDOM);
}

TEST(CStringTest, UIntToStr)
{
    const struct
    {
        u64 value;
        u32 base;
        const char* expected;
    } cases[] = {{255, 16, "ff"}, {0, 10, "0"},  {5, 2, "101"}, {35, 36, "z"}, {~u64(0), 10, "18446744073709551615"},
                 {8, 8, "10"},    {7, 1, ""},    {7, 37, ""}};
    for (const auto& c : cases)
    {
        // The longest possible text is 64 binary digits and the terminator. For bases 1 and 37 the
        // call must still write an empty string, as the buffer starts uninitialised.
        char buffer[72];
        EXPECT_EQ(UIntToStr(c.value, buffer, c.base), buffer);
        EXPECT_STREQ(buffer, c.expected) << c.value << " base " << c.base;
    }
}

TEST(CStringTest, CompareWithoutCase)
{
    EXPECT_LT(StrICmp("ABC", "abd"), 0);
    EXPECT_EQ(StrICmp("abc", "ABC"), 0);
    EXPECT_LT(StrICmp("ab", "ABC"), 0);
    EXPECT_GT(StrICmp("abc", "AB"), 0);
    // Bytes above 0x7F compare unsigned and are not folded.
    EXPECT_GT(StrICmp("\xC9", "a"), 0);
    EXPECT_NE(StrICmp("\xC9", "\xE9"), 0);

    EXPECT_EQ(StrNICmp("abcX", "ABCY", 3), 0);
    EXPECT_LT(StrNICmp("abcX", "ABCY", 4), 0);
    EXPECT_EQ(StrNICmp("a", "b", 0), 0);
    EXPECT_EQ(StrNICmp("ab", "AB", 10), 0);

    EXPECT_TRUE(StrILess("apple", "BANANA"));
    EXPECT_FALSE(StrILess("APPLE", "apple"));
    EXPECT_TRUE(StrILess("app", "APPLE"));
}

TEST(CStringTest, WhiteSpace)
{
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
    {
        EXPECT_TRUE(IsSpace(c)) << int(c);
    }
    for (char c : {'a', '\0', '\x1F', '\xA0', '\x85'})
    {
        EXPECT_FALSE(IsSpace(c)) << int(c);
    }
    char text[] = " \t\r\nword ";
    char* p = text;
    EXPECT_EQ(SkipWhiteSpace(&p), text + 4);
    EXPECT_EQ(p, text + 4);
}

TEST(CStringTest, StrToFloat)
{
    char* end = nullptr;
    const char* text = "  -2.25e1x";
    EXPECT_FLOAT_EQ(StrToFloat(text, &end), -22.5f);
    EXPECT_EQ(end, text + 9);
    EXPECT_EQ(errno, 0);

    EXPECT_FLOAT_EQ(StrToFloat("1,5", &end), 1.0f);
    EXPECT_EQ(*end, ',');

    StrToFloat("1e50", &end);
    EXPECT_EQ(errno, ERANGE);
}

// StrToFloat must read every text exactly as strtof does in the C locale: the same bits,
// the same end and the same errno.
void ExpectReadsLikeStrtof(const std::string& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // strtof_l does not clear errno on success, so it is zeroed here; StrToFloat starts from EDOM
    // and has to clear it itself.
    errno = 0;
    char* expectedEnd = nullptr;
    const float expected = strtof_l(text.c_str(), &expectedEnd, cLocale);
    const int expectedError = errno;

    errno = EDOM;
    char* end = nullptr;
    const float value = StrToFloat(text.c_str(), &end);
    const int error = errno;

    // NaNs may differ in sign and payload, so being NaN is enough. Other values are compared as
    // bytes, which tells -0 from 0 where == would not.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(value)) << '"' << text << '"';
    else
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof(float)), 0)
            << '"' << text << "\" " << value << " != " << expected;
    EXPECT_EQ(end - text.c_str(), expectedEnd - text.c_str()) << '"' << text << '"';
    EXPECT_EQ(error, expectedError) << '"' << text << '"';
}

TEST(CStringTest, StrToFloatReadsLikeStrtof)
{
    // Several texts sit on rounding edges. 1.000000059604644775390625 is 1 + 2^-24, halfway
    // between two floats, and goes to the even one, 1. The next text, ending in 01, lies just
    // above and must become 1 + 2^-23, which a detour through double would miss. 7e-46 is under
    // half the smallest subnormal, so it reads as 0.
    const char* const texts[] = {
        "0", "-0", "+0", "0.0", ".5", "-.5", "5.", "1.e5", ".e5", ".", "-", "+-1", "--1", "", "   ", " \t\n\v\f\r7",
        "0.1", "0.2", "0.3", "0.96", "0.48", "180", "-22.5", "3.14159265358979323846264338327950288",
        "16777216", "16777217", "16777219", "1e", "1e+", "1e-", "1.5E3", "1.5e+3x", "2e-3,", "1,5", "1-2",
        "3.4028234e38", "3.4028236e38", "1e39", "-1e39", "1e-37", "1.17549435e-38", "1.1754942e-38", "1e-40",
        "1e-45", "7e-46", "1e-50", "0e999999999999", "00012.5000", "0x1p3", "0X1.8p1", "0x", "-0x10",
        "inf", "-Infinity", "nan", "NAN(123)", "infx", "1.0000000596046447753906250", "1.00000005960464477539062501",
        "123456789012345678901234567890", "0.000000000000000000000000000000000000000000001401298464324817"};
    for (const char* text : texts)
        ExpectReadsLikeStrtof(text);
}

// Random texts built from the pieces a number is made of.
TEST(CStringTest, StrToFloatReadsRandomTextsLikeStrtof)
{
    const char* const pieces[] = {"0", "1", "5", "9", "12", "0000", "987654321", ".", "e", "E", "-", "+",
                                  " ", "x", ",", "e-4", "e+38", "e-39", "e-46", "e400"};
    // The standard fixes this generator's sequence, so the seed gives the same texts on each run
    // and a failure can be repeated.
    std::mt19937 random(18);
    for (int round = 0; round < 20000; ++round)
    {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 7);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        ExpectReadsLikeStrtof(text);
    }
}

TEST(CStringTest, MemoryFunctionsReturnDestination)
{
    char buffer[8] = "abcdefg";
    // The ranges overlap: a plain forward byte copy would spread the a and give "aaaaefg" instead
    // of "aabcefg".
    EXPECT_EQ(MemMove(buffer + 1, buffer, 3), buffer + 1);
    EXPECT_STREQ(buffer, "aabcefg");
    EXPECT_EQ(MemCopy(buffer, "xy", 2), buffer);
    EXPECT_EQ(MemSet(buffer + 6, 'z', 1), buffer + 6);
    EXPECT_STREQ(buffer, "xybcefz");
    EXPECT_EQ(MemChr(buffer, 'c', 7), buffer + 3);
    EXPECT_EQ(MemChr(buffer, 'q', 7), nullptr);
    EXPECT_EQ(StrLen(buffer), 7u);
    EXPECT_LT(StrNCmp("abc", "abd", 3), 0);
    EXPECT_EQ(StrNCmp("abc", "abd", 2), 0);
    EXPECT_GT(StrCmp("b", "a"), 0);
}

} // namespace
