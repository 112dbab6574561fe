#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/MainGroupTable.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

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
// they hold to its torso. 240: torsos, hips and short legs, which the figure takes as
// neighbours of the second kind (the torso 3814 is its core by design); 245: arms, the first
// kind; 250: hands, a chain grown from an arm; 251: heads, which hang on the core alone;
// 252: legs, taken with the hips. The skeleton and robot parts play their roles by design and
// stand beside the plain figure's parts of the same kind.
TEST(BrickLibraryMainGroupTest, BaseplatesAndFigurePartsHaveTheirOwnGroups)
{
    const BrickCatalog catalog = BrickCatalog::MakeLibrary();
    struct Case
    {
        u32 designID;
        u32 group;
    };
    const Case cases[] = {{3811, 218},  {3857, 218},  {3867, 218},  {3814, 240},  {3815, 240},  {41879, 240},
                          {3818, 245},  {3819, 245},  {3820, 250},  {3626, 251},  {3816, 252},  {3817, 252},
                          {60115, 240}, {30375, 240}, {6266, 240},  {30376, 240}, {30377, 240}, {6265, 245},
                          {30529, 245}, {3001, 202},  {3020, 203},  {3068, 204},  {3039, 205},  {3941, 206},
                          {3482, 208},  {32316, 209}, {4032, 206},  {14417, 207}, {58124, 210}};
    for (const Case& c : cases)
    {
        const BrickDesign* design = catalog.Find(c.designID);
        ASSERT_NE(design, nullptr) << c.designID;
        EXPECT_EQ(design->mainGroup, c.group) << c.designID;
    }
    EXPECT_EQ(catalog.FindAssembly(75107)->mainGroup, 240u);
    EXPECT_EQ(catalog.FindAssembly(75105)->mainGroup, 208u);
}

// Building instructions never make a step of a baseplate: the group holds the baseplates and
// nothing else.
TEST(BrickLibraryMainGroupTest, OnlyBaseplatesAreInTheBaseplateGroup)
{
    const BrickCatalog catalog = BrickCatalog::MakeLibrary();
    std::set<u32> baseplates;
    for (const BrickDesign& design : catalog.GetDesigns())
        if (design.mainGroup == MainGroupTable::Baseplates)
            baseplates.insert(design.designID);
    for (const BrickAssembly& assembly : catalog.GetAssemblies())
        EXPECT_NE(assembly.mainGroup, MainGroupTable::Baseplates) << assembly.designID;
    EXPECT_EQ(baseplates, (std::set<u32>{3811, 3857, 3867}));
}

// The skeleton figure's parts are told apart by design alone: every list holds at least one
// design of the library, so a skeleton figure of ours is found.
TEST(BrickLibraryMainGroupTest, EverySkeletonFigureRoleHasADesign)
{
    const BrickCatalog catalog = BrickCatalog::MakeLibrary();
    const struct
    {
        const char* role;
        std::vector<u32> designs;
    } roles[] = {{"core", {30375, 6260, 60115, 54275, 53988}},
                 {"first-kind neighbour", {85946, 30529}},
                 {"second-kind neighbour", {6266, 30530, 30376, 53984, 54276}},
                 {"body part", {6265, 30377, 59230, 53989}}};
    for (const auto& role : roles)
    {
        SCOPED_TRACE(role.role);
        u32 found = 0;
        for (const u32 designID : role.designs)
            if (const BrickDesign* design = catalog.Find(designID))
            {
                ++found;
                EXPECT_TRUE(MainGroupTable::IsFigureGroup(design->mainGroup)) << designID;
            }
        EXPECT_GE(found, 1u);
    }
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
