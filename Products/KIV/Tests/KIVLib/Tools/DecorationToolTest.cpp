/*
 * Exercises the decoration tool with its chooser, and the material tool's chooser, on bricks
 * placed in a small test library. A click on a face that has mapped decorations gives the chooser
 * its target, the chooser fills with previews built from the brick's palette brick, and picking a
 * preview changes one part as one undo step. Bricks from Put have no palette brick, so their
 * choosers stay hidden and only target and position can be checked; PutTwoTiles supplies one for
 * the full path.
 */
#include "KIVLib/Tools/DecorationTool.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Tools/MaterialTool.h"
#include "Support/BrickNumbers.h"
#include "ToolTestSupport.h"
#include "UI/ControlKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VARO {
namespace {

using namespace Testing;

class DecorationToolTest : public ToolFixture
{
protected:
    DecorationToolTest() : ToolFixture("decorationtool") {}

    // Clears the current tool before the base fixture is torn down, so the tool detaches while the
    // manager and view it was initialized with are still there.
    void TearDown() override
    {
        manager->SetCurrentTool(nullptr);
        ToolFixture::TearDown();
    }

    RefPointer<Brick> Put(u32 design, const Vector3& at)
    {
        RefPointer<Brick> brick = PutBrick(design, Translation(at));
        // The view's meshes are rebuilt after the insertion so that they include the new brick
        // before a test points the mouse at it.
        view->RebuildSceneMeshes();
        return brick;
    }

    // A brick of two tiles side by side, made from a palette brick of the same two parts.
    RefPointer<Brick> PutTwoTiles()
    {
        Primitive* primitive = database->GetPrimitive(Tile);
        RefPointer<Brick> brick(creator->CreateBrick(Tile));
        paletteBrick = Make<BrickPalette::Brick>();
        EXPECT_TRUE(paletteBrick->SetDesignID(Tile, *database));
        // Each pass adds a real part to the brick and a matching pattern to the palette brick.
        // Both lists therefore keep the same order, and index 1 means the tile at x = 1.6 in
        // either one.
        for (const float x : {0.0f, 1.6f})
        {
            RefPointer<Part> part(creator->CreatePart(primitive));
            part->SetBrick(brick.Get());
            PlaceElements(*creator, primitive, *part, Translation(Vector3(x, 0.0f, 0.0f)));
            part->SetMaterials(BasicArray<u32>{SmallLibrary::kRed, SmallLibrary::kRed});
            RefPointer<BrickPalette::Part> pattern = Make<BrickPalette::Part>();
            pattern->designID = Tile;
            pattern->materials = part->GetMaterials();
            pattern->boneTransformations.Append(Matrix3D());
            paletteBrick->parts.Append(pattern);
        }
        // SetPaletteBrick belongs to KIVBrick rather than Brick, so this relies on the creator
        // making bricks of that type.
        dynamic_cast<KIVBrick*>(brick.Get())->SetPaletteBrick(paletteBrick.Get());
        Scene::ConnectionResult result;
        scene->Insert(brick.Get(), result);
        view->RebuildSceneMeshes();
        return brick;
    }

    u32 UndoSteps() const { return undo->GetUndoStack().GetSize(); }
    u32 MappedCount(u32 design, u32 surface) const
    {
        // The mapping can hold several entries for one design and surface pair, and the length of
        // the equal range is their number. A pair without entries gives an empty range and so 0.
        const auto range = database->GetDecorationMapping().EqualRange(MakePair(design, surface));
        return static_cast<u32>(std::distance(range.first, range.second));
    }

