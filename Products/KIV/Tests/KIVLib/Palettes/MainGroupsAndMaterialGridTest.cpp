/*
 * Checks two readers of XML settings: one fills the tables that merge and order main groups, the
 * other sorts materials into rows for a colour grid. The group tables are reached through static
 * functions of BrickPalette, so they are shared by the tests and have to be reset between loads.
 * The grid tests parse text straight into a grid object of their own, except for the last one,
 * which goes through a file. Small helpers copy the results into standard containers so whole
 * tables can be compared at once.
 */
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/MaterialGrid.h"
#include "Resources/XMLDOM.h"
#include "Storage/File.h"

#include "PaletteTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace PaletteTest;

// A sorted std::map makes the comparison independent of the order in which the palette's table is
// walked.
std::map<u32, u32> DisplayMap()
{
    std::map<u32, u32> copy;
    for (const auto& entry : BrickPalette::DisplayMainGroupMap())
        copy[entry.first] = entry.second;
    return copy;
}

// Kept as a vector because here the sequence itself is under test.
std::vector<u32> OrderList()
{
    return std::vector<u32>(BrickPalette::MainGroupOrderList().begin(),
                            BrickPalette::MainGroupOrderList().end());
}

class MainGroupsTest : public ::testing::Test
{
protected:
    // Replaces the settings file and then opens the folder for the loader. The loader's verdict is
    // returned unchecked, since some tests expect it to fail.
    bool Load(const std::string& xml)
    {
        folder.Write("db/MainGroupDividers/MainGroups.xml", xml);
        return BrickPalette::LoadMainGroupMap(*folder.Open("db"));
    }

    // The tables outlast a single test, so the fixture carries their reset with it.
    PaletteStateReset reset;
    PaletteFolder folder;
};

TEST_F(MainGroupsTest, MergeListsMapEveryNumberToTheirValueAndTheOrderFollowsTheList)
{
    // Commas and spaces both separate numbers, and a 0 in a list is dropped. The first Merge sends
    // 10, 11, 12 and 13 to 10; the second then sends 12, 14 and 15 to 12, overwriting the earlier
    // entry for 12.
    EXPECT_TRUE(
        Load("<Groups><Merge value=\"10\" merge=\"11, 12 0,13\"/><Merge value=\"12\" merge=\"14 15\"/>"
             "<Other/><OrderList order=\"12, 10,12 0 7\"/><OrderList order=\"99\"/></Groups>"));
    // 12 was merged under 10 first, then became a value of its own.
    EXPECT_EQ(DisplayMap(), (std::map<u32, u32>{{10, 10}, {11, 10}, {12, 12}, {13, 10}, {14, 12}, {15, 12}}));
    // The repeated 12 and the 0 are left out, and the second OrderList with 99 has no effect.
    EXPECT_EQ(OrderList(), (std::vector<u32>{12, 10, 7}));
    EXPECT_EQ(BrickPalette::GetMainGroupOrder(10), 1u);
    // A listed group gets its index, so 10 gives 1. An unlisted one gets the list's length plus
    // its own number, which puts it behind the listed ones.
    EXPECT_EQ(BrickPalette::GetMainGroupOrder(5), 3u + 5u);
    EXPECT_EQ(BrickPalette::GetDisplayMainGroup(13), 10u);
    // A number without an entry in the map stands for itself.
    EXPECT_EQ(BrickPalette::GetDisplayMainGroup(99), 99u);
}

