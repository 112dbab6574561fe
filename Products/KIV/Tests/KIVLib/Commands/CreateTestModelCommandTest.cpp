/*
 * Tests the command that replaces the model with one brick for each usable palette entry, laid out
 * on a grid. The grid cell is tested alone first, then the command runs on a real view with a
 * palette filled by the helpers. Results are read back as positions keyed by palette order, and
 * the undo stack shows how many actions were recorded. The remaining cases cover collisions, the
 * filter, the save question, unusable bricks and a refused temporary scene.
 */
#include "KIVLib/Commands/CreateTestModelCommand.h"

#include "../Application/DocumentTestSupport.h"
#include "KIVLib/Core/BrickFilter.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr u32 kTile = 3068;
// Stands for a design that the small library does not have.
constexpr u32 kUnknownDesign = 99999;

// Rejects whatever it is given, so the filtered variant of the command has nothing left to place.
class RejectEveryBrick : public BrickFilter
{
public:
    RejectEveryBrick() : BrickFilter(BagKind) {}
    bool Accepts(const BrickPalette::Brick*) const override { return false; }
};

struct CellCase
{
    // The fields stand in the order in which the grid fills, x, then z, then y, so {401, 1, 0, 1}
    // means x 1, z 0, y 1.
    u32 advances;
    u32 x;
    u32 z;
    u32 y;
};

// A row has 20 cells and a layer 20 rows. 399 advances are 19 * 20 + 19, the last cell of the
// lowest layer, and the 400th goes up to y 1 with x and z back at 0.
TEST(CreateTestModelGridTest, CellsFillRowsThenLayers)
{
    const CellCase cases[] = {{1, 1, 0, 0},  {19, 19, 0, 0}, {20, 0, 1, 0},
                              {399, 19, 19, 0}, {400, 0, 0, 1}, {401, 1, 0, 1}};
    for (const CellCase& c : cases)
    {
        CreateTestModelCommand::GridCell cell;
        for (u32 step = 0; step < c.advances; ++step)
            cell.Advance();
        EXPECT_EQ(cell.x, c.x) << c.advances;
        EXPECT_EQ(cell.z, c.z) << c.advances;
        EXPECT_EQ(cell.y, c.y) << c.advances;
    }
    CreateTestModelCommand::GridCell cell;
    cell.x = 2;
    cell.z = 3;
    cell.y = 1;
    // The pitch scales all three axes alike: 2 * 7.5 = 15, 1 * 7.5 = 7.5 and 3 * 7.5 = 22.5.
    const Vector3 position = cell.GetPosition(7.5f);
    EXPECT_FLOAT_EQ(position.x, 15.0f);
    EXPECT_FLOAT_EQ(position.y, 7.5f);
    EXPECT_FLOAT_EQ(position.z, 22.5f);
}

// The building view over the small library with a palette of small tiles, and the palette
// control whose filter the filtered variant follows.
class CreateTestModelCommandTest : public DocumentFixture<>
{
protected:
    CreateTestModelCommandTest() : DocumentFixture("createtestmodel") {}

    void SetUp() override
    {
        DocumentFixture::SetUp();
        manager->SetBrickConnect(creator.Get());
        paletteControl = new BrickPaletteControl(controls.Get(), nullptr, nullptr, nullptr, false);
    }

    void TearDown() override
    {
        // A test makes only the variants it needs, so either field may be null. The commands let
        // go of the view and the palette control here, before those are torn down.
        for (const RefPointer<CreateTestModelCommand>& command : {allBricks, filteredBricks})
            if (command)
                command->FinalRelease();
        allBricks = nullptr;
        filteredBricks = nullptr;
        // The last reference runs the control's own teardown.
        paletteControl = nullptr;
        DocumentFixture::TearDown();
    }

    // Brick and part designs are given separately, so that a test can pair a known brick with an
    // unknown part. The part gets one material and one identity bone transformation.
    static RefPointer<BrickPalette::Brick> MakePaletteBrick(u32 design, u32 partDesign, u32 material)
    {
        RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
        brick->designID = static_cast<s32>(design);
        RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
        part->designID = partDesign;
        part->materials.Append(material);
        part->boneTransformations.Append(Matrix3D());
        brick->parts.Append(part);
        return brick;
    }

