/*
 * Exercises the UTF-16 XML tree in both directions: bytes are parsed into nodes with attributes,
 * children and trimmed text lines, and nodes are written back in one fixed layout. Many tests go
 * round the loop, writing a tree and parsing the result, to show that the writer produces only
 * what the parser accepts. Others cover failure: a failed parse empties the root, a failed write
 * leaves the output string or the old file as it was, and the reason goes to the trace log. The
 * file tests add saving and loading through a temporary folder.
 */
#include "Resources/XMLDOM.h"

#include "Base/TextEncoding.h"
#include "Base/TraceHook.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"
#include "Support/TraceLines.h"
#include "TemporaryFolder.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace VARO {
namespace {

// Passes the length explicitly, so the text does not end at a NUL inside it.
AString Bytes(const std::string& text)
{
    return AString(text.data(), static_cast<u32>(text.size()));
}

// Uses EXPECT because the ASSERT macros return without a value and cannot be used in a function
// that returns one. After a failed write the comparison in the caller fails as well.
std::string Written(const XMLDOM& document)
{
    AString out;
    EXPECT_TRUE(document.ToUTF8(out));
    return ToStd(out);
}

// The exact first line of the writer's output, including the blank before "?>" and the CRLF. It is
// a std::string so that literals can be appended with +.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n";

TEST(XMLDOMTest, TextBecomesTrimmedNonEmptyLines)
{
    XMLDOM document;
    ASSERT_TRUE(document.Parse(Bytes("<a>  hello  \n\n  world </a>")));
    // The source has three lines, and the middle one is empty after trimming, so two remain;
    // GetText joins them with a single LF.
    ASSERT_EQ(document.GetTextLines().GetSize(), 2u);
    EXPECT_EQ(ToStd(document.GetTextLines()[0]), "hello");
    EXPECT_EQ(ToStd(document.GetTextLines()[1]), "world");
    EXPECT_EQ(ToStd(document.GetText()), "hello\nworld");
}

TEST(XMLDOMTest, WriterLayoutUsesTabsAndCRLF)
{
    // The attributes are set as b and then a, and must be written in that order, not sorted.
    XMLDOM document(String("root"));
    document.SetAttribute(String("b"), String("2"));
    document.SetAttribute(String("a"), String("<&\"'>"));
    RefPointer<XMLDOMNode> empty = Make<XMLDOMNode>(String("empty"));
    RefPointer<XMLDOMNode> single = Make<XMLDOMNode>(String("single"));
    single->SetText(String("one line"));
    RefPointer<XMLDOMNode> multi = Make<XMLDOMNode>(String("multi"));
    multi->SetText(String("first\nsecond"));
    RefPointer<XMLDOMNode> whitespace = Make<XMLDOMNode>(String("blank"));
    // Each line of this text is blank after trimming, so the element keeps no lines and is written
    // as an empty tag.
    whitespace->SetText(String("   \n \t "));
    document.AddChild(empty.Get());
    document.AddChild(single.Get());
    document.AddChild(multi.Get());
    // Added after the text of multi was set and still written before it, because the writer puts
    // children first and text lines after them. The same holds for "tail" in the root.
    multi->AddChild(whitespace.Get());
    document.SetText(String("tail"));

    // A single text line without children stays on the line of its tags. With children or several
    // lines, each goes on a line of its own, one tab deeper than the element.
    EXPECT_EQ(Written(document), Declaration + "<root b=\"2\" a=\"&lt;&amp;&quot;&apos;&gt;\">\r\n"
                                               "\t<empty/>\r\n"
                                               "\t<single>one line</single>\r\n"
                                               "\t<multi>\r\n"
                                               "\t\t<blank/>\r\n"
                                               "\t\tfirst\r\n"
                                               "\t\tsecond\r\n"
                                               "\t</multi>\r\n"
                                               "\ttail\r\n"
                                               "</root>\r\n");
    // AddChild sets the parent; children made by the parser have none, as
    // MixedTextFollowsTheChildren shows.
    EXPECT_EQ(multi->GetParent(), static_cast<XMLDOMNode*>(&document));
}

// Parsed text keeps what SetText makes of the same characters, whatever
// white space ends its lines.
TEST(XMLDOMTest, ParsedTextMatchesSetText)
{
    // Pairs the bytes in the document with the characters they stand for after XML has turned CRLF
    // into LF and resolved the references.
    struct Case
    {
        const char* utf8;
        std::u16string characters;
    };
    const Case cases[] = {
        {"plain", u"plain"},
        {"  \r\n\t \n", u"  \n\t \n"},
        {"\xC2\xA0 spaced \xE3\x80\x80\n\xE2\x80\x83\n", u"\u00A0 spaced \u3000\n\u2003\n"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80\r\n  two\t", u"caf\u00E9 \U0001F600\n  two\t"},
        {"a&amp;b&#xA0;\n&#x20;&#9;", u"a&b\u00A0\n \t"},
    };
    for (const Case& c : cases)
    {
        const std::string text(c.utf8);
        XMLDOM document;
        // The text stands on both sides of a child, so the last line of the first copy runs into
        // the first line of the second: "plain" becomes the one line "plainplain". SetText gets
        // the same joined characters below.
        ASSERT_TRUE(document.Parse(Bytes("<r>" + text + "<c/>" + text + "</r>"))) << text;
        XMLDOMNode expected;
        const std::u16string twice = c.characters + c.characters;
        expected.SetText(String(twice.data(), static_cast<u32>(twice.size())));
        // The test does not spell out which characters are trimmed, only that parsing and SetText
        // agree, also for wide blanks such as U+3000.
        EXPECT_EQ(document.GetTextLines().GetSize(), expected.GetTextLines().GetSize()) << text;
        EXPECT_TRUE(document.GetText() == expected.GetText()) << text << ": " << ToStd(document.GetText());
    }
}

// Unlike text lines, attribute values are not trimmed: the leading U+2003 stays. The tab is given
// as a reference because XML turns a raw tab in an attribute into a space.
TEST(XMLDOMTest, AttributeValuesKeepTheirCharacters)
{
    struct Case
    {
        const char* utf8;
        std::u16string characters;
    };
    const Case cases[] = {
        {"", u""},
        {"3001", u"3001"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", u"caf\u00E9 \U0001F600"},
        {"a&amp;b&#xA0;&#9;&lt;", u"a&b\u00A0\t<"},
        {"\xE2\x80\x83x", u"\u2003x"},
    };
    for (const Case& c : cases)
    {
        const std::string value(c.utf8);
        XMLDOM document;
        ASSERT_TRUE(document.Parse(Bytes("<r><c v=\"" + value + "\"/></r>"))) << value;
        String attribute;
        ASSERT_TRUE(document.GetChildren()[0]->GetAttribute(String("v"), attribute));
        EXPECT_TRUE(attribute == String(c.characters.data(), static_cast<u32>(c.characters.size())))
            << value << ": " << ToStd(attribute);
    }
}

// Parsed values share storage: each must still end where its text ends, live
// on after the document and change alone.
TEST(XMLDOMTest, ParsedValuesOutliveTheDocumentAndChangeAlone)
{
    // Used for every 500th element, so six values of 300 characters sit among thousands of short
    // ones and the shared storage has to cope with both sizes.
    const std::string longValue(300, 'L');
    std::string text = "<r>";
    for (int i = 0; i < 3000; ++i)
        text += "<c v=\"value " + std::to_string(i) + "\" w=\"" + (i % 500 == 0 ? longValue : "\xC3\xA9") + "\">line " +
                std::to_string(i) + "</c>";
    text += "</r>";
    // Filled with three strings per element in the order v, w, text, so element i owns the indices
    // 3 * i to 3 * i + 2, and 3000 elements give 9000 strings.
    std::vector<String> values;
    {
        XMLDOM document;
        ASSERT_TRUE(document.Parse(Bytes(text)));
        for (const RefPointer<XMLDOMNode>& child : document.GetChildren())
        {
            for (const XMLDOMNode::Attribute& attribute : child->GetAttributes())
                values.push_back(attribute.second);
            values.push_back(child->GetText());
        }
    }
    ASSERT_EQ(values.size(), 9000u);
    // Indices 3 and 4 are v and w of element 1. They lie next to other values, so an append that
    // wrote in place into shared storage would damage a neighbour, which the loop below would
    // find.
    values[3].Append("+");
    values[4].Append("+");
    for (int i = 0; i < 3000; ++i)
    {
        const std::string number = std::to_string(i);
        const std::string suffix = i == 1 ? "+" : "";
        const std::u16string wide = i % 500 == 0 ? std::u16string(300, u'L') : u"\u00E9";
        // Goes through the raw UTF-16 pointer, which is read up to its terminator and not by the
        // stored length. A value without its own end would run on into the next one.
        EXPECT_EQ(ToStd(String(values[3 * i].GetUTF16())), "value " + number + suffix);
        EXPECT_TRUE(std::u16string(values[3 * i + 1].GetUTF16()) == wide + (i == 1 ? u"+" : u"")) << i;
        EXPECT_EQ(ToStd(String(values[3 * i + 2].GetUTF16())), "line " + number);
    }
}

TEST(XMLDOMTest, ElementsKeptAfterTheirDocumentStayWhole)
{
    std::string text = "<root>";
    for (int i = 0; i < 2000; ++i)
        text += "<e n=\"" + std::to_string(i) + "\"><inner/></e>";
    text += "</root>";
    // Outlives the block below, so the kept elements are checked after the document is gone.
    std::vector<RefPointer<XMLDOMNode>> kept;
    {
        XMLDOM document;
        ASSERT_TRUE(document.Parse(Bytes(text)));
        for (u32 i = 0; i < document.GetChildren().GetSize(); i += 97)
            kept.push_back(document.GetChildren()[i]);
        // The added element comes last in child 0, which is also kept[0]; GetLast therefore finds
        // "made" there and "inner" in the others.
        document.GetChildren()[0]->AddChild(new XMLDOMNode(String("made")));
    }
    for (size_t k = 0; k < kept.size(); ++k)
    {
        String number;
        ASSERT_TRUE(kept[k]->GetAttribute(String("n"), number));
        EXPECT_EQ(ToStd(number), std::to_string(97 * k));
        ASSERT_EQ(kept[k]->GetChildren().GetSize(), k == 0 ? 2u : 1u);
        EXPECT_EQ(ToStd(kept[k]->GetChildren().GetLast()->GetName()), k == 0 ? "made" : "inner");
    }
}

// The tree does not remember where text stood between children: x and y on either side of c become
// the one line "xy", written after c. Reading and writing such a document therefore changes its
// layout.
TEST(XMLDOMTest, MixedTextFollowsTheChildren)
{
    XMLDOM document;
    ASSERT_TRUE(document.Parse(Bytes("<r>x<c/>y</r>")));
    ASSERT_EQ(document.GetTextLines().GetSize(), 1u);
    EXPECT_EQ(ToStd(document.GetText()), "xy");
    EXPECT_EQ(Written(document), Declaration + "<r>\r\n\t<c/>\r\n\txy\r\n</r>\r\n");
    // The parser leaves the parent of its nodes null, so code that walks upwards cannot rely on it
    // for a parsed tree.
    EXPECT_EQ(document.GetChildren()[0]->GetParent(), nullptr);
}

TEST(XMLDOMTest, ReadAndWrittenBackIsIdentical)
{
    // Comes back byte for byte only because it already has the writer's layout: tabs, CRLF,
    // children before text, and all five special characters escaped. The line feed, tab and
    // carriage return in note are references, since XML would read raw ones in an attribute as
    // spaces.
    const std::string text = Declaration +
                             "<model version=\"5\" name=\"K&amp;B &lt;1&gt;\" note=\"a&#10;b&#9;c&#13;\">\r\n"
                             "\t<brick id=\"3001\" material=\"21\"/>\r\n"
                             "\t<brick id=\"3002\">caf\xC3\xA9 \xE2\x82\xAC</brick>\r\n"
                             "\t<group>\r\n"
                             "\t\t<brick id=\"1\"/>\r\n"
                             "\t\tline one\r\n"
                             "\t\tline &quot;two&quot; &amp; &apos;3&apos;\r\n"
                             "\t</group>\r\n"
                             "</model>\r\n";
    XMLDOM document;
    ASSERT_TRUE(document.Parse(Bytes(text)));
    String note;
    ASSERT_TRUE(document.GetAttribute(String("note"), note));
    EXPECT_EQ(ToStd(note), "a\nb\tc\r");
    EXPECT_EQ(Written(document), text);
}

TEST(XMLDOMTest, CharacterReferencesAndCDATAAreEscapedAgain)
{
    // CDATA and character references are resolved while parsing and leave no mark in the tree, so
    // the writer escapes the plain characters instead of restoring the original form.
    XMLDOM document;
    ASSERT_TRUE(document.Parse(Bytes("<a t=\"&#x41;\"><![CDATA[<b> & c]]>&#65;</a>")));
    EXPECT_EQ(ToStd(document.GetText()), "<b> & cA");
    EXPECT_EQ(Written(document), Declaration + "<a t=\"A\">&lt;b&gt; &amp; cA</a>\r\n");
}

TEST(XMLDOMTest, WhatXMLCannotHoldIsReplacedAndTheFileReadsBack)
{
    using namespace std::string_literals;
    // The value is what the tree holds and readBack is what a parse of the written file returns. A
    // surrogate without its partner is replaced by one U+FFFD, and a pair in the wrong order by
    // two, while a proper pair such as U+1F600 stays.
    const struct
    {
        std::u16string value;
        std::u16string readBack;
    } cases[] = {
        {u"a\u0001b", u"a\uFFFDb"},
        {u"\u0000"s, u"\uFFFD"},
        {u"x\u000By\u000Cz\u001F", u"x\uFFFDy\uFFFDz\uFFFD"},
        {u"\uFFFE\uFFFF", u"\uFFFD\uFFFD"},
        {u"lone \xD800 high", u"lone \uFFFD high"},
        {u"lone \xDC00 low", u"lone \uFFFD low"},
        {u"low \xDC00\xD800 first", u"low \uFFFD\uFFFD first"},
        // What XML holds stays as it is.
        {u"tab\tcr\rlf\n", u"tab\tcr\rlf\n"},
        {u"pair \U0001F600 \uFFFD \uE000 \u0085", u"pair \U0001F600 \uFFFD \uE000 \u0085"},
    };
    // The trace flags are global, so they are saved here and put back after each write.
    const u32 oldFlags = GetTraceFlags();
    for (const auto& c : cases)
    {
        const String value(c.value.data(), static_cast<u32>(c.value.size()));
        XMLDOM document(String("root"));
        document.SetAttribute(String("v"), value);
        RefPointer<XMLDOMNode> child = Make<XMLDOMNode>(String("child"));
        // Text keeps no line feeds, so the text case drops them.
        std::u16string text = c.value;
        // SetText would split the value at a line feed, so without this the text would not match
        // the attribute's characters.
        std::erase(text, u'\n');
        child->SetText(String(text.data(), static_cast<u32>(text.size())));
        document.AddChild(child.Get());

        SetTraceFlags(kTraceKeepLines);
        // The log keeps what earlier cases traced, so only the part added after this point is
        // examined.
        const size_t logBefore = ToStd(GetTraceLog()).size();
        AString bytes;
        ASSERT_TRUE(document.ToUTF8(bytes));
        const std::string log = ToStd(GetTraceLog()).substr(logBefore);
        SetTraceFlags(oldFlags);

        XMLDOM reread;
        ASSERT_TRUE(reread.Parse(bytes)) << ToStd(bytes);
        String readValue;
        ASSERT_TRUE(reread.GetAttribute(String("v"), readValue));
        EXPECT_TRUE(readValue == String(c.readBack.data(), static_cast<u32>(c.readBack.size())))
            << ToStd(readValue) << " in " << ToStd(bytes);
        std::u16string readText = c.readBack;
        std::erase(readText, u'\n');
        // Parsed text lines lose the white space at their ends, so the expected text is trimmed in
        // the same way. Attribute values are compared untrimmed above.
        String expectedText(readText.data(), static_cast<u32>(readText.size()));
        expectedText.Trim();
        EXPECT_TRUE(reread.GetChildren()[0]->GetText() == expectedText) << ToStd(reread.GetChildren()[0]->GetText());
        // A value that is written unchanged must trace nothing; a warning is expected only when a
        // character was replaced, and it names the root element.
        if (c.value == c.readBack)
            EXPECT_EQ(log.find("XMLDOM"), std::string::npos) << log;
        else
            EXPECT_NE(log.find("XMLDOM: in \"root\""), std::string::npos) << log;
    }
}

// One line covers the whole write: two characters in the attribute and one in the text make 3.
// U+0002 is the first because attributes are written before text.
TEST(XMLDOMTest, TheTraceNamesTheFirstReplacedCharacterAndTheCount)
{
    XMLDOM document(String("doc"));
    document.SetAttribute(String("a"), String(u"\u0002\u0003"));
    document.SetText(String(u"\uFFFF"));
    const u32 oldFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines);
    const size_t logBefore = ToStd(GetTraceLog()).size();
    AString bytes;
    ASSERT_TRUE(document.ToUTF8(bytes));
    const std::string log = ToStd(GetTraceLog()).substr(logBefore);
    SetTraceFlags(oldFlags);
    EXPECT_NE(log.find("XMLDOM: in \"doc\", 3 characters that XML cannot hold (the first U+0002) were written as "
                       "U+FFFD"),
              std::string::npos)
        << log;
}

// More distinct names than the parser keeps at hand, long ones, and names
// that differ only at the end, mixed with names that repeat.
std::string ManyNamesDocument(u32 count)
{
    std::string text = "<root>";
    // These names share their first 80 characters and differ only in the number at the end, so a
    // comparison that stopped early or looked only at a hash would mix them up.
    const std::string longName(80, 'n');
    for (u32 i = 0; i < count; ++i)
    {
        const std::string number = std::to_string(i);
        text += "<e" + number + " same=\"" + number + "\" a" + number + "=\"v" + number + "\" " + longName + number +
                "=\"l" + number + "\"/>";
    }
    return text + "</root>";
}

TEST(XMLDOMTest, ManyDistinctNamesKeepTheirOwnText)
{
    // Each element brings three new names, so 700 elements give 2100 of them, with "same" repeated
    // in every element.
    const u32 count = 700;
    XMLDOM document;
    ASSERT_TRUE(document.Parse(Bytes(ManyNamesDocument(count))));
    ASSERT_EQ(document.GetChildren().GetSize(), count);
    for (u32 i = 0; i < count; ++i)
    {
        const XMLDOMNode& element = *document.GetChildren()[i];
        const std::string number = std::to_string(i);
        EXPECT_EQ(ToStd(element.GetName()), "e" + number);
        // Attributes stay in document order, so the index tells which name to expect: same, then
        // the short one, then the long one.
        ASSERT_EQ(element.GetAttributes().GetSize(), 3u);
        EXPECT_EQ(ToStd(element.GetAttributes()[0].first), "same");
        EXPECT_EQ(ToStd(element.GetAttributes()[0].second), number);
        EXPECT_EQ(ToStd(element.GetAttributes()[1].first), "a" + number);
        EXPECT_EQ(ToStd(element.GetAttributes()[2].first), std::string(80, 'n') + number);
        EXPECT_EQ(ToStd(element.GetAttributes()[2].second), "l" + number);
    }
}

TEST(XMLDOMTest, FailuresLeaveAnEmptyRoot)
{
    // Covers empty and blank text, a wrong end tag, a missing end tag, a second root and text that
    // is no markup.
    const char* const failures[] = {"", "   \r\n ", "<a><b></a>", "<a>", "<a/><b/>", "not xml"};
    for (const char* text : failures)
    {
        // The document is filled first, so empty results show that the failed parse cleared the
        // old content as well as anything it had read itself.
        XMLDOM document(String("keep"));
        document.SetAttribute(String("x"), String("1"));
        document.SetText(String("text"));
        EXPECT_FALSE(document.Parse(AString(text))) << text;
        EXPECT_TRUE(document.GetName().IsEmpty()) << text;
        EXPECT_TRUE(document.GetAttributes().IsEmpty()) << text;
        EXPECT_TRUE(document.GetTextLines().IsEmpty()) << text;
    }
}

// A successful parse does not start from a clean root. The name is replaced, b takes its new value
// in place at index 1, c is appended, and the old child stays in front of the new one. Only the
// old text goes, although the new root has none.
TEST(XMLDOMTest, ParsingIntoAFilledDocumentMergesIntoTheRoot)
{
    XMLDOM document(String("old"));
    document.SetAttribute(String("a"), String("1"));
    document.SetAttribute(String("b"), String("2"));
    RefPointer<XMLDOMNode> child = Make<XMLDOMNode>(String("first"));
    document.AddChild(child.Get());
    document.SetText(String("old text"));
    ASSERT_TRUE(document.Parse(Bytes("<new b=\"3\" c=\"4\"><second/></new>")));
    EXPECT_EQ(ToStd(document.GetName()), "new");
    ASSERT_EQ(document.GetAttributes().GetSize(), 3u);
    EXPECT_EQ(ToStd(document.GetAttributes()[1].second), "3");
    EXPECT_EQ(ToStd(document.GetAttributes()[2].first), "c");
    ASSERT_EQ(document.GetChildren().GetSize(), 2u);
    EXPECT_EQ(ToStd(document.GetChildren()[1]->GetName()), "second");
    EXPECT_TRUE(document.GetTextLines().IsEmpty());
}

// An element made without a name cannot be written. The failure must not leave half a document
// behind, so the output string keeps its old content.
TEST(XMLDOMTest, ElementWithoutNameFailsToWrite)
{
    XMLDOM document(String("root"));
    RefPointer<XMLDOMNode> unnamed = Make<XMLDOMNode>();
    document.AddChild(unnamed.Get());
    AString out("untouched");
    EXPECT_FALSE(document.ToUTF8(out));
    EXPECT_EQ(ToStd(out), "untouched");
}

// What is written must read back: a name that is no XML name is refused with a reason,
// and every name that is written reads back as it was.
TEST(XMLDOMTest, NamesThatAreNoXMLNamesAreRefusedWithAReason)
{
    // The name with a NUL is built with an explicit length of 3, because a plain literal would end
    // after the a. Digits, "-" and "." are allowed later in a name but not at its start, as
    // "_a-b.c9" among the good names shows.
    const std::u16string badNames[] = {u"1st",         u"two words", u"a<b", u"-x",
                                       u".x",          u"a\"b",      u"a=b", std::u16string(u"a\0b", 3),
                                       u"\u00D7times", u"a\u2028b"};
    const u32 oldFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines);
    for (const std::u16string& bad : badNames)
    {
        const String name(bad.data(), static_cast<u32>(bad.size()));
        // Each bad name is tried once as the element name and once as an attribute name, since the
        // trace has a different wording for the two.
        for (const bool asAttribute : {false, true})
        {
            XMLDOM document(String("root"));
            // In the attribute pass the element gets a valid name, so the attribute is the only
            // thing that can be refused.
            RefPointer<XMLDOMNode> child = Make<XMLDOMNode>(asAttribute ? String("child") : name);
            if (asAttribute)
                child->SetAttribute(name, String("v"));
            document.AddChild(child.Get());
            const size_t logBefore = ToStd(GetTraceLog()).size();
            AString out("untouched");
            EXPECT_FALSE(document.ToUTF8(out)) << ToStd(name);
            EXPECT_EQ(ToStd(out), "untouched");
            const std::string log = ToStd(GetTraceLog()).substr(logBefore);
            EXPECT_NE(log.find(asAttribute ? "the attribute name" : "the element name"), std::string::npos)
                << log;
            EXPECT_NE(log.find("is not an XML name"), std::string::npos) << log;
        }
    }
    SetTraceFlags(oldFlags);

    // A colon and letters outside ASCII are allowed. Each name serves as both element and
    // attribute name, and both must read back the same.
    const std::u16string goodNames[] = {u"a", u"_a-b.c9", u"ns:name", u"\u00E9t\u00E9", u"\u4E2D\u6587"};
    for (const std::u16string& good : goodNames)
    {
        const String name(good.data(), static_cast<u32>(good.size()));
        XMLDOM document(name);
        document.SetAttribute(name, String("v"));
        AString out;
        ASSERT_TRUE(document.ToUTF8(out)) << ToStd(name);
        XMLDOM read;
        ASSERT_TRUE(read.Parse(out)) << ToStd(out);
        EXPECT_EQ(ToStd(read.GetName()), ToStd(name));
        ASSERT_EQ(read.GetAttributes().GetSize(), 1u);
        EXPECT_EQ(ToStd(read.GetAttributes()[0].first), ToStd(name));
    }
}

// Builds one level more than the limit. The text is well formed, so depth is the only reason for
// the refusal, and the levels already read must be dropped.
TEST(XMLDOMTest, DeepNestingIsRefused)
{
    std::string text;
    for (u32 i = 0; i < XMLDOM::MaximumDepth + 1; ++i)
        text += "<a>";
    for (u32 i = 0; i < XMLDOM::MaximumDepth + 1; ++i)
        text += "</a>";
    XMLDOM document;
    EXPECT_FALSE(document.Parse(Bytes(text)));
    EXPECT_TRUE(document.GetChildren().IsEmpty());
}

TEST(XMLDOMTest, FindChildAndAttributesCompareExactly)
{
    XMLDOM document;
    ASSERT_TRUE(document.Parse(Bytes("<r A=\"1\"><c n=\"1\"/><C/><c n=\"2\"/></r>")));
    // Starts with known content to show that a failed lookup leaves the output argument alone. The
    // attribute is A, and asking for a does not find it.
    String value("unchanged");
    EXPECT_FALSE(document.GetAttribute(String("a"), value));
    EXPECT_EQ(ToStd(value), "unchanged");
    // Two children are named c, and the first in document order is returned, the one with n="1".
    XMLDOMNode* child = document.FindChild(String("c"));
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->GetAttribute(String("n"), value));
    EXPECT_EQ(ToStd(value), "1");
    EXPECT_EQ(document.FindChild(String("x")), nullptr);
}