// Loading does not roll back. With a value of 0 in the second Merge, the entries for 1 and 2 from
// the first stay, while the OrderList behind the fault is not read, so the order stays empty.
TEST_F(MainGroupsTest, AFaultyFileStopsWhereItFailsAndKeepsWhatCameBefore)
{
    struct Case
    {
        const char* name;
        const char* xml;
        std::map<u32, u32> map;
    };
    // The case without a file has to come first: the folder lives through the whole loop, and
    // later cases leave their file in it.
    const Case cases[] = {
        {"no file", nullptr, {}},
        {"not XML", "<Groups>", {}},
        {"a value of 0",
         "<G><Merge value=\"1\" merge=\"2\"/><Merge value=\"0\" merge=\"3\"/><OrderList order=\"1\"/></G>",
         {{1, 1}, {2, 1}}},
        {"an empty merge", "<G><Merge value=\"4\" merge=\"\"/><OrderList order=\"1\"/></G>", {}},
        {"no order list", "<G><Merge value=\"4\" merge=\"5\"/></G>", {{4, 4}, {5, 4}}},
        {"an empty order", "<G><OrderList order=\"\"/></G>", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the entries of one case would still be in the static map when the next is
        // compared.
        PaletteStateReset::Reset();
        if (c.xml)
            EXPECT_FALSE(Load(c.xml));
        else
            EXPECT_FALSE(BrickPalette::LoadMainGroupMap(*folder.Open("db")));
        EXPECT_EQ(DisplayMap(), c.map);
        EXPECT_TRUE(OrderList().empty());
    }
}

TEST_F(MainGroupsTest, AnUnlistedGroupSortsAfterTheListedOnesUpTo999)
{
    std::string order;
    // Makes 997 entries, 1000 to 1996, so that adding a small group number to the list's length
    // passes the limit.
    for (u32 group = 1000; group < 1997; ++group)
        order += std::to_string(group) + " ";
    EXPECT_TRUE(Load("<G><OrderList order=\"" + order + "\"/></G>"));
    EXPECT_EQ(OrderList().size(), 997u);
    // 997 + 5 = 1002 is cut to 999, while 997 + 1 = 998 stays below the limit. Group 1996 is the
    // last listed one and keeps its index, 996.
    EXPECT_EQ(BrickPalette::GetMainGroupOrder(5), 999u);
    EXPECT_EQ(BrickPalette::GetMainGroupOrder(1), 998u);
    EXPECT_EQ(BrickPalette::GetMainGroupOrder(1996), 996u);
}

class MaterialGridTest : public ::testing::Test
{
protected:
    // Hands over a document that is already parsed, so these tests need no file. A parse failure
    // is noted but does not stop the test.
    MaterialGrid Read(const std::string& xml)
    {
        RefPointer<XMLDOM> document = Make<XMLDOM>();
        EXPECT_TRUE(document->Parse(AString(xml.c_str())));
        MaterialGrid grid;
        grid.Read(*document, folder.Database());
        return grid;
    }

    static std::string Materials(std::initializer_list<u32> ids)
    {
        std::string text;
        for (u32 id : ids)
            text += "<Material id=\"" + std::to_string(id) + "\"/>";
        return text;
    }

    // Filler zeros are copied too, so comparisons see the padding.
    static std::vector<std::vector<u32>> Rows(const MaterialGrid::Rows& rows)
    {
        std::vector<std::vector<u32>> copy;
        for (const auto& row : rows)
            copy.emplace_back(row.begin(), row.end());
        return copy;
    }

    PaletteFolder folder;
};

TEST_F(MaterialGridTest, TenSolidColoursMakeARowOfEightAndOneOfTwoFilledWithZeros)
{
    const MaterialGrid grid =
        Read("<S><Grid>" + Materials({2, 3, 4, 5, 6, 7, 1, 21, 23, 26}) + "</Grid></S>");
    const auto rows = Rows(grid.solidRows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 8u);
    EXPECT_EQ(rows[1].size(), 8u);
    // Eight of the ten colours fill the first row; the remaining two leave 8 - 2 = 6 cells as 0.
    EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), 0u), 6);
    EXPECT_TRUE(grid.transparentRows.IsEmpty());
    // The built-in order, not the file's: white comes before red.
    EXPECT_LT(std::find(rows[0].begin(), rows[0].end(), White) - rows[0].begin(),
              std::find(rows[0].begin(), rows[0].end(), Red) - rows[0].begin());
}

TEST_F(MaterialGridTest, WidthsAndGroups)
{
    struct Case
    {
        const char* name;
        std::string xml;
        u32 rowWidth;
    };
    // The last width that can be read counts for the whole grid, even when it stands on a Grid
    // without materials. "wide" therefore leaves the earlier 4 in force, and a lone 0 falls back
    // to the default of 8.
    const Case cases[] = {
        {"no width", "<S><Grid>" + Materials({1}) + "</Grid></S>", 8},
        {"the later width", "<S><Grid width=\"3\">" + Materials({1}) + "</Grid><Grid width=\"5\"/></S>", 5},
        {"an unreadable width",
         "<S><Grid width=\"4\"/><Grid width=\"wide\">" + Materials({1}) + "</Grid></S>", 4},
        {"a width of 0", "<S><Grid width=\"0\">" + Materials({1}) + "</Grid></S>", 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MaterialGrid grid = Read(c.xml);
        ASSERT_EQ(grid.solidRows.GetSize(), 1u);
        // One material is enough to reveal the width, because its row is filled up to full length.
        EXPECT_EQ(grid.solidRows[0].GetSize(), c.rowWidth);
    }

    // Each material goes to the list of its kind. Red appears three times over two Grid elements
    // but takes one cell. The id 0, the missing id, the unreadable id and the element of another
    // name add nothing. The second Grid has no width, so 2 still applies and each row gets one
    // filler.
    const MaterialGrid grid = Read(
        "<S><Grid width=\"2\">" + Materials({Steel, Glass, OldBrown, Red, Red, 0}) +
        "<Material/><Material id=\"x\"/><Other id=\"1\"/></Grid><Grid>" + Materials({Red}) + "</Grid></S>");
    EXPECT_EQ(Rows(grid.solidRows), (std::vector<std::vector<u32>>{{Red, 0}}));
    EXPECT_EQ(Rows(grid.transparentRows), (std::vector<std::vector<u32>>{{Glass, 0}}));
    EXPECT_EQ(Rows(grid.metallicRows), (std::vector<std::vector<u32>>{{Steel, 0}}));
    EXPECT_EQ(Rows(grid.legacyRows), (std::vector<std::vector<u32>>{{OldBrown, 0}}));
}

TEST_F(MaterialGridTest, AFileThatDoesNotParseLeavesTheGridAsItWas)
{
    folder.Write("grid.xml", "<S><Grid>");
    MaterialGrid grid;
    grid.AddMaterial(Red, folder.Database());
    // Laying out turns the added colour into a row, which gives the failed load something to
    // destroy.
    grid.LayOut(8);
    RefPointer<File> file = folder.Open(".")->OpenFile(String("grid.xml"), ModeRead, false, nullptr);
    ASSERT_TRUE(file);
    // The elements are never closed, so parsing fails. Load must report that before touching the
    // rows; emptying the grid is left to Clear.
    EXPECT_FALSE(grid.Load(file.Get(), folder.Database()));
    EXPECT_EQ(Rows(grid.solidRows).size(), 1u);
    EXPECT_FALSE(grid.IsEmpty());
    grid.Clear();
    EXPECT_TRUE(grid.IsEmpty());
}

} // namespace
} // namespace VARO