    void OfferBricks(const std::vector<RefPointer<BrickPalette::Brick>>& bricks)
    {
        RefPointer<BrickPalette::Bag> bag = Make<BrickPalette::Bag>();
        bag->name = "tiles";
        bag->brand = static_cast<s32>(KIVBrand);
        for (const RefPointer<BrickPalette::Brick>& brick : bricks)
            bag->AddBrick(*brick, 1, *database);
        palette->AddBag(*bag);
    }

    // Tiles in `count` colours.
    void OfferTiles(u32 count)
    {
        std::vector<RefPointer<BrickPalette::Brick>> bricks;
        // Each tile gets its own material number, 100 to 102 for a count of 3, so no two palette
        // entries are alike.
        for (u32 index = 0; index < count; ++index)
            bricks.push_back(MakePaletteBrick(kTile, kTile, 100 + index));
        OfferBricks(bricks);
    }

    CreateTestModelCommand& AllBricks()
    {
        // The command stays in the field after the call, so that the test can look at it again and
        // TearDown can release it.
        allBricks = new CreateTestModelCommand(view.Get(), paletteControl.Get(), false);
        return *allBricks;
    }

    CreateTestModelCommand& FilteredBricks()
    {
        filteredBricks = new CreateTestModelCommand(view.Get(), paletteControl.Get(), true);
        return *filteredBricks;
    }

    // Where each brick of the model stands, by its palette brick's place in the palette.
    std::map<u32, Vector3> PositionsByPaletteOrder() const
    {
        // Numbers the palette bricks by address in palette order, then finds each model brick's
        // number through the palette brick it was made from. Two model bricks from the same
        // palette brick would share one entry, so the size of the result counts different palette
        // bricks.
        std::map<const PaletteBrick*, u32> order;
        u32 index = 0;
        for (auto it = palette->GetBricksBegin(); it != palette->GetBricksEnd(); ++it)
            order[it->Get()] = index++;
        std::map<u32, Vector3> positions;
        for (const RefPointer<Brick>& brick : view->GetScene()->GetBricks())
        {
            auto* kivBrick = dynamic_cast<KIVBrick*>(brick.Get());
            EXPECT_NE(kivBrick, nullptr);
            if (!kivBrick)
                continue;
            Matrix3D world;
            ElementOf(brick.Get())->GetTransformation(world);
            // A palette brick that is not in this palette makes at() throw, which fails the test.
            positions[order.at(kivBrick->GetPaletteBrick())] = world.GetTranslation();
        }
        return positions;
    }

    static void ExpectAt(const Vector3& actual, float x, float y, float z, u32 index)
    {
        EXPECT_NEAR(actual.x, x, 1e-4f) << index;
        EXPECT_NEAR(actual.y, y, 1e-4f) << index;
        EXPECT_NEAR(actual.z, z, 1e-4f) << index;
    }

    u32 UndoCount() const { return undo->GetUndoStack().GetSize(); }

    RefPointer<BrickPaletteControl> paletteControl;
    RefPointer<CreateTestModelCommand> allBricks;
    RefPointer<CreateTestModelCommand> filteredBricks;
};

TEST_F(CreateTestModelCommandTest, TwentyTilesFillTheFirstRowAndStartTheNext)
{
    // The grid advances before it places, so tile 0 stands in cell 1 at x 7.5 and tile 18 in cell
    // 19 at x 142.5. The twentieth advance wraps, which puts tile 19 at x 0 in the next row, z
    // 7.5.
    OfferTiles(20);
    PutBrick(3001, Matrix3D());
    AllBricks().Do();

    const std::map<u32, Vector3> positions = PositionsByPaletteOrder();
    ASSERT_EQ(positions.size(), 20u) << "the brick of the old model is gone, every tile is there";
    for (u32 index = 0; index < 19; ++index)
        ExpectAt(positions.at(index), 7.5f * static_cast<float>(index + 1), 0.0f, 0.0f, index);
    ExpectAt(positions.at(19), 0.0f, 0.0f, 7.5f, 19);
    // Placing twenty bricks is recorded as a single action.
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_TRUE(allBricks->GetEnable());
}

