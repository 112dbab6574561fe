/*
 * Exercises the byte-string XML tree: parsing from memory or storage, lookup by exact name, and
 * the tester object that steers a parse. A tester is asked once about the root, when its
 * attributes are known but its children are not, and then about elements below it, which it can
 * leave out. The tests also pin down that a refused or malformed document ends with an empty root,
 * and that elements held by a reference survive the document they came from.
 */
#include "Resources/XMLDOMAString.h"

#include "Resources/XMLDOMNodeAStringTester.h"
#include "TemporaryFolder.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

// Accepts a root whose "version" attribute is at least the minimum.
class VersionTester : public XMLDOMNodeAStringTester
{
public:
    explicit VersionTester(int lowest) : minimum(lowest) {}

    // Runs while the parse is under way, so it records how many children the root has at that
    // moment. A root without the attribute is refused before std::stoi runs; std::stoi throws on
    // text that does not start with a number, so test documents must give a numeric version.
    bool Test(XMLDOMNodeAString* root) override
    {
        ++calls;
        childrenSeen = root->GetChildren().GetSize();
        AString version;
        return root->GetAttribute(AString("version"), version) && std::stoi(ToStd(version)) >= minimum;
    }

    int minimum;
    int calls = 0;
    u32 childrenSeen = 0;
};

const char* const ModelText = "<Model version=\"5\" name=\"caf\xC3\xA9\">"
                              "<Brick id=\"1\"> a \n  b </Brick><Brick id=\"2\"/></Model>";

TEST(XMLDOMAStringTest, KeepsTheParserBytes)
{
    XMLDOMAString document;
    ASSERT_TRUE(document.Parse(AString(ModelText), nullptr));
    EXPECT_EQ(ToStd(document.GetName()), "Model");
    AString bytes;
    ASSERT_TRUE(document.GetAttribute(AString("name"), bytes));
    EXPECT_EQ(ToStd(bytes), "caf\xC3\xA9");
    String decoded;
    ASSERT_TRUE(document.GetAttribute(AString("name"), decoded));
    // The attribute is five bytes but four characters: C3 A9 decodes to the single character
    // U+00E9 at index 3. The AString overload above returns the bytes undecoded.
    EXPECT_EQ(decoded.GetLength(), 4u);
    EXPECT_EQ(decoded.GetAt(3), u'\u00E9');
    XMLDOMNodeAString* brick = document.FindChild(AString("Brick"));
    ASSERT_NE(brick, nullptr);
    // The source text is " a \\n  b "; each line loses the blanks around it, and the lines are
    // joined by one LF.
    EXPECT_EQ(ToStd(brick->GetText()), "a\nb");
    EXPECT_EQ(document.FindChild(AString("brick")), nullptr);
}

TEST(XMLDOMAStringTest, TesterSeesTheRootOnceAndMayStopTheParse)
{
    // ModelText has version 5, so a minimum of 4 accepts it and the minimum of 6 further down
    // refuses it.
    RefPointer<VersionTester> accepting = Make<VersionTester>(4);
    XMLDOMAString document;
    ASSERT_TRUE(document.Parse(AString(ModelText), accepting.Get()));
    EXPECT_EQ(accepting->calls, 1);
    // Zero children seen here against two after the parse shows that the tester is asked at the
    // root's start tag, before any child exists.
    EXPECT_EQ(accepting->childrenSeen, 0u);
    EXPECT_EQ(document.GetChildren().GetSize(), 2u);

    RefPointer<VersionTester> refusing = Make<VersionTester>(6);
    XMLDOMAString refused;
    EXPECT_FALSE(refused.Parse(AString(ModelText), refusing.Get()));
    EXPECT_EQ(refusing->calls, 1);
    // The root had a name and attributes when the tester looked at it, so a refusal must clear
    // what was already stored.
    EXPECT_TRUE(refused.GetName().IsEmpty());
    EXPECT_TRUE(refused.GetAttributes().IsEmpty());
    EXPECT_TRUE(refused.GetChildren().IsEmpty());
}