    FakeControlKitServices services;
    // Held by the fixture so that the palette brick stays alive after PutTwoTiles returns.
    RefPointer<BrickPalette::Brick> paletteBrick;
    RefPointer<DecorationTool> decorations = Make<DecorationTool>();
};

TEST_F(DecorationToolTest, OnlyMappedFacesLightUpAndAClickOpensTheChooserUpAndLeftOfThePress)
{
    ASSERT_TRUE(decorations->Initialize(view.Get(), controls.Get(), manager.Get()));
    const RefPointer<Brick> tile = Put(Tile, Vector3(-3.2f, 0.0f, 0.0f));
    const RefPointer<Brick> plain = Put(Brick2x4, Vector3(3.2f, 0.0f, 0.0f));
    // Checks the library data the test rests on: without a mapped tile face and an unmapped brick
    // face, the expectations below would prove nothing.
    ASSERT_GT(MappedCount(Tile, TopSurface), 0u);
    ASSERT_EQ(MappedCount(Brick2x4, TopSurface), 0u);
    Attach(decorations.Get());

    EXPECT_TRUE(decorations->IsSurfacePickable(ElementOf(tile.Get()), TopSurface));
    EXPECT_FALSE(decorations->IsSurfacePickable(ElementOf(tile.Get()), 0));
    EXPECT_FALSE(decorations->IsSurfacePickable(ElementOf(plain.Get()), TopSurface));
    MoveTo(ScreenOf(plain.Get()));
    EXPECT_EQ(decorations->GetHoverElement(), nullptr) << "a face without decorations does not light up";
    MoveTo(ScreenOf(tile.Get()));
    EXPECT_EQ(decorations->GetHoverElement(), ElementOf(tile.Get()));
    EXPECT_EQ(decorations->GetHoverSurface(), static_cast<int>(TopSurface));

    // Controls stand on whole pixels.
    const Vector2 centre = ScreenOf(tile.Get());
    // Rounding first lets the chooser's position be compared exactly: a press at (400, 300) must
    // put it at (390, 290).
    const Vector2 at(std::round(centre.x), std::round(centre.y));
    Press(at);
    Release(at);
    DecorationToolControl* chooser = decorations->GetControl();
    EXPECT_EQ(chooser->GetTargetElement(), ElementOf(tile.Get()));
    EXPECT_EQ(decorations->GetPressPosition(), at);
    // The tile carries no palette brick, so the chooser stays empty and keeps its place.
    EXPECT_FALSE(chooser->IsVisible());
    EXPECT_EQ(chooser->GetPosition(), at + Vector2(-10.0f, -10.0f));

    const Vector2 other = ScreenOf(plain.Get());
    Press(other, kRight);
    Release(other, kRight);
    EXPECT_EQ(decorations->GetPressPosition(), other) << "any button moves the press point";
    EXPECT_EQ(chooser->GetTargetElement(), ElementOf(tile.Get())) << "but only the left one clicks";
}

TEST_F(DecorationToolTest, TheChosenDecorationGoesToThePickedPartOnly)
{
    ASSERT_TRUE(decorations->Initialize(view.Get(), controls.Get(), manager.Get()));
    manager->SetSceneControl(view.Get());
    const RefPointer<Brick> brick = PutTwoTiles();
    Part* first = brick->GetParts()[0].Get();
    Part* second = brick->GetParts()[1].Get();
    PrimitiveElement* picked = second->GetElements()[0].Get();
    DecorationToolControl* chooser = decorations->GetControl();

    // The target is set directly instead of by a click, which lets the test name the second tile's
    // element without aiming at it.
    ASSERT_TRUE(chooser->SetTargetBrick(picked, TopSurface));
    MatrixLayoutControl* previews = chooser->GetMatrix();
    ASSERT_EQ(previews->GetNumberOfControls(), MappedCount(Tile, TopSurface) + 1) << "one per decoration, one plain";
    EXPECT_EQ(chooser->GetSize(), chooser->SizeFor(previews->GetNumberOfControls()));
    auto* firstPreview = dynamic_cast<BricksControl*>(previews->GetControlsBegin()->Get());
    ASSERT_NE(firstPreview, nullptr);
    // Part index 1 is the second tile, the one that was picked, because PutTwoTiles appended its
    // pattern second.
    const BasicArray<u32>& shown = firstPreview->GetFirstBrickRecord()->GetPartDecorations(1);
    // The list is indexed by surface, so it must reach past TopSurface before that entry is read.
    ASSERT_GT(shown.GetSize(), TopSurface);
    const u32 decoration = shown[TopSurface];
    EXPECT_NE(decoration, 0u) << "the preview shows the decoration on the picked part";

    chooser->OnItemClicked(firstPreview, Vector2(), 0);
    EXPECT_EQ(second->GetDecoration(TopSurface), decoration);
    EXPECT_EQ(first->GetDecoration(TopSurface), 0u) << "the other tile of the same design keeps its face";
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_FALSE(chooser->IsVisible());
    undo->Undo();
    EXPECT_EQ(second->GetDecoration(TopSurface), 0u);

    // The chooser closed after the choice above, so it is opened again with the tool attached.
    // Clearing the current tool then has something to detach from.
    Attach(decorations.Get());
    ASSERT_TRUE(chooser->SetTargetBrick(picked, TopSurface));
    EXPECT_TRUE(chooser->IsVisible());
    manager->SetCurrentTool(nullptr);
    EXPECT_FALSE(chooser->IsVisible()) << "leaving the tool closes its chooser";
}

TEST_F(DecorationToolTest, DecorationChooserSizesFollowThePreviewCount)
{
    const RefPointer<DecorationToolControl> chooser = Make<DecorationToolControl>(controls.Get(), manager.Get(), 8);
    struct Case
    {
        u32 previews;
        Vector2 size;
    };
    // The sizes fit 64 per preview plus a border of 30 across and 14 down, with at most eight in a
    // row. Four previews give 4 * 64 + 30 = 286 by 78, and ten need a second row, so 2 * 64 + 14 =
    // 142. Sixty-one would fill eight rows, but the height stops at six: 6 * 64 + 14 = 398.
    const Case cases[] = {{4, Vector2(286, 78)}, {8, Vector2(542, 78)}, {10, Vector2(542, 142)}, {61, Vector2(542, 398)}};
    for (const Case& test : cases)
        EXPECT_EQ(chooser->SizeFor(test.previews), test.size) << test.previews;
}

TEST_F(DecorationToolTest, MaterialChooserOpensUpAndLeftOfThePress)
{
    RefPointer<MaterialTool> tool = Make<MaterialTool>(false, nullptr);
    ASSERT_TRUE(tool->Initialize(view.Get(), controls.Get(), manager.Get(), nullptr));
    const RefPointer<Brick> brick = Put(Brick2x4, Vector3());
    Attach(tool.Get());
    ASSERT_NE(tool->GetMatcher(), nullptr) << "built on the first attach";
    const Vector2 centre = ScreenOf(brick.Get());
    const Vector2 at(std::round(centre.x), std::round(centre.y));
    Press(at);
    Release(at);
    EXPECT_EQ(tool->GetControl()->GetTarget(), ElementOf(brick.Get()));
    EXPECT_EQ(tool->GetControl()->GetPosition(), at + Vector2(-10.0f, -10.0f));
    EXPECT_FALSE(tool->GetControl()->IsVisible()) << "no palette, no variants";
    // A brand change drops the matcher that the attach built, so code that asks for it afterwards
    // must expect null.
    tool->OnBrandChanged(KIVBrand);
    EXPECT_EQ(tool->GetMatcher(), nullptr);
}

} // namespace
} // namespace VARO
