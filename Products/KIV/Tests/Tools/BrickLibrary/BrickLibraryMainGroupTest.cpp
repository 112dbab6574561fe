#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/MainGroupTable.h"

#include <gtest/gtest.h>

#include <set>

using namespace VARO;

namespace {

// Every design and assembly falls under a group of the table, so each has a heading and a
// divider picture.
TEST(BrickLibraryMainGroupTest, EveryDesignAndAssemblyHasAGroupOfTheTable)
{
    const BrickCatalog catalog = BrickCatalog::MakeLibrary();
    std::set<u32> used;
    for (const BrickDesign& design : catalog.GetDesigns())
    {
        EXPECT_NE(MainGroupTable::Find(design.mainGroup), nullptr) << design.designID;
        used.insert(design.mainGroup);
    }
    for (const BrickAssembly& assembly : catalog.GetAssemblies())
        EXPECT_NE(MainGroupTable::Find(assembly.mainGroup), nullptr) << assembly.designID;
    // No group of the table stands empty.
    for (const MainGroupTable::MainGroup& group : MainGroupTable::GetGroups())
        EXPECT_TRUE(used.count(group.id) == 1) << group.name;
}

// The groups that building instructions tell apart: baseplates, and a figure's parts by how
// they hold to its torso (the torso and its hips, arms, hands, head, legs).
TEST(BrickLibraryMainGroupTest, BaseplatesAndFigurePartsHaveTheirOwnGroups)
{
    const BrickCatalog catalog = BrickCatalog::MakeLibrary();
    struct Case
    {
        u32 designID;
        u32 group;
    };
    const Case cases[] = {{3811, 218},  {3857, 218}, {3867, 218}, {3814, 240}, {3815, 240}, {41879, 240},
                          {3818, 245},  {3819, 245}, {3820, 250}, {3626, 251}, {3816, 252}, {3817, 252},
                          {3001, 202},  {3020, 203}, {3068, 204}, {3039, 205}, {3941, 206}, {3482, 208},
                          {32316, 209}, {4032, 206}, {14417, 207}};
    for (const Case& c : cases)
    {
        const BrickDesign* design = catalog.Find(c.designID);
        ASSERT_NE(design, nullptr) << c.designID;
        EXPECT_EQ(design->mainGroup, c.group) << c.designID;
    }
    EXPECT_EQ(catalog.FindAssembly(75107)->mainGroup, 240u);
    EXPECT_EQ(catalog.FindAssembly(75105)->mainGroup, 208u);
}

// The figure parts show under one heading; every other group heads itself, in table order.
TEST(BrickLibraryMainGroupTest, TheGroupFileMergesTheFigurePartsAndListsTheHeadings)
{
    AString text;
    ASSERT_TRUE(MainGroupTable::WriteMainGroupsXML(text));
    const std::string xml(text.GetData());
    EXPECT_NE(xml.find("<Merge value=\"240\" merge=\"245,250,251,252\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<OrderList order=\"202,203,204,205,206,207,208,209,240,210,218\"/>"),
              std::string::npos)
        << xml;
}

} // namespace