TEST(XMLDOMAStringTest, RefusedRootEndsTheParseWhateverFollows)
{
    // An empty root element ends right after its start; a root with text
    // or children goes on. Every shape must stop cleanly at the refusal.
    const char* const documents[] = {
        "<QBZML version=\"1\"/>",
        "<QBZML version=\"1\"></QBZML>",
        "<QBZML version=\"1\">text</QBZML>",
        "<QBZML version=\"1\"><Child/><Child/></QBZML>",
        "<?xml version=\"1.0\"?><QBZML version=\"1\"/><!-- after -->",
    };
    for (const char* text : documents)
    {
        // Every document has version 1, so a minimum of 2 refuses each one, and a call count of 1
        // shows that the parser does not ask again after the refusal.
        RefPointer<VersionTester> refusing = Make<VersionTester>(2);
        XMLDOMAString document;
        EXPECT_FALSE(document.Parse(AString(text), refusing.Get())) << text;
        EXPECT_EQ(refusing->calls, 1) << text;
        EXPECT_TRUE(document.GetName().IsEmpty()) << text;
        EXPECT_TRUE(document.GetChildren().IsEmpty()) << text;
    }
}

// Leaves out every element named "Skip" and records the path it was shown for each.
class SkippingTester : public XMLDOMNodeAStringTester
{
public:
    bool Test(XMLDOMNodeAString*) override { return true; }

    // The open array holds the ancestors from the root down to the parent, and name is the element
    // about to be added, which is not in the array yet. For Skip inside A the recorded path is
    // "Root/A/Skip". Returning false leaves the element out with its whole content.
    bool Keep(const XMLDOMNodeAString* const* open, u32 count, const char* name) override
    {
        std::string path;
        for (u32 i = 0; i < count; ++i)
            path += ToStd(open[i]->GetName()) + "/";
        shown.push_back(path + name);
        // Wrapped in std::string so that the characters are compared and not the two pointers.
        return std::string(name) != "Skip";
    }

    std::vector<std::string> shown;
};

// Nested("B", 2) gives "<B><B></B></B>"; a depth of 0 gives an empty string.
std::string Nested(const std::string& name, u32 depth)
{
    std::string text;
    for (u32 i = 0; i < depth; ++i)
        text += "<" + name + ">";
    for (u32 i = 0; i < depth; ++i)
        text += "</" + name + ">";
    return text;
}

TEST(XMLDOMAStringTest, TesterLeavesOutElementsWithAllTheyHold)
{
    RefPointer<SkippingTester> tester = Make<SkippingTester>();
    XMLDOMAString document;
    ASSERT_TRUE(document.Parse(AString("<Root><A n=\"1\">x<Skip>text<B/></Skip>y</A><Skip/><C/></Root>"), tester.Get()));
    ASSERT_EQ(document.GetChildren().GetSize(), 2u);
    const XMLDOMNodeAString& a = *document.GetChildren()[0];
    // The text before and after the left-out element joins into one line, without the text that
    // stood inside it.
    EXPECT_EQ(ToStd(a.GetText()), "xy");
    EXPECT_TRUE(a.GetChildren().IsEmpty());
    EXPECT_EQ(ToStd(document.GetChildren()[1]->GetName()), "C");
    // Nothing inside a left-out element is shown.
    EXPECT_EQ(tester->shown, (std::vector<std::string>{"Root/A", "Root/A/Skip", "Root/Skip", "Root/C"}));

    // What is left out is still parsed: malformed or too deep text there fails the parse.
    const std::string refused[] = {
        "<Root><Skip><B></Skip></Root>",
        "<Root><Skip>" + Nested("B", XMLDOMAString::MaximumDepth) + "</Skip></Root>",
    };
    for (const std::string& text : refused)
    {
        // The temporary tester in the call below lives until the end of the full expression, so it
        // outlasts the parse that uses its raw pointer.
        XMLDOMAString refusedDocument;
        EXPECT_FALSE(refusedDocument.Parse(AString(text.c_str()), Make<SkippingTester>().Get()));
        EXPECT_TRUE(refusedDocument.GetName().IsEmpty());
    }
    // Root and Skip take two levels, so MaximumDepth - 2 nested elements reach exactly the limit
    // and still parse. The refused case above goes two levels beyond it, which shows that left-out
    // elements count towards the depth.
    XMLDOMAString deepEnough;
    EXPECT_TRUE(deepEnough.Parse(AString(("<Root><Skip>" + Nested("B", XMLDOMAString::MaximumDepth - 2) +
                                          "</Skip></Root>").c_str()),
                                 Make<SkippingTester>().Get()));
}

