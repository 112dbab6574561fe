/*
 * Checks the shared, copy-on-write byte string: when a buffer is shared, when a change has to
 * split it, and how ranges and lengths are limited. Most tests compare the text through ToStd and
 * then look at GetData, GetCapacity or GetExtraOwners to see which buffer holds it. Tables of
 * cases cover the range edges, and separate tests cover sources that overlap their target, length
 * overflow and owner counts under threads.
 */
#include "Base/AString.h"
#include "Base/Exception.h"
#include "Base/Less.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace VARO;

namespace {

TEST(AStringTest, NullStringIsEmptyAndReadsAsEmptyText)
{
    AString s;
    EXPECT_TRUE(s.IsNull());
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetLength(), 0u);
    // Reading a null string gives a valid empty text, while the writable buffer is null, so
    // callers must reserve before writing through GetBuffer.
    EXPECT_STREQ(s.GetData(), "");
    EXPECT_EQ(s.GetBuffer(), nullptr);

    // Adding nothing must not allocate a block; empty and null sources give the null state too.
    s.Append("", 0);
    EXPECT_TRUE(s.IsNull());
    EXPECT_TRUE(AString("").IsNull());
    EXPECT_TRUE(AString(nullptr).IsNull());
}

TEST(AStringTest, BlockRuleGivesCapacity)
{
    // In these cases the capacity is either the count asked for or 32 more: 5 gives 37 and 63
    // gives 95, while 32 and 100 stay as they are.
    const struct
    {
        u32 wanted;
        u32 capacity;
    } cases[] = {{1, 33}, {5, 37}, {31, 31}, {32, 32}, {63, 95}, {64, 96}, {100, 100}};
    for (const auto& c : cases)
    {
        AString s;
        EXPECT_TRUE(s.Reserve(c.wanted, false));
        EXPECT_EQ(s.GetCapacity(), c.capacity) << "wanted " << c.wanted;
        // Reserving adds room, not text: the length stays 0 and the new buffer is already
        // terminated.
        EXPECT_EQ(s.GetLength(), 0u);
        EXPECT_STREQ(s.GetData(), "");
    }
}

TEST(AStringTest, AppendGrowsToDoubleCapacityThroughBlockRule)
{
    AString s;
    s.Append("abcde", 5);
    EXPECT_EQ(s.GetCapacity(), 37u);

    const std::string forty(40, 'x');
    s.Append(forty.data(), 40);
    // The 45 bytes needed exceed 37, so the capacity doubles to 74, and the block rule adds 32 to
    // make 106.
    EXPECT_EQ(s.GetCapacity(), 106u);
    EXPECT_EQ(ToStd(s), "abcde" + forty);
    EXPECT_EQ(s.GetData()[45], '\0');
}

TEST(AStringTest, ReserveZeroMakesNull)
{
    AString s("abc");
    // Zero drops the text even though the discard argument is false, and the result is false
    // because no buffer remains.
    EXPECT_FALSE(s.Reserve(0, false));
    EXPECT_TRUE(s.IsNull());
}

TEST(AStringTest, ReserveWithDiscardDropsText)
{
    AString s("abc");
    EXPECT_TRUE(s.Reserve(200, true));
    EXPECT_EQ(s.GetLength(), 0u);
    // Only a lower bound, since the block rule may round up.
    EXPECT_GE(s.GetCapacity(), 200u);
}

TEST(AStringTest, CopySharesBuffer)
{
    AString a("hello");
    AString b(a);
    EXPECT_EQ(a.GetData(), b.GetData());
    // The count leaves out one owner: two strings on a buffer give 1, three give 2, and a sole
    // owner 0.
    EXPECT_EQ(a.GetExtraOwners(), 1u);

    AString c;
    c = b;
    EXPECT_EQ(a.GetExtraOwners(), 2u);
    // Clearing and assigning a null string must both give up a share.
    c.Clear();
    b = AString();
    EXPECT_EQ(a.GetExtraOwners(), 0u);
}

