/*
 * Checks that two structures kept up to date from step to step hold just what a fresh computation
 * would give. The first is the score table, whose Renew fits the rows to a new candidate set,
 * carries each brick's measures and clears the scores. The second is the scene's list of present
 * primitives, which has to follow its set through every placing and removal. Floats are compared
 * exactly, since a kept value that differs in its last bit could turn a close choice between
 * bricks.
 */
#include "KIVLib/BuildingInstructions/BIScoreTable.h"

#include "BIStrategyScene.h"
#include "KIVLib/BuildingInstructions/BGAutomaticScene.h"
#include "KIVLib/BuildingInstructions/BIStrategyBalance.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using Testing::StrategyScene;

// Bricks at uneven places, so that their centres are no round numbers.
const std::initializer_list<Vector3> FivePlaces = {Vector3(0.0f, 0.0f, 0.0f), Vector3(3.2f, 0.96f, 1.6f),
                                                   Vector3(-8.0f, 1.92f, 0.8f), Vector3(11.3f, 0.32f, -4.8f),
                                                   Vector3(0.8f, 5.76f, 7.2f)};

// Walks the set and the table side by side, which works only because rows stand in set order. The
// sizes are asserted first so that no row is read beyond the end.
void ExpectRowsMeasure(const BIScoreTable& table, const BIBrick::BrickSet& candidates)
{
    ASSERT_EQ(table.GetSize(), candidates.GetSize());
    u32 row = 0;
    for (BIBrick* brick : candidates)
    {
        EXPECT_EQ(table.GetBrick(row), brick) << row;
        EXPECT_EQ(table.GetSerial(row), brick->GetSerial()) << row;
        EXPECT_TRUE(table.IsPrimitive(row)) << row;
        const Vector3 centre = brick->GetCentre();
        const Vector3 corner = brick->GetReferencePoint(0);
        EXPECT_EQ(table.GetCentre(row).x, centre.x) << row;
        EXPECT_EQ(table.GetCentre(row).y, centre.y) << row;
        EXPECT_EQ(table.GetCentre(row).z, centre.z) << row;
        EXPECT_EQ(table.GetLowCorner(row).x, corner.x) << row;
        EXPECT_EQ(table.GetLowCorner(row).y, corner.y) << row;
        EXPECT_EQ(table.GetLowCorner(row).z, corner.z) << row;
        ++row;
    }
}

TEST(BIScoreTableTest, ATableKeptFromStepToStepMeasuresEachRowsOwnBrickAndStartsEmpty)
{
    StrategyScene scene(FivePlaces);
    BIScoreTable table;
    const BIBrick::BrickSet first = scene.Candidates({0, 1, 2});
    EXPECT_EQ(table.Renew(first), 3u);
    ExpectRowsMeasure(table, first);
    for (u32 row = 0; row < table.GetSize(); ++row)
        table.At(row) = 5.0f;
    // Brick 4 is not one of the three candidates, so this score lies outside their rows; Renew has
    // to clear it along with the fives.
    table[scene.bricks[4]] = 2.0f;

    // One row goes, one comes between those that stay, one is added after: the rows that
    // stay keep their place in set order and every row holds its own brick's measures.
    const struct
    {
        // The numbers behind each list live as long as the steps array, because the lists are set
        // up directly in its initialiser.
        std::initializer_list<u32> members;
    } steps[] = {{{0, 2, 3}}, {{1, 3, 4}}, {{4}}, {{}}, {{0, 1, 2, 3, 4}}};
    // From {0, 1, 2} the first step drops 1 and appends 3; the second drops 0 and 2, puts 1 in
    // ahead of 3 and appends 4. The empty set then makes the last step fill the table from
    // nothing.
    for (const auto& step : steps)
    {
        const BIBrick::BrickSet candidates = scene.Candidates(step.members);
        EXPECT_EQ(table.Renew(candidates), candidates.GetSize());
        ExpectRowsMeasure(table, candidates);
        // True even with five rows in the table: it speaks of the scores, not of the number of
        // rows.
        EXPECT_TRUE(table.IsEmpty());
        for (u32 row = 0; row < table.GetSize(); ++row)
            EXPECT_EQ(table.At(row), 0.0f);
    }
}

TEST(BIScoreTableTest, TheScenesListOfPresentPrimitivesFollowsItsSetAndWeighsAsTheSetWould)
{
    StrategyScene scene(FivePlaces);
    BGAutomaticScene placed(scene.world.scene.Get());
    const auto expectListed = [&placed](const char* when) {
        const BIPlacementScene::PresentArray* listed = placed.GetPresentPrimitives();
        // The list must exist even when nothing is placed, as after Clear.
        ASSERT_NE(listed, nullptr);
        ASSERT_EQ(listed->GetSize(), placed.GetPrimitives().GetSize()) << when;
        u32 i = 0;
        for (BIBrickPrimitive* primitive : placed.GetPrimitives())
        {
            const BIPlacementScene::PresentPrimitive& entry = (*listed)[i++];
            EXPECT_EQ(entry.primitive, primitive) << when;
            EXPECT_EQ(entry.serial, primitive->GetSerial()) << when;
            EXPECT_EQ(entry.magnitude, primitive->GetMagnitude()) << when;
        }
        // The centre a fresh walk over the set gives, to the last bit.
        float total = 0.0f;
        // Float sums depend on the order of adding, so this walk uses the set's order, which the
        // list was just shown to share.
        for (BIBrickPrimitive* primitive : placed.GetPrimitives())
            total += primitive->GetMagnitude();
        Vector3 centre;
        // With nothing placed the total is zero and the centre keeps its initial value, which
        // WeighPresent has to match.
        if (total > 0.0f)
        {
            for (BIBrickPrimitive* primitive : placed.GetPrimitives())
                centre += primitive->GetWeightedCentre(total);
        }
        const Vector3 weighed = BIStrategyBalance::WeighPresent(placed);
        EXPECT_EQ(weighed.x, centre.x) << when;
        EXPECT_EQ(weighed.y, centre.y) << when;
        EXPECT_EQ(weighed.z, centre.z) << when;
    };
    // Placed out of serial order, taken away from the middle and the ends, placed again.
    for (u32 brick : {3u, 0u, 4u, 1u, 2u})
        placed.AddBrick(scene.bricks[brick], true);
    expectListed("all placed");
    // Brick 1 is already present; a second entry for it would make the list longer than the set
    // and count its weight twice.
    placed.AddBrick(scene.bricks[1], true);
    expectListed("one placed twice");
    // Takes one from the middle, then the first, then the last, which leaves bricks 1 and 3.
    for (u32 brick : {2u, 0u, 4u})
    {
        placed.RemoveBrick(scene.bricks[brick], true);
        expectListed("one taken away");
    }
    // Brick 0 belongs ahead of the two that stayed, so adding it at the end of the list would fail
    // the comparison.
    placed.AddBrick(scene.bricks[0], true);
    expectListed("one placed again");
    placed.Clear();
    expectListed("cleared");
}

} // namespace
} // namespace VARO
