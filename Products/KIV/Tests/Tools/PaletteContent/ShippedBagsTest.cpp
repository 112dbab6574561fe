#include "BrickDatabase/Primitive.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "KIVLib/Core/DescriptionBrickFilter.h"
#include "KIVLib/Core/MaterialGrid.h"
#include "PaletteContent/PaletteContentTable.h"
#include "Resources/XMLDOM.h"
#include "ShippedContent.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace VARO::PaletteContentTest {
namespace {

u32 TotalQuantity(const PaletteContentTable::Brand& brand)
{
    u32 total = 0;
    for (const PaletteContentTable::BagFile& file : brand.bagFiles)
        for (const PaletteContentTable::Entry& entry : file.entries)
            total += entry.quantity;
    return total;
}

u32 TotalQuantity(const BrickPalette::Bag& bag)
{
    u32 total = 0;
    for (const auto& entry : bag.GetBricks())
        total += entry.second;
    return total;
}

class ShippedBagsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(shipped.loaded); }

    // The brand's bag as the application loads it from the asset folder.
    bool LoadBag(const PaletteContentTable::Brand& brand, BrickPalette::Bag& bag)
    {
        RefPointer<Directory> folder = OpenAssets("Palettes");
        folder = folder ? folder->OpenDirectory(String(brand.folder), false) : folder;
        PaletteNames names;
        return folder && BrickPaletteBagLoaderPAXML().Load(*folder, bag, *shipped.database, names);
    }

    // Every design of the library that bends: a part of more than one bone.
    std::set<u32> FlexibleDesigns() const
    {
        BrickDatabase& database = *shipped.database;
        BasicArray<u32> designs;
        database.GetDesignIDs(designs);
        std::set<u32> flexible;
        for (u32 design : designs)
        {
            const BrickDatabase::Brick* record = database.GetBrick(design);
            if (!record)
                continue;
            for (const BrickDatabase::Part& part : record->parts)
            {
                const Primitive* primitive = database.GetPrimitive(part.designID);
                if (primitive && primitive->GetBones().GetSize() > 1)
                    flexible.insert(design);
            }
        }
        return flexible;
    }

    ShippedDatabase& shipped = ShippedDatabase::Get();
};

// Every brick of every bag file is backed by the database: the loader drops nothing (each
// drop writes a trace line), so the bag holds all the quantities the table lists.
TEST_F(ShippedBagsTest, EveryBagLoadsWholeWithItsDescription)
{
    for (const PaletteContentTable::Brand& brand : PaletteContentTable::GetBrands())
    {
        SCOPED_TRACE(brand.folder);
        BrickPalette::Bag bag;
        Testing::VerboseTraceLines trace;
        EXPECT_TRUE(LoadBag(brand, bag));
        EXPECT_EQ(trace.Text(), "");
        EXPECT_EQ(ToStd(bag.name), brand.bagName);
        EXPECT_EQ(bag.brand, static_cast<s32>(brand.brand));
        EXPECT_TRUE(bag.countable);
        EXPECT_TRUE(bag.brandFilter);
        EXPECT_EQ(TotalQuantity(bag), TotalQuantity(brand));
        EXPECT_GT(bag.GetBricks().GetSize(), 20u);
        // The brand-defining bag brings its brand's colour grid.
        EXPECT_TRUE(bag.materialGrid.HasCurrentRows());
    }
}

// Play ball throws balls from the launchers of a model: the shipped bags of every brand
// offer them, and no bag offers the ball itself, which only the view mode makes.
TEST_F(ShippedBagsTest, EveryBrandOffersTheLaunchersAndNoBagTheBall)
{
    for (const PaletteContentTable::Brand& brand : PaletteContentTable::GetBrands())
    {
        SCOPED_TRACE(brand.folder);
        BrickPalette::Bag bag;
        ASSERT_TRUE(LoadBag(brand, bag));
        std::map<u32, u32> launcherColours;
        for (const auto& entry : bag.GetBricks())
        {
            EXPECT_NE(entry.first->designID, 3u) << "the ball";
            if (entry.first->designID == 41533 || entry.first->designID == 43121)
                ++launcherColours[entry.first->designID];
        }
        // The Brontel bag tells bricks apart by shape alone: one entry a design.
        const u32 colours = brand.brand == BrontelBrand ? 1u : 2u;
        EXPECT_GE(launcherColours[41533], colours);
        EXPECT_GE(launcherColours[43121], colours);
    }
}

