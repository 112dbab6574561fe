/*
 * Checks the text form and the ordering of Version, a number of four parts. Writing drops zero
 * parts from the end, and reading accepts one to four dotted parts. Parts the text does not
 * mention stay as the caller set them, which is why one test reads into a zeroed version and
 * another into nines.
 */
#include "Base/Version.h"
#include "Base/String.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace VARO {

// Found by gtest through argument-dependent lookup, so it has to stay in the namespace of Version.
void PrintTo(const Version& v, std::ostream* stream)
{
    *stream << v.major << '.' << v.minor << '.' << v.revision << '.' << v.build;
}

} // namespace VARO

using namespace VARO;

TEST(VersionTest, TextLeavesOutTrailingZeroParts)
{
    struct Case
    {
        Version version;
        const char* text;
    };
    // Zeros in front of a later non-zero part stay, and a version of all zeros is still written as
    // 0.
    const Case cases[] = {
        {{1, 0, 0, 0}, "1"}, {{1, 2, 0, 0}, "1.2"},   {{1, 0, 0, 5}, "1.0.0.5"},
        {{0, 0, 0, 0}, "0"}, {{0, 0, 3, 0}, "0.0.3"}, {{4294967295u, 1, 2, 3}, "4294967295.1.2.3"},
    };
    for (const Case& c : cases)
    {
        String text("v");
        ToString(c.version, text);
        String expected("v");
        expected += c.text;
        EXPECT_EQ(expected, text);

        Version read{};
        u32 pos = 0;
        ASSERT_TRUE(FromString(read, String(c.text), pos)) << c.text;
        EXPECT_EQ(c.version, read);
    }
}

TEST(VersionTest, ReadingStopsAfterTheLastDottedPart)
{
    struct Case
    {
        const char* text;
        bool result;
        Version expected;
        u32 pos;
    };
    // The dot is consumed before the next number is required, so "3." fails at 2 with the 3
    // already stored. A fifth part is not read: "3.1.4.1.5" succeeds and ends at 7.
    const Case cases[] = {
        {"3", true, {3, 9, 9, 9}, 1},
        {"3.1", true, {3, 1, 9, 9}, 3},
        {"3.1.4.1.5", true, {3, 1, 4, 1}, 7},
        {"3.1,7", true, {3, 1, 9, 9}, 3},
        {"3.", false, {3, 9, 9, 9}, 2},
        {"", false, {9, 9, 9, 9}, 0},
        {"4294967296", false, {9, 9, 9, 9}, 10},
        {"1.4294967296", false, {1, 9, 9, 9}, 12},
    };
    for (const Case& c : cases)
    {
        // Parts after where reading stops keep what the caller put there.
        Version version{9, 9, 9, 9};
        u32 pos = 0;
        EXPECT_EQ(c.result, FromString(version, String(c.text), pos)) << c.text;
        EXPECT_EQ(c.expected, version) << c.text;
        EXPECT_EQ(c.pos, pos) << c.text;
    }
}

TEST(VersionTest, ComparisonsArePartByPart)
{
    const Version v1_2{1, 2, 0, 0}, v1_10{1, 10, 0, 0}, v2{2, 0, 0, 0}, v1_9_9_9{1, 9, 9, 9};
    EXPECT_TRUE(v1_2 < v1_10);
    EXPECT_TRUE(v2 > v1_9_9_9);
    EXPECT_TRUE(v1_2 <= v1_2);
    EXPECT_TRUE(v1_2 >= v1_2);
    EXPECT_FALSE(v1_10 <= v1_2);
    EXPECT_TRUE(v1_2 != v1_10);
    EXPECT_FALSE((v1_2 != Version{1, 2, 0, 0}));
    EXPECT_TRUE((Version{0, 0, 0, 0xFFFFFFFFu} < Version{0, 0, 1, 0}));
}