TEST_F(CreateTestModelCommandTest, ACellWhereTheBrickWouldTouchAnotherIsSkipped)
{
    OfferTiles(2);
    // The last argument replaces the pitch of 7.5 by 1, which is narrower than a tile. The first
    // tile still takes cell 1, and the second has to move along the row until it is clear.
    allBricks = new CreateTestModelCommand(view.Get(), paletteControl.Get(), false, 1.0f);
    allBricks->Do();

    const std::map<u32, Vector3> positions = PositionsByPaletteOrder();
    ASSERT_EQ(positions.size(), 2u);
    ExpectAt(positions.at(0), 1.0f, 0.0f, 0.0f, 0);
    EXPECT_GT(positions.at(1).x, 2.5f) << "a tile is wider than one pitch, so the next cell is taken";
    EXPECT_FLOAT_EQ(positions.at(1).z, 0.0f);
}

TEST_F(CreateTestModelCommandTest, OneUndoTakesEveryTestBrickAway)
{
    OfferTiles(3);
    AllBricks().Do();
    ASSERT_EQ(view->GetScene()->GetBricks().GetSize(), 3u);
    undo->Undo();
    EXPECT_TRUE(view->Empty());
    EXPECT_FALSE(undo->CanUndo());
}

TEST_F(CreateTestModelCommandTest, AFilterThatRejectsEveryBrickGivesAnEmptyModelAndOneAction)
{
    OfferTiles(3);
    PutBrick(3001, Matrix3D());
    paletteControl->GetFilter()->SetFilter(Make<RejectEveryBrick>().Get());

    FilteredBricks().Do();
    EXPECT_TRUE(view->Empty());
    // The insertion is recorded even though it holds no bricks.
    EXPECT_EQ(UndoCount(), 1u);

    // The recorded insertion counts as a change: the new model is not to save it.
    application->answer = 2;
    AllBricks().Do();
    EXPECT_EQ(view->GetScene()->GetBricks().GetSize(), 3u) << "the other variant ignores the filter";
}

TEST_F(CreateTestModelCommandTest, CancellingTheNewModelQuestionChangesNothing)
{
    OfferTiles(3);
    PutBrick(3001, Matrix3D());
    view->SetModified(true);
    // Answer 1 cancels the question and answer 2 goes on without saving. The view must be marked
    // as modified, or nothing would be asked.
    application->answer = 1;

    AllBricks().Do();
    EXPECT_EQ(application->messages.size(), 1u) << "the question was asked";
    ASSERT_EQ(view->GetScene()->GetBricks().GetSize(), 1u);
    EXPECT_EQ(view->GetScene()->GetBricks()[0]->GetDesignID(), 3001u);
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(CreateTestModelCommandTest, BricksWithoutDesignOrPrimitiveAreLeftOutWithoutTakingACell)
{
    // The first brick has no known design, the second has a known design with an unknown part, and
    // the third is usable. It stands at x 7.5, the first cell; if the other two had used cells it
    // would be at 22.5.
    OfferBricks({MakePaletteBrick(kUnknownDesign, kUnknownDesign, 100), MakePaletteBrick(kTile, kUnknownDesign, 101),
                 MakePaletteBrick(kTile, kTile, 102)});
    AllBricks().Do();

    const BasicArray<RefPointer<Brick>>& bricks = view->GetScene()->GetBricks();
    ASSERT_EQ(bricks.GetSize(), 1u);
    Matrix3D world;
    ElementOf(bricks[0].Get())->GetTransformation(world);
    ExpectAt(world.GetTranslation(), 7.5f, 0.0f, 0.0f, 0);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(CreateTestModelCommandTest, WithoutATemporarySceneTheModelIsNotTouched)
{
    OfferTiles(3);
    PutBrick(3001, Matrix3D());
    // With a modified model the question would normally come up, so its absence shows that the
    // command gives up before asking.
    view->SetModified(true);
    physics->refuseScenes = true;

    AllBricks().Do();
    EXPECT_TRUE(application->messages.empty()) << "no new-model question";
    EXPECT_EQ(view->GetScene()->GetBricks().GetSize(), 1u);
    EXPECT_EQ(UndoCount(), 0u);
}

} // namespace
} // namespace VARO