// GoogleTest makes a new fixture object for each test, so every test starts with an empty folder,
// and files of the same name do not meet.
class XMLDOMFileTest : public ::testing::Test
{
protected:
    TemporaryFolder folder;
};

TEST_F(XMLDOMFileTest, SaveAndLoadThroughStorage)
{
    ASSERT_NE(folder.Get(), nullptr);
    XMLDOM document(String("doc"));
    document.SetAttribute(String("v"), String("1"));
    const Path path = folder.PathOf("out.xml");
    ASSERT_TRUE(document.Save(path));
    XMLDOM loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(Written(loaded), Declaration + "<doc v=\"1\"/>\r\n");
    // Saving goes through a second file with this suffix, which must be gone after a successful
    // save.
    EXPECT_FALSE(std::filesystem::exists(folder.NativePath("out.xml.saving~")));
}

TEST_F(XMLDOMFileTest, FailedSaveLeavesTheOldFile)
{
    ASSERT_NE(folder.Get(), nullptr);
    {
        std::ofstream old(folder.NativePath("keep.xml"), std::ios::binary);
        old << "<old/>";
    }
    XMLDOM document(String("root"));
    // A child without a name makes the conversion to bytes fail, so this save fails before there
    // is anything to store.
    RefPointer<XMLDOMNode> unnamed = Make<XMLDOMNode>();
    document.AddChild(unnamed.Get());
    EXPECT_FALSE(document.Save(folder.PathOf("keep.xml")));
    AString bytes;
    ASSERT_TRUE(ReadFileToAString(folder.PathOf("keep.xml"), bytes));
    EXPECT_EQ(ToStd(bytes), "<old/>");
}