TEST(XMLDOMAStringTest, ManyDistinctNamesKeepTheirOwnBytes)
{
    // Gives 700 different element names and 700 different attribute names, with "same" repeated in
    // between, so a name stored once and shared wrongly would show up under another element.
    const u32 count = 700;
    std::string text = "<root>";
    for (u32 i = 0; i < count; ++i)
        text += "<e" + std::to_string(i) + " same=\"1\" a" + std::to_string(i) + "=\"2\"/>";
    text += "</root>";
    XMLDOMAString document;
    ASSERT_TRUE(document.Parse(AString(text.c_str()), nullptr));
    ASSERT_EQ(document.GetChildren().GetSize(), count);
    for (u32 i = 0; i < count; ++i)
    {
        const XMLDOMNodeAString& element = *document.GetChildren()[i];
        EXPECT_EQ(ToStd(element.GetName()), "e" + std::to_string(i));
        ASSERT_EQ(element.GetAttributes().GetSize(), 2u);
        EXPECT_EQ(ToStd(element.GetAttributes()[0].first), "same");
        EXPECT_EQ(ToStd(element.GetAttributes()[1].first), "a" + std::to_string(i));
    }
}

// Parsed elements share their storage: any of them, kept after its document,
// still holds its content, and an element made apart mixes with them.
TEST(XMLDOMAStringTest, ElementsKeptAfterTheirDocumentStayWhole)
{
    std::string text = "<root>";
    for (int i = 0; i < 2000; ++i)
        text += "<e n=\"" + std::to_string(i) + "\"><inner/></e>";
    text += "</root>";
    // Declared outside the block so that the references outlive the document, which is destroyed
    // at the closing brace.
    std::vector<RefPointer<XMLDOMNodeAString>> kept;
    {
        XMLDOMAString document;
        ASSERT_TRUE(document.Parse(AString(text.c_str()), nullptr));
        // Steps of 97 over 2000 children keep 21 of them, and kept[k] is child 97 * k, which the
        // number check below relies on.
        for (u32 i = 0; i < document.GetChildren().GetSize(); i += 97)
            kept.push_back(document.GetChildren()[i]);
        // Child 0 is also kept[0], so the added element is why that one has two children later and
        // the others have one.
        document.GetChildren()[0]->AddChild(new XMLDOMNodeAString());
    }
    for (size_t k = 0; k < kept.size(); ++k)
    {
        AString number;
        ASSERT_TRUE(kept[k]->GetAttribute(AString("n"), number));
        EXPECT_EQ(ToStd(number), std::to_string(97 * k));
        ASSERT_EQ(kept[k]->GetChildren().GetSize(), k == 0 ? 2u : 1u);
        EXPECT_EQ(ToStd(kept[k]->GetChildren()[0]->GetName()), "inner");
    }
    // A failed parse frees what it had made while it still makes more.
    XMLDOMAString failed;
    // The text already closes its root, so the error comes only after all 2000 elements have been
    // read.
    EXPECT_FALSE(failed.Parse(AString((text + "<broken").c_str()), nullptr));
    EXPECT_TRUE(failed.GetChildren().IsEmpty());
}

// A default-constructed AString and one made from "" must count as the same name, both for
// attributes and for children without a name.
TEST(XMLDOMAStringTest, EmptyNameMatchesEmptyName)
{
    XMLDOMNodeAString node;
    node.SetAttribute(AString(), AString("value"));
    AString value;
    EXPECT_TRUE(node.GetAttribute(AString(""), value));
    EXPECT_EQ(ToStd(value), "value");
    RefPointer<XMLDOMNodeAString> child = Make<XMLDOMNodeAString>();
    node.AddChild(child.Get());
    EXPECT_EQ(node.FindChild(AString()), child.Get());
}

TEST(XMLDOMAStringTest, MalformedTextEmptiesTheRoot)
{
    XMLDOMAString document;
    EXPECT_FALSE(document.Parse(AString("<a><b></a>"), nullptr));
    EXPECT_TRUE(document.GetName().IsEmpty());
    // Empty text is no document, so it fails as well instead of giving an empty tree.
    EXPECT_FALSE(document.Parse(AString(), nullptr));
}

TEST(XMLDOMAStringTest, LoadsThroughStorage)
{
    TemporaryFolder folder;
    ASSERT_NE(folder.Get(), nullptr);
    {
        // The inner block closes the stream, so the bytes are on disk before Load opens the file.
        std::ofstream file(folder.NativePath("model.xml"), std::ios::binary);
        file << ModelText;
    }
    XMLDOMAString document;
    ASSERT_TRUE(document.Load(folder.PathOf("model.xml"), nullptr));
    String name;
    document.GetName(name);
    EXPECT_EQ(ToStd(name), "Model");
    EXPECT_FALSE(document.Load(folder.PathOf("missing.xml"), nullptr));
}

} // namespace
} // namespace VARO
