/*
 * Drives the paint bucket and the colour picker with mouse events over one tile seen from straight
 * above, and checks what reaches the part's materials, the undo stack and the swatch. The fixture
 * makes the swatch and tile and works out where the tile shows; a test then makes a tool,
 * initializes it with the manager and attaches it. From there mouse moves reach the tool through
 * the control tree, as they do in the window. The tools share the swatch: the bucket reads its
 * material and the picker writes it. One test needs no tool and checks the highlight's colour rule
 * by itself.
 */
#include "Base/ManualClock.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/Palettes/MaterialItemControl.h"
#include "KIVLib/Tools/SurfaceColorPickerTool.h"
#include "KIVLib/Tools/SurfacePaintBucketTool.h"
#include "Support/BrickNumbers.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VARO {
namespace {

using namespace Testing;

class SurfaceToolsTest : public ToolFixture
{
protected:
    SurfaceToolsTest() : ToolFixture("surfacetools") {}

    void SetUp() override
    {
        // A fatal failure in the base SetUp ends just that function, so without this wrapper the
        // lines below would go on with a view that may not exist.
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        swatch->SetMaterialID(SmallLibrary::kSteel);
        tile = PutBrick(Tile, Translation(Vector3()));
        view->RebuildSceneMeshes();
        // The centre of the tile's box, projected. The camera looks straight down, so this point
        // lies on the top surface, which is what the tests expect to hit.
        onTile = ScreenOf(tile.Get());
    }

    void TearDown() override
    {
        // The test's own reference goes first, before the base fixture takes the scene down.
        tile = nullptr;
        ToolFixture::TearDown();
    }

    Part* TilePart() const { return tile->GetParts()[0].Get(); }
    u32 UndoSteps() const { return undo->GetUndoStack().GetSize(); }
    // The view hears moves only once the mouse is inside it.
    void Enter(const Vector2& at)
    {
        MoveTo(empty);
        MoveTo(at);
    }
    void Click(const Vector2& at)
    {
        Press(at);
        Release(at);
    }

