#include "Base/String.h"
#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Less.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace VARO {
namespace {

constexpr u32 npos = String::npos;

BasicArray<String> Strings(std::initializer_list<const char*> texts)
{
    BasicArray<String> result;
    for (const char* text : texts)
        result.Append(String(text));
    return result;
}

TEST(StringTest, EmptyStringsFromEveryConstructor)
{
    const UniChar* nullUnits = nullptr;
    const char* nullAscii = nullptr;
    for (const String& empty :
         {String(), String(nullUnits), String(nullUnits, 3), String(u"abc", 0), String(nullAscii),
          String(nullAscii, 3), String("abc", 0), String(AString()), String(0, u'x')})
    {
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_EQ(0u, empty.GetLength());
        ASSERT_NE(nullptr, empty.GetUTF16());
        EXPECT_EQ(u'\0', empty.GetUTF16()[0]);
    }
}

TEST(StringTest, ZeroTerminatedUnitsAreTakenAsTheyStand)
{
    // Leading marks that look like byte-order marks are ordinary units.
    const UniChar withMark[] = {0xFEFF, u'a', u'b', 0};
    const UniChar swappedMark[] = {0xFFFE, 0x6100, u'b', 0};
    const UniChar stopsAtZero[] = {u'a', 0, u'b', 0};
    struct Case
    {
        const UniChar* units;
        std::vector<UniChar> expected;
    };
    for (const Case& c : {Case{withMark, {0xFEFF, u'a', u'b'}}, Case{swappedMark, {0xFFFE, 0x6100, u'b'}},
                          Case{stopsAtZero, {u'a'}}})
    {
        const String text(c.units);
        ASSERT_EQ(c.expected.size(), text.GetLength());
        for (u32 i = 0; i < text.GetLength(); ++i)
            EXPECT_EQ(c.expected[i], text.GetAt(i)) << i;
    }
}

TEST(StringTest, AsciiConversionsStopAtNulAndReplaceHighBytes)
{
    EXPECT_EQ(String(u"ab"), String("ab\0cd", 5));
    EXPECT_EQ(String(u"a\uFFFDb"), String("a\xE9"
                                          "b"));
    EXPECT_EQ(String(u"xxx"), String(3, u'x'));
    EXPECT_EQ(String(u"bytes"), String(AString("bytes")));

    String assigned;
    assigned = "abc";
    EXPECT_EQ(String(u"abc"), assigned);
    assigned = static_cast<const char*>(nullptr);
    EXPECT_TRUE(assigned.IsEmpty());
}

TEST(StringTest, CopiesDoNotSeeEachOthersEdits)
{
    String original("abc");
    String copy(original);
    const UniChar* units = original.GetUTF16();
    copy.Append(u'd');
    EXPECT_EQ(String(u"abc"), original);
    EXPECT_EQ(String(u"abcd"), copy);
    EXPECT_EQ(String(u"abc"), String(units));
    EXPECT_EQ(u'\0', copy.GetUTF16()[4]);
}

TEST(StringTest, AppendOverloadsPickCharactersAndNumbers)
{
    String text;
    text.Append(u'x').Append('y').Append(5).Append(-7).Append(true).Append(2, u'z');
    EXPECT_EQ(String(u"xy5-71zz"), text);
}

TEST(StringTest, ToAStringAndToUTF8)
{
    EXPECT_TRUE(String().ToAString().IsNull());
    EXPECT_TRUE(String(u"caf\u00E9").ToAString().IsNull());
    EXPECT_STREQ("plain", String("plain").ToAString().GetData());
    EXPECT_TRUE(String().ToUTF8().IsNull());
    EXPECT_STREQ("caf\xC3\xA9", String(u"caf\u00E9").ToUTF8().GetData());
    EXPECT_TRUE(String("abc").IsASCII());
    EXPECT_FALSE(String(u"\u00E9").IsASCII());
}

struct SubStringCase
{
    const char16_t* text;
    u32 pos;
    u32 len;
    const char16_t* expected;
};

TEST(StringTest, SubString)
{
    const SubStringCase cases[] = {
        {u"abcd", 4, 5, u""},   {u"abcd", 0, 0, u""},    {u"abcd", 2, npos, u"cd"},
        {u"abcd", 1, 2, u"bc"}, {u"abcd", 9, npos, u""}, {u"abcd", 0, npos, u"abcd"},
    };
    for (const SubStringCase& c : cases)
        EXPECT_EQ(String(c.expected), String(c.text).SubString(c.pos, c.len)) << c.pos << "," << c.len;
}

struct SearchCase
{
    const char* name;
    u32 result;
    u32 expected;
};

TEST(StringTest, Search)
{
    const String abcabc("abcabc");
    const String empty;
    const SearchCase cases[] = {
        {"Find", abcabc.Find(String("bc"), 0), 1},
        {"Find after the first", abcabc.Find(String("bc"), 2), 4},
        {"Find at the end", abcabc.Find(String("a"), 6), npos},
        {"Find missing", abcabc.Find(String("x"), 0), npos},
        {"Find unit", abcabc.Find(u'c', 3), 5},
        {"FindNoCase", abcabc.FindNoCase(String("CA"), 0), 2},
        {"ReverseFind", abcabc.ReverseFind(u"bc", npos, 2), 4},
        {"ReverseFind starting at or before pos", abcabc.ReverseFind(u"bc", 3, 2), 1},
        {"ReverseFind longer than the text", String("a").ReverseFind(u"ab", npos, 2), npos},
        {"ReverseFind unit", abcabc.ReverseFind(u'a', 2), 0},
        {"FindFirstOf", abcabc.FindFirstOf(String("xc"), 0), 2},
        {"FindFirstOf empty set", abcabc.FindFirstOf(String(), 0), npos},
        {"FindLastOf", abcabc.FindLastOf(String("ab"), npos), 4},
        {"FindLastOf before pos", abcabc.FindLastOf(String("c"), 4), 2},
        {"FindLastOf on empty", empty.FindLastOf(String("a"), 0), npos},
        {"FindLastOf unit", abcabc.FindLastOf(u'a', npos), 3},
        {"FindFirstNotOf", abcabc.FindFirstNotOf(String("ab"), 0), 2},
        {"FindFirstNotOf empty set", abcabc.FindFirstNotOf(String(), 3), 3},
        {"FindFirstNotOf at the end", abcabc.FindFirstNotOf(String(), 6), npos},
        {"FindFirstNotOf none", abcabc.FindFirstNotOf(u"abc", 0), npos},
        {"FindLastNotOf", abcabc.FindLastNotOf(String("bc"), npos), 3},
        {"FindLastNotOf empty set", abcabc.FindLastNotOf(String(), npos), 5},
        {"FindLastNotOf on empty", empty.FindLastNotOf(String(), npos), npos},
        {"FindLastNotOf on empty at 0", empty.FindLastNotOf(u"a", 0, 1), npos},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(c.expected, c.result) << c.name;
}

TEST(StringTest, CharacterTests)
{
    const String text("ab x");
    EXPECT_TRUE(text.IsCharAt(npos, u'x'));
    EXPECT_TRUE(text.IsCharAt(0, u'a'));
    EXPECT_FALSE(text.IsCharAt(4, u'x'));
    EXPECT_FALSE(String().IsCharAt(npos, u'x'));
    EXPECT_FALSE(String().IsCharAt(0, u'\0'));
    EXPECT_TRUE(text.IsWhitespaceAt(2));
    EXPECT_FALSE(text.IsWhitespaceAt(3));

    for (UniChar space : {u' ', u'\t', u'\u00A0', u'\u3000'})
        EXPECT_TRUE(String::IsWhitespace(space)) << int(space);
    for (UniChar other : {u'\n', u'\r', u'a', u'\0'})
        EXPECT_FALSE(String::IsWhitespace(other)) << int(other);
    EXPECT_TRUE(String::IsDigit(u'7'));
    EXPECT_TRUE(String::IsDigit(u'\u0663'));
    EXPECT_FALSE(String::IsDigit(u'x'));
}

TEST(StringTest, OrdinalAndNoCaseOrder)
{
    EXPECT_TRUE(String("B") < String("a"));
    EXPECT_TRUE(String("a").LessNoCase(String("B")));
    EXPECT_FALSE(String("B").LessNoCase(String("a")));
    EXPECT_TRUE(String("ABC").EqualsNoCase(String("abc")));
    EXPECT_NE(String("ABC"), String("abc"));
    EXPECT_TRUE(String("ab") < String("abc"));
    // Code units, not code points: a surrogate pair orders before U+FFFF.
    EXPECT_TRUE(String(u"\U00010000") < String(u"\uFFFF"));
    EXPECT_EQ(-1, String("ab").CompareNoCase(String("ABC")));
    EXPECT_EQ(1, String("b").CompareNoCase(String("A")));
    EXPECT_TRUE(String(u"STRASSE").EqualsNoCase(String(u"strasse")));
    EXPECT_TRUE(StringCaseInsensitiveLess<String>()(String("apple"), String("Banana")));
}

TEST(StringTest, RangeComparisonsClampTheRange)
{
    const String text("xxHello");
    EXPECT_TRUE(text.EqualsNoCase(2, npos, String("hello")));
    EXPECT_TRUE(text.EqualsNoCase(2, 3, String("HEL")));
    EXPECT_TRUE(text.EqualsNoCase(20, 3, String()));
    EXPECT_EQ(-1, text.CompareNoCase(5, 10, String("lo!")));
    EXPECT_TRUE(text.EqualsNoCase(2, 2, String("--HEx"), 2, 2));
}

TEST(StringTest, PrefixesAndSuffixes)
{
    const String text("prefix.txt");
    EXPECT_TRUE(text.StartsWith(String("pre")));
    EXPECT_FALSE(text.StartsWith(String("Pre")));
    EXPECT_TRUE(text.StartsWith(nullptr, 4));
    EXPECT_TRUE(text.StartsWith(u'p'));
    EXPECT_TRUE(text.EndsWith(u".txt", 4));
    EXPECT_TRUE(text.EndsWith(u't'));
    EXPECT_FALSE(String().EndsWith(u't'));
}

struct EditCase
{
    const char* name;
    String result;
    const char16_t* expected;
};

TEST(StringTest, Editing)
{
    const EditCase cases[] = {
        {"Erase the rest", String("abcdef").Erase(3, npos), u"abc"},
        {"Erase past the end", String("abc").Erase(10, 1), u"abc"},
        {"Erase the middle", String("abcdef").Erase(1, 2), u"adef"},
        {"Replace at npos appends", String("abc").Replace(npos, 0, String("x")), u"abcx"},
        {"Replace cut to the end", String("abc").Replace(1, 100, String("x")), u"ax"},
        {"Replace in the middle", String("abc").Replace(1, 1, String("xyz")), u"axyzc"},
        {"Insert", String("ac").Insert(1, String("b")), u"abc"},
        {"Insert at npos", String("ab").Insert(npos, 2, u'c'), u"abcc"},
        {"ReplaceAll", String("aaaa").ReplaceAll(String("aa"), String("b")), u"bb"},
        {"ReplaceAll empty pattern", String("ab").ReplaceAll(String(), String("x")), u"ab"},
        {"ReplaceAll ranges", String("a-b").ReplaceAll(String("x-y"), 1, 1, String("+=+"), 1, 1), u"a=b"},
        {"Trim", String(u" \t\r\nab c\n ").Trim(), u"ab c"},
        {"Trim all", String(u" \n ").Trim(), u""},
        {"TrimRight", String("a.b..").TrimRight(String(".")), u"a.b"},
        {"TrimRight all", String("...").TrimRight(String(".")), u""},
        {"ToLower", String(u"MiXeD \u00C9").ToLower(), u"mixed \u00E9"},
        {"Join", String("old").Join(String(", "), Strings({"a", "b", "c"})), u"a, b, c"},
        {"Join nothing", String("old").Join(u',', BasicArray<String>()), u""},
    };
    for (const EditCase& c : cases)
        EXPECT_EQ(String(c.expected), c.result) << c.name;
}

struct SplitCase
{
    const char16_t* text;
    const char16_t* separator;
    std::vector<const char*> expected;
};

TEST(StringTest, Split)
{
    const SplitCase cases[] = {
        {u",", u",", {""}},      {u",a,", u",", {"", "a", ""}},
        {u"", u",", {}},         {u"a,,b", u",", {"a", "", "b"}},
        {u"abc", u",", {"abc"}}, {u"a::b::", u"::", {"a", "b", ""}},
    };
    for (const SplitCase& c : cases)
    {
        BasicArray<String> pieces = Strings({"stale"});
        String(c.text).Split(String(c.separator), pieces);
        ASSERT_EQ(c.expected.size(), pieces.GetSize()) << String(c.text).ToUTF8().GetData();
        for (u32 i = 0; i < pieces.GetSize(); ++i)
            EXPECT_EQ(String(c.expected[i]), pieces[i]);
    }
}

TEST(StringTest, SplitOnOneUnit)
{
    BasicArray<String> pieces;
    String("a b").Split(u' ', pieces);
    EXPECT_EQ(Strings({"a", "b"}), pieces);
}

struct SplitLinesCase
{
    const char16_t* text;
    std::vector<const char*> expected;
};

TEST(StringTest, SplitLines)
{
    const SplitLinesCase cases[] = {
        {u"a\n\n\rb", {"a", "", "b"}},
        {u"a\r\nb", {"a", "b"}},
        {u"a\n\rb", {"a", "b"}},
        {u"a\rb", {"a", "b"}},
        {u"a\r\n\r\nb", {"a", "", "b"}},
        {u"a\n", {"a", ""}},
        {u"\n", {""}},
        {u"\r\n", {""}},
        {u"", {}},
    };
    for (const SplitLinesCase& c : cases)
    {
        BasicArray<String> lines;
        String(c.text).SplitLines(lines);
        ASSERT_EQ(c.expected.size(), lines.GetSize());
        for (u32 i = 0; i < lines.GetSize(); ++i)
            EXPECT_EQ(String(c.expected[i]), lines[i]);
    }
}

TEST(StringTest, EscapeXML)
{
    EXPECT_EQ(String("a&lt;b &amp; &apos;c&apos;"), String("a<b & 'c'").EscapeXML());
    EXPECT_EQ(String("&quot;&gt;&amp;amp;"), String("\">&amp;").EscapeXML());
    EXPECT_EQ(String(u"\u00E9\n"), String(u"\u00E9\n").EscapeXML());
}

TEST(StringTest, GetNextToken)
{
    const String text(u"  one\ttwo\nmore \u00A0 last");
    u32 pos = 0;
    EXPECT_EQ(String("one"), text.GetNextToken(&pos));
    EXPECT_EQ(5u, pos);
    EXPECT_EQ(String("two\nmore"), text.GetNextToken(&pos));
    EXPECT_EQ(String("last"), text.GetNextToken(&pos));
    EXPECT_EQ(text.GetLength(), pos);
    EXPECT_EQ(String(), text.GetNextToken(&pos));
    EXPECT_EQ(text.GetLength(), pos);
    EXPECT_EQ(String("one"), text.GetNextToken(nullptr));
    u32 spaces = 0;
    EXPECT_EQ(String(), String("   ").GetNextToken(&spaces));
}

} // namespace
} // namespace VARO