TEST_F(XMLDOMFileTest, FailedWriteLeavesTheOldFile)
{
    ASSERT_NE(folder.Get(), nullptr);
    {
        std::ofstream old(folder.NativePath("keep.xml"), std::ios::binary);
        old << "<old/>";
    }
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directories(folder.NativePath("keep.xml.saving~/blocker"));
    // This document is valid, unlike the one in the test above, so the failure can come only from
    // storage. The blocked name is the target with ".saving~" added, and the target itself must
    // not have been touched by then.
    XMLDOM document(String("new"));
    EXPECT_FALSE(document.Save(folder.PathOf("keep.xml")));
    AString bytes;
    ASSERT_TRUE(ReadFileToAString(folder.PathOf("keep.xml"), bytes));
    EXPECT_EQ(ToStd(bytes), "<old/>");
}

// Without any bytes to parse, the content stays as it was, whereas text that was read but is
// malformed empties the root.
TEST_F(XMLDOMFileTest, LoadOfAMissingFileKeepsTheDocument)
{
    ASSERT_NE(folder.Get(), nullptr);
    XMLDOM document(String("kept"));
    EXPECT_FALSE(document.Load(folder.PathOf("missing.xml")));
    EXPECT_EQ(ToStd(document.GetName()), "kept");
}