// Every change made through a copy must leave the original untouched.
TEST(AStringTest, ChangingACopyKeepsTheOriginal)
{
    // Some entries need a split although no growth is involved: Reserve(3, true) asks for less
    // than the text already takes, SetLength only shortens, and GetBuffer must split before it
    // returns, because the write comes afterwards.
    const std::vector<std::pair<const char*, std::function<void(AString&)>>> changes = {
        {"Append", [](AString& s) { s.Append("xyz"); }},
        {"AppendSubstring", [](AString& s) { s.AppendSubstring(AString("123"), 1, 1); }},
        {"Erase", [](AString& s) { s.Erase(0, 2); }},
        {"Replace", [](AString& s) { s.Replace(1, 1, "Q", 1); }},
        {"ReserveKeep", [](AString& s) { s.Reserve(1000, false); }},
        {"ReserveDiscard", [](AString& s) { s.Reserve(3, true); }},
        {"GetBuffer", [](AString& s) { s.GetBuffer()[0] = 'J'; }},
        {"SetLength", [](AString& s) { s.SetLength(1); }},
        {"AssignSubstring", [](AString& s) { s.AssignSubstring(AString("other"), 1, 2); }},
    };
    for (const auto& [name, change] : changes)
    {
        AString original("hello");
        AString copy(original);
        change(copy);
        EXPECT_EQ(ToStd(original), "hello") << name;
        // Zero on both sides shows that the split moved the copy to its own buffer and also gave
        // back its share of the old one.
        EXPECT_EQ(original.GetExtraOwners(), 0u) << name;
        EXPECT_EQ(copy.GetExtraOwners(), 0u) << name;
        EXPECT_NE(original.GetData(), copy.GetData()) << name;
    }
}

TEST(AStringTest, AppendToSelfSurvivesGrowth)
{
    AString s("abc");
    // The source bytes lie in the buffer being replaced, so they must stay readable until they
    // have been copied.
    s.Append(s);
    EXPECT_EQ(ToStd(s), "abcabc");

    AString big(std::string(37, 'x').c_str());
    // From position 30 only 7 of the 37 bytes remain, so the count of 100 is cut to 7 and the
    // result has 44.
    big.AppendSubstring(big, 30, 100);
    EXPECT_EQ(ToStd(big), std::string(44, 'x'));
}

TEST(AStringTest, AppendOfSharedBytesIntoSharedBuffer)
{
    AString a("abc");
    AString b(a);
    // Source and target are one shared buffer here, so b has to split without disturbing the bytes
    // it reads through a.
    b.Append(a);
    EXPECT_EQ(ToStd(a), "abc");
    EXPECT_EQ(ToStd(b), "abcabc");
}

TEST(AStringTest, BytesMayContainNul)
{
    const AString s("a\0b", 3);
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_EQ(s, AString("a\0b", 3));
    // These differ only after the NUL, so a comparison that stopped there would call them equal.
    EXPECT_FALSE(s == AString("a\0c", 3));
    EXPECT_FALSE(s == AString("a"));
}

TEST(AStringTest, AppendSubstringClampsRange)
{
    const AString src("abcdef");
    const struct
    {
        u32 pos;
        u32 count;
        // A start at or past the end adds nothing and does not throw, unlike Replace past the end.
        const char* expected;
    } cases[] = {{0, AString::npos, ">abcdef"}, {2, 3, ">cde"}, {4, 100, ">ef"}, {6, 1, ">"}, {9, 1, ">"},
                 {1, 0, ">"}};
    for (const auto& c : cases)
    {
        AString s(">");
        s.AppendSubstring(src, c.pos, c.count);
        EXPECT_EQ(ToStd(s), c.expected) << c.pos << "," << c.count;
    }
}

TEST(AStringTest, AssignSubstringSharesWholeText)
{
    const AString src("abcd");
    AString s;
    s.AssignSubstring(src, 0, AString::npos);
    // Taking the whole text costs no copy: the target joins the source's buffer.
    EXPECT_EQ(s.GetData(), src.GetData());
    EXPECT_EQ(src.GetExtraOwners(), 1u);
}

TEST(AStringTest, AssignSubstringCopiesPart)
{
    const AString src("abcd");
    AString s("old text");
    s.AssignSubstring(src, 1, 2);
    EXPECT_EQ(ToStd(s), "bc");
    // A part gets its own bytes; it must not point into the middle of the source's buffer.
    EXPECT_NE(s.GetData(), src.GetData() + 1);
    EXPECT_EQ(src.GetExtraOwners(), 0u);

    // Position 5 lies past the 4 bytes, so the old text goes and the string becomes null.
    s.AssignSubstring(src, 5, 1);
    EXPECT_TRUE(s.IsNull());
}

