/*
 * These tests write small brick bags as text files into a PaletteFolder, load them with
 * BrickPaletteBagLoaderPAXML and compare the resulting bag, the trace lines and the list of
 * descriptors. BagFile wraps brick rows in a complete bag file, and
 * DescribeBrickPaletteBagLoaderPAXML flattens the loaded bag into strings so that one comparison
 * covers designs, colours, decorations, quantities and order. The fixture's Load fills the same
 * bag and descriptors on every call within a test, so later checks can depend on earlier loads.
 * The last two tests go the other way and compare the text written for a whole bag and for a
 * single part.
 */
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "Base/TextEncoding.h"

#include "../Palettes/PaletteTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace PaletteTest;

// Two versions meet here: versionMajor and versionMinor belong to the file format, while
// version="2.1" belongs to the bag and is expected back as {2, 1, 0, 0}. There is no brandFilter
// attribute, and the tests below count on that.
const char* const KIVInfo =
    "<BAXML versionMajor=\"1\" versionMinor=\"3\"><Bag name=\"Basic\" brand=\"KIV\" version=\"2.1\" "
    "countable=\"yes\"/></BAXML>";

// The body must consist of whole rows that bring their own two tabs and CRLF. A replacement root
// has to open a PAXML element, because the closing tag is fixed. Tabs and line ends matter: the
// round-trip test compares this text with the saved file byte for byte.
std::string BagFile(const std::string& body,
                    const char* root = "<PAXML versionMajor=\"1\" versionMinor=\"0\">")
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n") + root +
           "\r\n\t<Bag>\r\n" + body + "\t</Bag>\r\n</PAXML>\r\n";
}

// A bag as "name: design/colours/decorations xquantity [items]" lines, in bag order.
std::vector<std::string> DescribeBrickPaletteBagLoaderPAXML(const BrickPalette::Bag& bag)
{
    std::vector<std::string> lines;
    for (const auto& entry : bag.GetBricks())
    {
        const BrickPalette::Brick& brick = *entry.first;
        std::string line = std::to_string(brick.GetDesignID());
        // Each number is followed by a comma, the last one too, and a part without decorations
        // ends in a bare slash. Design 3040 with materials 1, 0, 21 and decorations 0, 11 becomes
        // "3040/1,0,21,/0,11, x4"; the position in each list is the surface number.
        for (const auto& part : brick.parts)
        {
            line += "/";
            for (u32 material : part->materials)
                line += std::to_string(material) + ",";
            line += "/";
            for (u32 decoration : part->decorations)
                line += std::to_string(decoration) + ",";
        }
        line += " x" + std::to_string(entry.second);
        if (!brick.itemNos.IsEmpty())
            line += " [" + ToStd(brick.itemNos) + "]";
        lines.push_back(line);
    }
    return lines;
}