    // Initialized after the base class is constructed, since it uses the base's controls and
    // database.
    RefPointer<MaterialItemControl> swatch = Make<MaterialItemControl>(controls.Get(), database.Get());
    RefPointer<Brick> tile;
    Vector2 onTile;
    // Close to the view's corner, away from the tile at the middle, so a move here means leaving
    // the brick.
    const Vector2 empty{5.0f, 5.0f};
};

TEST_F(SurfaceToolsTest, PaintBucketPreviewLeavesThePartAloneAndAClickPaintsInOneStep)
{
    RefPointer<SurfacePaintBucketTool> bucket = Make<SurfacePaintBucketTool>();
    ASSERT_TRUE(bucket->Initialize(nullptr, manager.Get()));
    bucket->SetSwatch(swatch.Get());
    Attach(bucket.Get());
    // Taken before the mouse comes near the tile, so a preview written into the part would show as
    // a difference.
    const BasicArray<u32> before = TilePart()->GetMaterials();

    Enter(onTile);
    ASSERT_EQ(bucket->GetPreviewElement(), ElementOf(tile.Get()));
    EXPECT_EQ(bucket->GetPreviewSurface(), static_cast<int>(TopSurface));
    EXPECT_TRUE(bucket->IsPreviewShown()) << "the preview is drawn over the surface";
    EXPECT_EQ(TilePart()->GetMaterials(), before) << "what a save or copy reads never holds the preview";
    EXPECT_FALSE(bucket->IsPulsing());
    MoveTo(empty);
    EXPECT_FALSE(bucket->IsPreviewShown());
    EXPECT_EQ(TilePart()->GetMaterials(), before);
    EXPECT_EQ(UndoSteps(), 0u) << "previews record nothing";

    MoveTo(onTile);
    Click(onTile);
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(TilePart()->GetMaterial(TopSurface), SmallLibrary::kSteel);
    // Entry 0 is the body. It stays red because the click paints the entry of the surface under
    // the mouse, here entry 1.
    EXPECT_EQ(TilePart()->GetMaterial(0), SmallLibrary::kRed);
    EXPECT_FALSE(bucket->IsPreviewShown()) << "the surface shows the colour for real";

    Click(onTile);
    EXPECT_EQ(UndoSteps(), 1u) << "painting with the colour the surface has records nothing";
    // Leaving and coming back makes the tool judge the surface afresh, now that it already has the
    // swatch's colour.
    MoveTo(empty);
    MoveTo(onTile);
    EXPECT_FALSE(bucket->IsPreviewShown()) << "a surface of the swatch's colour needs no preview";

    // One undo is enough to get back to the start, because the second click recorded no step.
    undo->Undo();
    EXPECT_EQ(TilePart()->GetMaterials(), before);
    // The mouse still rests on the tile while the tool is let go, and ending it there must not
    // write to the part either.
    manager->SetCurrentTool(nullptr);
    EXPECT_EQ(TilePart()->GetMaterials(), before);
}

TEST_F(SurfaceToolsTest, PaintBucketClearsTheSelectionOnEmptySpaceAndPaintsGroupsAsOneStep)
{
    RefPointer<SurfacePaintBucketTool> bucket = Make<SurfacePaintBucketTool>();
    ASSERT_TRUE(bucket->Initialize(nullptr, manager.Get()));
    bucket->SetSwatch(swatch.Get());
    Attach(bucket.Get());
    view->SetSelection(BasicArray<RefPointer<Part>>{RefPointer<Part>(TilePart())});
    Click(empty);
    EXPECT_TRUE(view->GetSelection().IsEmpty());

    // Paints without the mouse. The step count of 1 below also shows that the click on empty space
    // recorded nothing.
    bucket->ApplyToParts(BasicArray<RefPointer<Part>>{RefPointer<Part>(TilePart())});
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(TilePart()->GetMaterial(0), SmallLibrary::kSteel);
}

TEST_F(SurfaceToolsTest, HighlightPulsesWithTheClock)
{
    // The clock starts away from zero so that the pulse has to count from the hover. Counted from
    // the clock's zero, 5000 ms would give cos(25) = 0.991 and a factor of 0.996 at t = 0, where
    // 1.0 is expected.
    ManualClock clock(5'000'000);
    RefPointer<SurfaceColorPickerTool> picker = Make<SurfaceColorPickerTool>();
    ASSERT_TRUE(picker->Initialize(nullptr, manager.Get()));
    Attach(picker.Get());
    Enter(onTile);
    ASSERT_EQ(picker->GetHoverElement(), ElementOf(tile.Get()));
    EXPECT_TRUE(picker->IsPulsing());
    EXPECT_FALSE(picker->GetHighlight().IsEmpty());
    SurfacePickerMaterial* material = picker->GetPickerMaterial();
    const Color base = material->GetBaseColour();
    EXPECT_NEAR(base.r, 180.0f / 255.0f, 1e-4f) << "a bright red pulses in its own colour";
    // Milliseconds since the hover. At 0.005 radians a millisecond a period lasts about 1257 ms: 0
    // gives the factor 1.0, 314 about 0.6, 628 the low of 0.2, and 1257 is back at 1.0. The last
    // value lies many periods on.
    for (const u64 t : {0ull, 100ull, 314ull, 628ull, 1000ull, 1257ull, 60000ull})
    {
        clock.SetMicroseconds(5'000'000 + t * 1000);
        picker->Update();
        const float f = (std::cos(0.005f * static_cast<float>(t)) + 1.0f) * 0.4f + 0.2f;
        const Color drawn = material->GetDescription().diffuse;
        EXPECT_NEAR(drawn.r, f * base.r, 1e-4f) << t;
        EXPECT_NEAR(drawn.g, f * base.g, 1e-4f) << t;
        // The pulse scales the colour channels and leaves the opacity at 0.6.
        EXPECT_NEAR(drawn.a, 0.6f, 1e-6f) << t;
        EXPECT_GE(f, 0.2f - 1e-6f);
        EXPECT_LE(f, 1.0f + 1e-6f);
    }
    MoveTo(empty);
    EXPECT_FALSE(picker->IsPulsing());
    EXPECT_TRUE(picker->GetHighlight().IsEmpty());
}

TEST_F(SurfaceToolsTest, DarkColoursAreBrightenedForTheHighlight)
{
    struct Case
    {
        Color surface;
        Color base;
    };
    // A dark colour is multiplied by 2.5: 0.2 becomes 0.5, and 0.5 becomes 1.25, which is not cut
    // to 1. Black stays black, as 0 times 2.5 is 0. A red of 0.5 is brightened while a grey of 0.3
    // is not, so the strongest channel alone does not decide. A colour that is left as it is also
    // keeps its alpha, as the 0.8 shows.
    const Case cases[] = {
        {Color(0.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 1.0f)},
        {Color(0.2f, 0.2f, 0.2f, 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f)},
        {Color(0.5f, 0.0f, 0.0f, 1.0f), Color(1.25f, 0.0f, 0.0f, 1.0f)},
        {Color(0.3f, 0.3f, 0.3f, 0.8f), Color(0.3f, 0.3f, 0.3f, 0.8f)},
        {Color(0.7f, 0.0f, 0.0f, 1.0f), Color(0.7f, 0.0f, 0.0f, 1.0f)},
    };
    for (const Case& test : cases)
    {
        const Color base = SurfacePickerMaterial::BaseColourFor(test.surface);
        EXPECT_NEAR(base.r, test.base.r, 1e-5f) << test.surface.r;
        EXPECT_NEAR(base.g, test.base.g, 1e-5f) << test.surface.r;
        EXPECT_NEAR(base.a, test.base.a, 1e-5f) << test.surface.r;
    }
}

TEST_F(SurfaceToolsTest, ColourPickerCopiesTheClickedSurfaceAndFollowsTheBodyForEntryZero)
{
    RefPointer<SurfaceColorPickerTool> picker = Make<SurfaceColorPickerTool>();
    ASSERT_TRUE(picker->Initialize(nullptr, manager.Get()));
    picker->SetSwatch(swatch.Get());
    Attach(picker.Get());
    // Entry 0 is the body and entry 1 the top surface. The swatch starts as steel, so red in it
    // can come from nowhere but the click.
    TilePart()->SetMaterials(BasicArray<u32>{SmallLibrary::kMatte, SmallLibrary::kRed});
    Click(onTile);
    EXPECT_EQ(swatch->GetMaterialID(), SmallLibrary::kRed);
    TilePart()->SetMaterials(BasicArray<u32>{SmallLibrary::kMatte, 0u});
    Click(onTile);
    EXPECT_EQ(swatch->GetMaterialID(), SmallLibrary::kMatte) << "an entry 0 shows the body's material";
    EXPECT_EQ(UndoSteps(), 0u);
}

} // namespace
} // namespace VARO