TEST(AStringTest, AssignSubstringOfItselfWorksInPlace)
{
    AString s("abcdef");
    // Source and target are the same object, so the text must not be released before its part has
    // been taken.
    s.AssignSubstring(s, 1, 3);
    EXPECT_EQ(ToStd(s), "bcd");

    s.AssignSubstring(s, 9, 1);
    EXPECT_TRUE(s.IsNull());
}

TEST(AStringTest, SubstringRangesAtTheEdges)
{
    const AString six("012345");
    const struct
    {
        u32 pos;
        u32 count;
        const char* expected;
    } cases[] = {{2, 3, "234"}, {6, 1, ""}, {7, 1, ""}, {0, 6, "012345"}, {0, AString::npos, "012345"}};
    for (const auto& c : cases)
    {
        AString old("old");
        // Starts out sharing with old, so each assignment, even one with an empty result, has to
        // give that share back.
        AString s(old);
        s.AssignSubstring(six, c.pos, c.count);
        EXPECT_EQ(ToStd(s), c.expected) << c.pos;
        EXPECT_EQ(old.GetExtraOwners(), 0u) << "the old buffer lost its second owner, pos " << c.pos;
    }

    AString whole;
    // The count of 100 is clamped to the whole text, so the Erase that follows must not reach the
    // source.
    whole.AssignSubstring(six, 0, 100);
    whole.Erase(2, AString::npos);
    EXPECT_EQ(ToStd(whole), "01");
    EXPECT_EQ(ToStd(six), "012345");

    AString doubled("abc");
    doubled.AppendSubstring(doubled, 0, AString::npos);
    EXPECT_EQ(ToStd(doubled), "abcabc");
    doubled.AppendSubstring(six, 7, 1);
    EXPECT_EQ(ToStd(doubled), "abcabc");
}

TEST(AStringTest, Erase)
{
    const struct
    {
        const char* text;
        u32 pos;
        u32 count;
        const char* expected;
    } cases[] = {{"abcd", 0, 2, "cd"},       {"abcdef", 3, AString::npos, "abc"}, {"abc", 10, 1, "abc"},
                 {"abc", 3, 1, "abc"},       {"abc", 1, 0, "abc"},                {"abcd", 1, 2, "ad"},
                 {"abc", 0, AString::npos, ""}};
    for (const auto& c : cases)
    {
        AString s(c.text);
        s.Erase(c.pos, c.count);
        EXPECT_EQ(ToStd(s), c.expected) << c.text << " " << c.pos << "," << c.count;
        // The terminator has to move along with the shortened text.
        EXPECT_EQ(s.GetData()[s.GetLength()], '\0');
    }
}

TEST(AStringTest, EraseOfSharedBufferCopiesForCurrentLength)
{
    AString s(std::string(100, 'x').c_str());
    s.Reserve(500, false);
    const AString copy(s);
    s.Erase(0, 1);
    // The private copy is sized for the 100 bytes of text, not for the 500 reserved in the shared
    // buffer.
    EXPECT_EQ(s.GetCapacity(), 100u);
    EXPECT_EQ(copy.GetLength(), 100u);
}

TEST(AStringTest, Replace)
{
    const struct
    {
        const char* text;
        u32 pos;
        u32 count;
        const char* with;
        const char* expected;
    } cases[] = {
        {"abcd", 1, 2, "xyz", "axyzd"}, {"abc", 1, 100, "x", "ax"}, {"abc", 3, 0, "de", "abcde"},
        {"abcd", 0, 3, "", "d"},        {"abcd", 0, 0, "", "abcd"}, {"", 0, 0, "new", "new"},
    };
    for (const auto& c : cases)
    {
        AString s(c.text);
        s.Replace(c.pos, c.count, c.with, u32(std::string(c.with).size()));
        EXPECT_EQ(ToStd(s), c.expected) << c.text << " " << c.pos << "," << c.count << " " << c.with;
    }
}

TEST(AStringTest, ReplaceGrowsPastCapacity)
{
    AString s("abcd");
    const std::string inserted(50, 'y');
    // The result needs 4 - 1 + 50 = 53 bytes, and the "d" behind the gap must survive the move to
    // a larger buffer.
    s.Replace(2, 1, inserted.data(), u32(inserted.size()));
    EXPECT_EQ(ToStd(s), "ab" + inserted + "d");
}