// A new builder finds the string, the hose and every other design that bends in their own
// brand's box, by the name the search is given, and takes it out as a brick that bends.
TEST_F(ShippedBagsTest, EveryBrandOffersEveryDesignThatBendsFoundByItsName)
{
    const std::set<u32> flexible = FlexibleDesigns();
    for (u32 design : {63141u, 73590u, 58124u})
        EXPECT_EQ(flexible.count(design), 1u) << design;
    for (const PaletteContentTable::Brand& brand : PaletteContentTable::GetBrands())
    {
        SCOPED_TRACE(brand.folder);
        BrickPalette::Bag bag;
        ASSERT_TRUE(LoadBag(brand, bag));
        std::set<u32> offered;
        for (const auto& entry : bag.GetBricks())
        {
            const BrickPalette::Brick& brick = *entry.first;
            const u32 design = static_cast<u32>(brick.designID);
            if (!flexible.count(design))
                continue;
            SCOPED_TRACE(design);
            offered.insert(design);
            EXPECT_TRUE(brick.IsFlexible());
            const String name = shipped.database->GetDesignName(design);
            ASSERT_FALSE(name.IsEmpty());
            EXPECT_TRUE(DescriptionBrickFilter(shipped.database.Get(), name).Accepts(&brick));
            if (design == 63141)
            {
                EXPECT_TRUE(DescriptionBrickFilter(shipped.database.Get(), String("string")).Accepts(&brick));
            }
        }
        EXPECT_EQ(offered, flexible);
    }
}

// Each grid names its width and only colours the database knows and offers today, so the
// grid lays them out in the solid, transparent and metallic groups and none as legacy.
TEST_F(ShippedBagsTest, EveryGridHasAWidthAndOnlyKnownCurrentColours)
{
    for (const PaletteContentTable::Brand& brand : PaletteContentTable::GetBrands())
    {
        SCOPED_TRACE(brand.folder);
        RefPointer<Directory> folder = OpenAssets("Palettes");
        folder = folder ? folder->OpenDirectory(String(brand.folder), false) : folder;
        ASSERT_TRUE(folder);
        RefPointer<File> file = folder->OpenFile(String("MaterialSelector.xml"), ModeRead, false, nullptr);
        ASSERT_TRUE(file);
        RefPointer<XMLDOM> document = Make<XMLDOM>();
        ASSERT_TRUE(document->Load(file.Get()));
        u32 listed = 0;
        for (const RefPointer<XMLDOMNode>& grid : document->GetChildren())
        {
            ASSERT_EQ(ToStd(grid->GetName()), "Grid");
            String widthText;
            u32 width = 0;
            u32 pos = 0;
            ASSERT_TRUE(grid->GetAttribute(String("width"), widthText));
            ASSERT_TRUE(widthText.ParseUInt32(width, pos));
            EXPECT_NE(width, 0u);
            for (const RefPointer<XMLDOMNode>& material : grid->GetChildren())
            {
                String idText;
                u32 id = 0;
                pos = 0;
                ASSERT_TRUE(material->GetAttribute(String("id"), idText));
                ASSERT_TRUE(idText.ParseUInt32(id, pos));
                EXPECT_TRUE(shipped.database->HasMaterial(id)) << id;
                ++listed;
            }
        }
        EXPECT_EQ(listed, brand.gridMaterials.GetSize());

        MaterialGrid grid;
        file = folder->OpenFile(String("MaterialSelector.xml"), ModeRead, false, nullptr);
        ASSERT_TRUE(grid.Load(file.Get(), *shipped.database));
        EXPECT_EQ(grid.solid.GetSize() + grid.transparent.GetSize() + grid.metallic.GetSize(), listed);
        EXPECT_TRUE(grid.legacy.IsEmpty());
        EXPECT_FALSE(grid.solid.IsEmpty());
        EXPECT_FALSE(grid.transparent.IsEmpty());
        EXPECT_FALSE(grid.metallic.IsEmpty());
        for (const MaterialGrid::Rows* rows : {&grid.solidRows, &grid.transparentRows, &grid.metallicRows})
            for (const BasicArray<u32>& row : *rows)
                EXPECT_EQ(row.GetSize(), brand.gridWidth);
    }
}

} // namespace
} // namespace VARO::PaletteContentTest