TEST_F(XMLDOMFileTest, RefusalsNameTheFileAndTheReasonInOneTraceLine)
{
    ASSERT_NE(folder.Get(), nullptr);
    std::string deep;
    // Wraps one more pair of tags around the text in each round; with <= this makes MaximumDepth +
    // 1 levels, one too many.
    for (u32 i = 0; i <= XMLDOM::MaximumDepth; ++i)
        deep = "<a>" + deep + "</a>";
    // Columns count from 1. In "<a><b></a>" the error is at the name in the end tag, column 9. In
    // "<a/>x" the stray x is at column 5. In the deep text each start tag takes three characters,
    // so column 3073 = 3 * 1024 + 1 is the start of the 1025th tag, the first beyond the limit.
    const struct
    {
        const char* name;
        std::optional<std::string> content;
        const char* reason;
    } cases[] = {
        {"missing.xml", std::nullopt, "the file could not be read"},
        {"mismatched.xml", "<a><b></a>", "line 1, column 9: mismatched tag"},
        {"deep.xml", deep, "line 1, column 3073: the elements nest too deeply"},
        {"stray.xml", "<a/>x", "line 1, column 5: junk after document element"},
    };
    for (const auto& test : cases)
    {
        // A case without content writes no file, which makes the missing-file case differ from an
        // empty file.
        if (test.content)
            std::ofstream(folder.NativePath(test.name), std::ios::binary) << *test.content;
        const Path path = folder.PathOf(test.name);
        // Made anew for each case and before the load, so the one expected line belongs to this
        // file alone.
        Testing::TraceLines trace;
        XMLDOM document;
        EXPECT_FALSE(document.Load(path)) << test.name;
        const std::vector<std::string> lines = trace.Lines();
        ASSERT_EQ(lines.size(), 1u) << trace.Text();
        EXPECT_EQ(lines[0], "XMLDOM: Could not read \"" + ToStd(path.GetString(true)) + "\": " + test.reason);
    }

    // Text from memory has no file to name.
    Testing::TraceLines trace;
    // Parse gets only bytes, so the quotes in the message stay empty where Load would put the
    // path.
    XMLDOM document;
    EXPECT_FALSE(document.Parse(Bytes("<a>")));
    ASSERT_EQ(trace.Lines().size(), 1u) << trace.Text();
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // column and the parser's wording open.
    EXPECT_EQ(trace.Lines()[0].rfind("XMLDOM: Could not read \"\": line 1", 0), 0u) << trace.Text();
}

} // namespace
} // namespace VARO
