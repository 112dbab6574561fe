/*
 * Checks where MaterialManual takes its materials from and how it orders them. A manual is built
 * on a folder: without a usable Materials.xml it falls back to the built-in table, otherwise the
 * entries of the file count. Lookups by material id report success and fill an output argument, so
 * the tests preset that argument to tell a written value from one left alone. The display order is
 * a static function of the id and needs no manual.
 */
#include "BrickDatabase/MaterialManual.h"

#include "Base/BasicSet.h"
#include "BrickDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VARO;
using namespace VARO::BrickDatabaseTest;

namespace {

// Takes channels as bytes from 0 to 255, while Color holds fractions: 180 is expected as 180 /
// 255, about 0.706.
void ExpectColor(const Color& color, int red, int green, int blue, int alpha)
{
    EXPECT_FLOAT_EQ(color.r, red / 255.0f);
    EXPECT_FLOAT_EQ(color.g, green / 255.0f);
    EXPECT_FLOAT_EQ(color.b, blue / 255.0f);
    EXPECT_FLOAT_EQ(color.a, alpha / 255.0f);
}

TEST(MaterialManualTest, WithoutMaterialsFileTheBuiltInTableIsUsed)
{
    TemporaryFolder folder;
    RefPointer<MaterialManual> materials = Make<MaterialManual>(folder.Open().Get());
    EXPECT_EQ(materials->GetMaterials().GetSize(), MaterialManual::BuiltInMaterialCount);
    ExpectColor(*materials->GetMaterialColor(21), 180, 0, 0, 255);
    ExpectColor(*materials->GetMaterialColor(40), 238, 238, 238, 150);
    // Preset to another type than the expected one, so the check fails if the lookup succeeds
    // without writing.
    MaterialManual::MaterialType type = MaterialManual::glitter;
    ASSERT_TRUE(materials->GetMaterialType(21, type));
    EXPECT_EQ(type, MaterialManual::shinyPlastic);
    ASSERT_TRUE(materials->GetMaterialType(129, type));
    EXPECT_EQ(type, MaterialManual::glitter);
    EXPECT_TRUE(materials->HasMaterial(100001));
    EXPECT_FALSE(materials->HasMaterial(214));
    EXPECT_TRUE(materials->GetCurrentMaterials().IsEmpty());

    MaterialManual::Properties properties;
    ASSERT_TRUE(materials->GetMaterialProperties(21, properties));
    // Ambient is a tenth of the material colour, here 0.1 * 180 / 255 for red, but its alpha stays
    // 1 and is not scaled along.
    EXPECT_FLOAT_EQ(properties.ambient.r, 0.1f * 180 / 255.0f);
    EXPECT_FLOAT_EQ(properties.ambient.a, 1.0f);
    EXPECT_FLOAT_EQ(properties.shininess, 100.0f);
    // A failed lookup has to leave the caller's properties as they were, hence the odd value of 7.
    MaterialManual::Properties untouched;
    untouched.shininess = 7.0f;
    EXPECT_FALSE(materials->GetMaterialProperties(214, untouched));
    EXPECT_FLOAT_EQ(untouched.shininess, 7.0f);
}

TEST(MaterialManualTest, MaterialsFileAttributes)
{
    // Declared outside the block so that the manual outlives the fixture folder; the lookups below
    // have to work from what was already read.
    RefPointer<MaterialManual> materials;
    {
        FixtureCopy fixture;
        materials = Make<MaterialManual>(fixture.Open().Get());
    }
    // Seven "Material" children carry a MatID; the one without is skipped.
    EXPECT_EQ(materials->GetMaterials().GetSize(), 7u);
    ExpectColor(*materials->GetMaterialColor(5), 0, 0, 0, 255);
    ExpectColor(*materials->GetMaterialColor(21), 180, 0, 0, 255);
    MaterialManual::MaterialType type = MaterialManual::shinyPlastic;
    ASSERT_TRUE(materials->GetMaterialType(300, type));
    EXPECT_EQ(type, MaterialManual::glitter);
    // "glittery" is no type name: the default stays.
    ASSERT_TRUE(materials->GetMaterialType(301, type));
    EXPECT_EQ(type, MaterialManual::shinyPlastic);
    ASSERT_TRUE(materials->GetMaterialType(131, type));
    EXPECT_EQ(type, MaterialManual::shinySteel);
    EXPECT_EQ(materials->GetCurrentMaterials().GetSize(), 2u);
}

TEST(MaterialManualTest, UnreadableMaterialsFileFallsBackWithATrace)
{
    TemporaryFolder folder;
    // The text breaks off inside a tag, so the file exists but is not well-formed XML.
    folder.Write("Materials.xml", "<Materials><Material MatID=\"1\"");
    Testing::TraceLines trace;
    RefPointer<MaterialManual> materials = Make<MaterialManual>(folder.Open().Get());
    EXPECT_EQ(materials->GetMaterials().GetSize(), MaterialManual::BuiltInMaterialCount);
    EXPECT_TRUE(trace.Contains("Materials.xml"));
}

TEST(MaterialManualTest, DisplayOrder)
{
    EXPECT_EQ(MaterialManual::GetMaterialOrder(26), 0u);
    EXPECT_EQ(MaterialManual::GetMaterialOrder(199), 1u);
    EXPECT_EQ(MaterialManual::GetMaterialOrder(310), 170u);
    EXPECT_EQ(MaterialManual::GetMaterialOrder(8), 179u);
    // Both 8 and 100001 get their id plus 171, that is 179 and 100172, which puts them behind 310
    // at 170.
    EXPECT_EQ(MaterialManual::GetMaterialOrder(100001), 100001u + 171u);

    // The set sorts by display order, not by number: 26 comes first although 8 and 21 are smaller.
    BasicSet<u32, MaterialManual::OrderedMaterialLess> ordered;
    for (u32 id : {8u, 310u, 26u, 21u})
        ordered.Insert(id);
    std::vector<u32> ids(ordered.begin(), ordered.end());
    EXPECT_EQ(ids, (std::vector<u32>{26, 21, 310, 8}));
}

} // namespace