TEST(AStringTest, ReplaceWithOwnBytes)
{
    AString s("abcdef");
    // The inserted "def" comes from the string's own tail, which shifts by 2 as 3 bytes replace 1.
    // The source must therefore not be read after it has been overwritten.
    s.Replace(0, 1, s.GetData() + 3, 3);
    EXPECT_EQ(ToStd(s), "defbcdef");
}

TEST(AStringTest, ReplacePastEndThrowsAndLeavesText)
{
    AString s("abcd");
    // Position 5 is one beyond the last valid position, 4. The exception is thrown as a pointer,
    // so handlers must catch RangeException*.
    EXPECT_THROW(s.Replace(5, 1, "x", 1), RangeException*);
    EXPECT_EQ(ToStd(s), "abcd");
}

// The length test must fire before anything is allocated or read: the byte
// pointer here does not hold that many bytes.
TEST(AStringTest, LengthOverflowThrowsBeforeAllocating)
{
    AString s("abc");
    // Both calls would make the length exactly 0xFFFFFFFF: 3 bytes plus the rest here, and the 2
    // bytes kept by Replace plus its count below. That value itself is already refused.
    EXPECT_THROW(s.Append("x", 0xFFFFFFFF - 3), RangeException*);
    EXPECT_THROW(s.Replace(0, 1, "x", 0xFFFFFFFF - 2), RangeException*);
    EXPECT_THROW(s.Reserve(0xFFFFFFFF, false), RangeException*);
    EXPECT_EQ(ToStd(s), "abc");

    AString empty;
    EXPECT_THROW(empty.Append("x", 0xFFFFFFFF), RangeException*);
    EXPECT_TRUE(empty.IsNull());
}

TEST(AStringTest, SetLengthPastCapacityThrows)
{
    AString s;
    s.Reserve(5, true);
    std::memcpy(s.GetBuffer(), "hello", 5);
    s.SetLength(5);
    EXPECT_EQ(ToStd(s), "hello");
    // Reserving 5 gave a capacity of 37, so 38 is the first length that does not fit.
    EXPECT_THROW(s.SetLength(38), RangeException*);
}

TEST(AStringTest, Find)
{
    const struct
    {
        const char* text;
        const char* needle;
        u32 start;
        s32 expected;
    } cases[] = {{"abcd", "cd", 0, 2},  {"abcd", "", 0, -1},    {"abcabc", "bc", 2, 4}, {"abcd", "d", 4, -1},
                 {"abcd", "cde", 0, -1}, {"abcd", "ab", 1, -1}, {"", "a", 0, -1},       {"aab", "ab", 0, 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(AString(c.text).Find(c.needle, c.start), c.expected) << c.text << " " << c.needle;
    }
}

TEST(AStringTest, CaseInsensitiveOrdering)
{
    const StringCaseInsensitiveLess<AString> less;
    EXPECT_TRUE(less(AString("abc"), AString("ABD")));
    // False in both directions means the two count as the same key in an ordered container.
    EXPECT_FALSE(less(AString("ABC"), AString("abc")));
    EXPECT_FALSE(less(AString("abc"), AString("ABC")));
    EXPECT_TRUE(less(AString(), AString("a")));
    // The plain operator compares bytes, where 'B' (66) comes before 'a' (97); ignoring case would
    // turn this around.
    EXPECT_TRUE(AString("B") < AString("a"));
}

// Copies handed to other threads change the shared owner count concurrently.
TEST(AStringTest, OwnerCountSurvivesConcurrentCopies)
{
    const AString shared("shared text");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&shared]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    // Each pass takes two shares and returns both, so 4 threads with 20000 passes
                    // leave the count where it began.
                    AString copy(shared);
                    AString another;
                    another = copy;
                }
            });
    }
    for (std::thread& thread : threads)
    {
        // All threads must have ended before the count is read, or shares still held would show up
        // in it.
        thread.join();
    }
    // An update lost between threads would leave a wrong count here or free the text too early.
    EXPECT_EQ(shared.GetExtraOwners(), 0u);
    EXPECT_EQ(ToStd(shared), "shared text");
}

} // namespace
