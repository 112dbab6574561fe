/*
 * Covers generating identifiers, writing them as text and reading them back at a position in a
 * string. A null Guid stands for "no identifier": it is written as empty text, and it is also what
 * a failed read leaves behind. Generated values are random, so their text is checked by shape
 * only.
 */
#include "Base/Guid.h"
#include "Base/String.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

// Accepts just 36 characters with hyphens at 8, 13, 18 and 23 and upper-case hexadecimal digits
// elsewhere; lower case fails, which is what the generation test relies on.
bool IsCanonicalText(const String& text)
{
    if (text.GetLength() != 36)
        return false;
    for (u32 i = 0; i < 36; ++i)
    {
        const UniChar c = text.GetAt(i);
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool upperHex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !upperHex)
            return false;
    }
    return true;
}

} // namespace

TEST(GuidTest, NullGuidHasEmptyText)
{
    Guid guid;
    EXPECT_TRUE(guid.IsNull());
    String text("old");
    // The member replaces the old text with nothing, while the stream operator below appends
    // nothing and keeps the "x".
    guid.ToString(text);
    EXPECT_TRUE(text.IsEmpty());
    String appended("x");
    appended << guid;
    EXPECT_EQ(String("x"), appended);
}

TEST(GuidTest, GeneratedGuidsAreUpperCaseAndDistinct)
{
    Guid first, second;
    first.Generate();
    second.Generate();
    EXPECT_FALSE(first.IsNull());
    EXPECT_NE(first, second);
    String text;
    first.ToString(text);
    EXPECT_TRUE(IsCanonicalText(text)) << ::testing::PrintToString(text);
}

TEST(GuidTest, TextRoundTripInEitherCase)
{
    const String upper("0F8FAD5B-D9CB-469F-A165-70867728950E");
    for (const String& source : {upper, String("0f8fad5b-d9cb-469f-a165-70867728950e")})
    {
        Guid guid;
        u32 pos = 0;
        ASSERT_TRUE(FromString(guid, source, pos));
        EXPECT_EQ(36u, pos);
        String written;
        ToString(guid, written);
        EXPECT_EQ(upper, written);
    }
}

TEST(GuidTest, ReadsExactly36CharactersAtThePosition)
{
    Guid guid;
    u32 pos = 3;
    ASSERT_TRUE(FromString(guid, String("id=0F8FAD5B-D9CB-469F-A165-70867728950E,tail"), pos));
    // Reading takes 36 characters from position 3 and ignores what follows, so the position ends
    // at 39.
    EXPECT_EQ(39u, pos);
}

TEST(GuidTest, ReadingFailuresLeaveTheGuidNull)
{
    struct Case
    {
        const char* name;
        const char* text;
        u32 pos;
    };
    // The all-zero text is well formed but still refused, since it would give a null Guid.
    // Starting at 1 leaves 35 characters, one too few.
    const Case cases[] = {
        {"nil identifier", "00000000-0000-0000-0000-000000000000", 0},
        {"too short", "0F8FAD5B-D9CB-469F-A165-70867728950", 0},
        {"too short after the position", "0F8FAD5B-D9CB-469F-A165-70867728950E", 1},
        {"position past the end", "0F8FAD5B-D9CB-469F-A165-70867728950E", 99},
        {"not hexadecimal", "0F8FAD5B-D9CB-469F-A165-70867728950G", 0},
    };
    for (const Case& c : cases)
    {
        Guid guid;
        // Starting from a generated value shows that a failed read resets the Guid instead of
        // leaving it untouched.
        guid.Generate();
        u32 pos = c.pos;
        EXPECT_FALSE(FromString(guid, String(c.text), pos)) << c.name;
        EXPECT_TRUE(guid.IsNull()) << c.name;
        EXPECT_EQ(c.pos, pos) << c.name;
    }
}
