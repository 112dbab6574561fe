/*
 * Places one shipped brick and checks what its accumulation wrapper, the one PlacedBricks stored
 * last, reports about design, materials, decoration, fields, patch visibility and exclusion.
 */
#include "Render/OpenGLRender/GeometryAccumPrimitiveElement.h"

#include "BrickDrawSupport.h"

#include <gtest/gtest.h>

using namespace VARO;
using namespace VARO::Testing;

TEST(GeometryAccumPrimitiveElementTest, ASceneElementAnswersWithItsDesignPartAndFields)
{
    BrickDatabase* library = GetShippedLibrary();
    ASSERT_NE(library, nullptr) << "no db.zok in " << KIVMAKER_ASSETS_FOLDER;
    PlacedBricks placed(library);
    PrimitiveElement* element = placed.Place(3001, 21, Matrix3D());
    ASSERT_NE(element, nullptr);
    const GeometryAccumPrimitiveElement& seen = *placed.GetElements().back();

    EXPECT_FALSE(seen.IsExcluded());
    EXPECT_EQ(seen.GetDesignKey(), 3001u);
    EXPECT_EQ(seen.GetMaterial(0), 21u);
    // Meshes beyond the part's surfaces take its main material; they carry no decoration.
    EXPECT_EQ(seen.GetMaterial(7), 21u);
    EXPECT_EQ(seen.GetDecoration(7), 0u);
    EXPECT_GT(seen.GetFieldCount(), 0u);
    EXPECT_EQ(seen.GetFieldCount(), element->GetFields().GetSize());
    EXPECT_EQ(seen.GetPatchVisibility(0, false, 0, nullptr), 2);

    EXPECT_TRUE(GeometryAccumPrimitiveElement(element, true).IsExcluded());
    // The wrapper was made before the element is hidden here, so the next check passes only if
    // IsExcluded follows the element's present state and not one kept from construction.
    element->SetHidden(true, false, nullptr);
    EXPECT_TRUE(seen.IsExcluded());
    EXPECT_TRUE(GeometryAccumPrimitiveElement(nullptr).IsExcluded());
}