class BagLoaderTest : public ::testing::Test
{
protected:
    // Write at least one file into the folder before calling this, because the opened directory is
    // dereferenced. The bag is not cleared here, so what a second call leaves in it is up to the
    // loader.
    bool Load(const char* bagFolder = "bags/basic")
    {
        RefPointer<Directory> directory = folder.Open(bagFolder);
        EXPECT_TRUE(directory);
        return BrickPaletteBagLoaderPAXML().Load(*directory, bag, folder.Database(), descriptors);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    PaletteStateReset reset;
    PaletteFolder folder;
    BrickPalette::Bag bag;
    PaletteNames descriptors;
};

TEST_F(BagLoaderTest, ABagDescriptionIsReadOrRejectedBeforeAnyBagFile)
{
    struct Case
    {
        const char* name;
        const char* info;
        bool loads;
    };
    // The valid case has to stay first: it puts a brick and the header values into the shared bag,
    // and the rejected cases after it are checked against those.
    const Case cases[] = {
        {"valid", KIVInfo, true},
        {"missing", nullptr, false},
        {"not XML", "<BAXML", false},
        {"another root", "<baxml versionMajor=\"1\"><Bag name=\"a\" brand=\"KIV\"/></baxml>", false},
        {"major 2", "<BAXML versionMajor=\"2\"><Bag name=\"a\" brand=\"KIV\"/></BAXML>", false},
        {"no major", "<BAXML><Bag name=\"a\" brand=\"KIV\"/></BAXML>", false},
        {"no bag", "<BAXML versionMajor=\"1\"><Other name=\"a\" brand=\"KIV\"/></BAXML>", false},
        {"no name", "<BAXML versionMajor=\"1\"><Bag brand=\"KIV\"/></BAXML>", false},
        {"unknown brand", "<BAXML versionMajor=\"1\"><Bag name=\"a\" brand=\"Nobody\"/></BAXML>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The file is written even for the missing case, so that the removal below always has
        // something to remove.
        folder.Write("bags/basic/Info.baxml", c.info ? c.info : "");
        if (!c.info)
            folder.Remove("bags/basic/Info.baxml");
        // The bag file is good in every case, which leaves the description as the only reason for
        // a failed load.
        folder.Write("bags/basic/a.paxml",
                     BagFile("\t\t<Brick designID=\"3001\" materialID=\"21\" quantity=\"1\"/>\r\n"));
        EXPECT_EQ(Load(), c.loads);
        // This also shows that a rejected description empties the bag, since the brick of the
        // valid case was still in it when the next case began.
        EXPECT_EQ(bag.IsEmpty(), !c.loads);
    }
    // Eight rejected descriptions came after the valid one, some naming the bag "a", yet the
    // header values of the valid one are still expected. A failed load drops the bricks but leaves
    // these fields alone.
    EXPECT_EQ(bag.name, String("Basic"));
    EXPECT_EQ(bag.brand, static_cast<s32>(KIVBrand));
    EXPECT_TRUE(bag.countable);
    EXPECT_FALSE(bag.brandFilter);
    EXPECT_EQ(bag.version, (Version{2, 1, 0, 0}));
}

TEST_F(BagLoaderTest, AFolderLoadsDroppingEachBadBrickWithARecord)
{
    folder.Write("bags/basic/Info.baxml", KIVInfo);
    // The upper-case extension must be accepted. The two 3001 rows differ only in quantity and
    // item numbers, so they merge to 2 + 3 = 5 and keep "300121". The first 3040 row names surface
    // 3, which the design lacks, and goes; the second survives with 21 at index 2 and the
    // decoration at index 1, the gaps filled with 0. Meta and Unknown are skipped together with
    // their children.
    folder.Write(
        "bags/basic/Basic.PAXML",
        BagFile("\t\t<Meta><Anything/></Meta>\r\n"
                "\t\t<Brick designID=\"3001\" materialID=\"21\" quantity=\"2\" ItemNos=\"300121\"/>\r\n"
                "\t\t<Brick designID=\"3001\" materialID=\"21\" quantity=\"3\"/>\r\n"
                "\t\t<Brick designID=\"9999\" materialID=\"21\" quantity=\"1\"/>\r\n"
                "\t\t<Brick designID=\"3003\" materialID=\"77\" quantity=\"1\"/>\r\n"
                "\t\t<Brick designID=\"3040\" materialID=\"1\" quantity=\"1\">\r\n"
                "\t\t\t<SubMaterial surfaceID=\"3\" materialID=\"21\"/>\r\n"
                "\t\t</Brick>\r\n"
                "\t\t<Brick designID=\"3040\" materialID=\"1\" quantity=\"4\">\r\n"
                "\t\t\t<SubMaterial surfaceID=\"2\" materialID=\"21\"/>\r\n"
                "\t\t\t<Decoration surfaceID=\"1\" decorationID=\"11\"/>\r\n"
                "\t\t</Brick>\r\n"
                "\t\t<Brick designID=\"3003\" materialID=\"1\" quantity=\"1\">\r\n"
                "\t\t\t<Decoration surfaceID=\"0\" decorationID=\"11\"/>\r\n"
                "\t\t</Brick>\r\n"
                "\t\t<Assembly designID=\"3001\" quantity=\"1\"/>\r\n"
                "\t\t<Unknown><Brick designID=\"3003\" materialID=\"1\" quantity=\"1\"/></Unknown>\r\n"));
    // This text is not well-formed XML, so the load would fail if the loader picked files by
    // anything but their extension.
    folder.Write("bags/basic/notes.txt", "<not a bag file>");
    VerboseTraceLines trace;
    // Bad bricks cost only themselves; the load as a whole still succeeds.
    ASSERT_TRUE(Load());
    // Main group 5 before main group 7.
    EXPECT_EQ(DescribeBrickPaletteBagLoaderPAXML(bag),
              (std::vector<std::string>{"3001/21,0,/ x5 [300121]", "3040/1,0,21,/0,11, x4"}));
    EXPECT_TRUE(trace.Contains("Cannot create brick: 9999 from palette: Basic"));
    EXPECT_TRUE(trace.Contains("Invalid material used: 77 from palette: Basic - possibly for brick: 3003"));
    EXPECT_TRUE(trace.Contains("Brick: 3040 is missing surface: 3 in palette: Basic"));
    EXPECT_TRUE(
        trace.Contains("Decoration error on part: 3003 on surface: 0 decoration: 11 from palette: Basic"));
    EXPECT_TRUE(trace.Contains("Brick : 3001 is not multi part in palette: Basic as described in database."));
    ASSERT_EQ(descriptors.GetSize(), 1u);
    // The descriptor is expected in the spelling of the folder, "basic", while the bag's own name
    // stays "Basic" as in the description.
    EXPECT_EQ(descriptors.begin()->name, String("basic"));
    EXPECT_EQ(descriptors.begin()->version, (Version{2, 1, 0, 0}));
    EXPECT_EQ(bag.path.GetName(), String("basic"));
}

TEST_F(BagLoaderTest, BagFilesThatFailStopTheLoad)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool loads;
    };
    // Only the major version decides: minor 7 loads, but major 2 or no major at all fails. A
    // well-formed file with a foreign root is no error and simply adds nothing.
    const Case cases[] = {
        {"empty", "", false},
        {"malformed", "<PAXML versionMajor=\"1\"><Bag>", false},
        {"major 2", BagFile("", "<PAXML versionMajor=\"2\">"), false},
        {"no major", BagFile("", "<PAXML>"), false},
        {"minor 7", BagFile("", "<PAXML versionMajor=\"1\" versionMinor=\"7\">"), true},
        {"another root contributes nothing", "<Other><Bag><Brick designID=\"3001\"/></Bag></Other>", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        folder.Write("bags/basic/Info.baxml", KIVInfo);
        // Without a quantity attribute the brick gets quantity 0, but it still counts as an entry
        // of the bag.
        folder.Write("bags/basic/a.paxml", BagFile("\t\t<Brick designID=\"3001\" materialID=\"21\"/>\r\n"));
        folder.Write("bags/basic/b.paxml", c.text);
        EXPECT_EQ(Load(), c.loads);
        // The brick of the file before stays; the caller decides.
        EXPECT_EQ(bag.GetBricks().GetSize(), 1u);
    }
}

TEST_F(BagLoaderTest, TheBrandSetsTheDefaultColourAndOnlyBrandBagsReadTheirGrid)
{
    folder.Write(
        "bags/brontel/Info.baxml",
        "<BAXML versionMajor=\"1\"><Bag name=\"B\" brand=\"Brontel\" brandFilter=\"true\"/></BAXML>");
    // The row names no material, so the brick shows the default colour of the brand, which is 21
    // for Brontel. The missing quantity gives x0.
    folder.Write("bags/brontel/a.paxml", BagFile("\t\t<Brick designID=\"3003\"/>\r\n"));
    folder.Write("bags/brontel/MaterialSelector.xml", "<S><Grid><Material id=\"23\"/></Grid></S>");
    ASSERT_TRUE(Load("bags/brontel"));
    EXPECT_EQ(DescribeBrickPaletteBagLoaderPAXML(bag), (std::vector<std::string>{"3003/21,/ x0"}));
    ASSERT_EQ(bag.materialGrid.solidRows.GetSize(), 1u);
    EXPECT_EQ(bag.materialGrid.solidRows[0][0], Blue);

    BrickPalette::Bag other;
    // The grid file is the same as in the Brontel folder, but this description does not set
    // brandFilter, so the grid must stay empty.
    folder.Write("bags/kiv/Info.baxml", KIVInfo);
    folder.Write("bags/kiv/a.paxml", BagFile("\t\t<Brick designID=\"3003\"/>\r\n"));
    folder.Write("bags/kiv/MaterialSelector.xml", "<S><Grid><Material id=\"23\"/></Grid></S>");
    ASSERT_TRUE(
        BrickPaletteBagLoaderPAXML().Load(*folder.Open("bags/kiv"), other, folder.Database(), descriptors));
    // Colour 0, the default outside Brontel bags, is no material of the database.
    EXPECT_TRUE(DescribeBrickPaletteBagLoaderPAXML(other).empty());
    EXPECT_TRUE(other.materialGrid.IsEmpty());

    // A grid file named in other letter case is not the grid file.
    folder.Write("bags/case/Info.baxml",
                 "<BAXML versionMajor=\"1\"><Bag name=\"C\" brand=\"KIV\" brandFilter=\"1\"/></BAXML>");
    folder.Write("bags/case/materialselector.xml", "<S><Grid><Material id=\"23\"/></Grid></S>");
    BrickPalette::Bag cased;
    // The folder holds no bag file at all, and the load succeeds all the same.
    ASSERT_TRUE(
        BrickPaletteBagLoaderPAXML().Load(*folder.Open("bags/case"), cased, folder.Database(), descriptors));
    EXPECT_TRUE(cased.materialGrid.IsEmpty());
    // One descriptor for each of the three successful loads, although they filled different bags.
    EXPECT_EQ(descriptors.GetSize(), 3u);
}

TEST_F(BagLoaderTest, ABagSavesBackByteForByte)
{
    // The text has to be exactly what Save produces: attributes in this order, SubMaterial rows
    // before Decoration rows, and 3001 ahead of 3040 as in bag order. Changing the input to
    // another valid spelling would break the comparison, not the loader.
    const std::string text = BagFile(
        "\t\t<Brick designID=\"3001\" materialID=\"21\" quantity=\"3\" ItemNos=\"300121 &amp; &quot;x&quot; "
        "\xC3\xA9\"/>\r\n"
        "\t\t<Brick designID=\"3040\" materialID=\"1\" quantity=\"4\">\r\n"
        "\t\t\t<SubMaterial surfaceID=\"2\" materialID=\"21\"/>\r\n"
        "\t\t\t<Decoration surfaceID=\"1\" decorationID=\"11\"/>\r\n"
        "\t\t</Brick>\r\n");
    folder.Write("bags/basic/Info.baxml", KIVInfo);
    folder.Write("bags/basic/a.paxml", text);
    ASSERT_TRUE(Load());
    ASSERT_EQ(bag.GetBricks().GetSize(), 2u);
    // Item numbers are UTF-8 text both ways.
    const BrickPalette::Brick& first = *bag.GetBricks().begin()->first;
    // Picks the 3001 brick from either position, so this check does not depend on the sort order.
    // It needs the two entries asserted above.
    const BrickPalette::Brick& brick2x4 =
        first.GetDesignID() == 3001 ? first : *(++bag.GetBricks().begin())->first;
    // The length counts bytes, not characters: 6 digits, a space, the ampersand, a space, 3 for
    // the quoted x, a space and 2 for the accented letter make 15.
    EXPECT_EQ(brick2x4.itemNos, DecodeString(TextEncoding::UTF8, "300121 & \"x\" \xC3\xA9", 15));

    Path target;
    target.SetFromElement(folder.Open("bags").Get());
    ASSERT_TRUE(target.Append(String("saved.paxml")));
    // Old content is put there first, so Save has to replace the file and not append to it.
    folder.Write("bags/saved.paxml", "old content");
    ASSERT_TRUE(BrickPaletteBagLoaderPAXML().Save(target, bag));
    const std::string saved = folder.Read("bags/saved.paxml");
    EXPECT_EQ(saved, text);

    // Saving into a folder that is gone fails and writes nothing.
    folder.Write("bags/gone/x", "");
    Path lost;
    // The path must be taken while the folder still exists, since it comes from the opened
    // directory.
    lost.SetFromElement(folder.Open("bags/gone").Get());
    ASSERT_TRUE(lost.Append(String("lost.paxml")));
    folder.Remove("bags/gone");
    EXPECT_FALSE(BrickPaletteBagLoaderPAXML().Save(lost, bag));
}

TEST_F(BagLoaderTest, EveryPartWithChildRowsIsWrittenWithItsRows)
{
    BrickPalette::Part part;
    part.designID = 3040;
    part.materials = {1, 0, 0};
    String plain;
    // With false the element is a Part, indented three tabs, without quantity or item numbers.
    // Only the first material becomes an attribute; the zeros behind it produce no SubMaterial
    // rows, so the element closes itself.
    BrickPaletteBagLoaderPAXML::WritePartElement(plain, part, false, 0, String());
    EXPECT_EQ(ToStd(plain), "\t\t\t<Part designID=\"3040\" materialID=\"1\"/>\r\n");
    // Five decorations against three materials: the decoration rows must follow the length of
    // their own list, or surface 4 would be lost.
    part.decorations = {0, 0, 0, 0, 11};
    String decorated;
    // With true the element is a Brick with quantity and item numbers. The tab has to be written
    // as &#9;, because an XML parser turns a literal tab inside an attribute into a space.
    BrickPaletteBagLoaderPAXML::WritePartElement(decorated, part, true, 7, String("a\tb"));
    EXPECT_EQ(ToStd(decorated),
              "\t\t<Brick designID=\"3040\" materialID=\"1\" quantity=\"7\" ItemNos=\"a&#9;b\">\r\n"
              "\t\t\t<Decoration surfaceID=\"4\" decorationID=\"11\"/>\r\n"
              "\t\t</Brick>\r\n");
}

} // namespace
} // namespace VARO
