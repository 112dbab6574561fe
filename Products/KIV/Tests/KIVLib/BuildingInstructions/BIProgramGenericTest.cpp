/*
 * Checks how a program of weighted strategies picks the next brick to take away or put in. A
 * filter holds scoring strategies, whose weighted scores are added up for each candidate, and veto
 * strategies, which can rule a candidate out; Select returns an event for the winner or null.
 * CreateRelaxed makes a new filter with one veto fewer, until none is left. TableStrategy replaces
 * the real scoring where a test needs exact totals, and StrategyScene supplies positions, present
 * bricks and stuck bricks where geometry matters.
 */
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"

#include "BIGraphShape.h"
#include "BIStrategyScene.h"
#include "KIVLib/BuildingInstructions/BIEvent.h"
#include "KIVLib/BuildingInstructions/BIStrategySweeping.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace VARO {
namespace {

using Testing::GraphShape;
using Testing::StrategyScene;

// Gives each brick the score the test sets for it.
class TableStrategy : public BIStrategy
{
public:
    String GetName() const override { return "Table"; }
    float ScoreRemoval(BIBrick* brick, const EventList&, BIPlacementScene*) override
    {
        auto found = scores.find(brick);
        // A brick without an entry scores zero, and the lookup adds nothing to the table.
        return found == scores.end() ? 0.0f : found->second;
    }
    // Putting in scores the same as taking away, so any difference between the two choices comes
    // from the filter and not from this strategy.
    float ScoreInsertion(BIBrick* brick, const EventList& events, BIPlacementScene* scene) override
    {
        return ScoreRemoval(brick, events, scene);
    }
    std::map<BIBrick*, float> scores;
};

// Keeps the order in which the program holds its entries, so the comparisons below check the order
// of the strategies as well as their presence.
std::vector<String> NamesOf(const BIFilter& program, bool vetoes)
{
    std::vector<String> names;
    for (const BIFilter::Entry& entry : program.GetEntries())
    {
        if (entry.second->IsVeto() == vetoes)
            names.push_back(entry.second->GetName());
    }
    return names;
}

TEST(BIProgramGenericTest, TheGenericProgramHoldsSixScoringAndTwoVetoStrategies)
{
    BIProgramGeneric program(true, true, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(program.GetName(), String("Generic"));
    const std::vector<String> scoring{"Substeps", "Sweeping", "Integration", "GroundUp", "Nearby", "Balance"};
    EXPECT_EQ(NamesOf(program, false), scoring);
    EXPECT_EQ(NamesOf(program, true), (std::vector<String>{"Articulation", "Connectivity"}));
    EXPECT_FALSE(program.HasNoVeto());

    // Weights of 0 and -1 both leave their strategy out: GroundUp and Balance are missing, while
    // Nearby stays with its 0.5.
    BIProgramGeneric lean(true, true, 0.0f, 0.5f, -1.0f);
    EXPECT_EQ(NamesOf(lean, false), (std::vector<String>{"Substeps", "Sweeping", "Integration", "Nearby"}));
}

TEST(BIProgramGenericTest, RelaxingDropsConnectivityBeforeArticulation)
{
    BIProgramGeneric program(true, true, 0.5f, 0.5f, 0.5f);
    RefPointer<BIFilter> once = program.CreateRelaxed();
    EXPECT_EQ(once->GetName(), String("?"));
    EXPECT_EQ(NamesOf(*once, true), (std::vector<String>{"Articulation"}));
    EXPECT_EQ(NamesOf(*once, false).size(), 6u);
    RefPointer<BIFilter> twice = once->CreateRelaxed();
    EXPECT_TRUE(twice->HasNoVeto());
    // With no veto left to drop, relaxing again changes nothing and the six scoring strategies
    // stay.
    RefPointer<BIFilter> thrice = twice->CreateRelaxed();
    EXPECT_EQ(NamesOf(*thrice, false), NamesOf(*twice, false));
    EXPECT_EQ(thrice->GetEntries().GetSize(), 6u);

    // With the first flag false, Articulation is not among the vetoes, so a single relaxation is
    // enough to remove the last one.
    BIProgramGeneric scoringArticulation(false, true, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(NamesOf(scoringArticulation, true), (std::vector<String>{"Connectivity"}));
    EXPECT_TRUE(scoringArticulation.CreateRelaxed()->HasNoVeto());
}

TEST(BIProgramGenericTest, SelectionRanksTotalsAndBreaksTiesTowardsTheLaterCandidate)
{
    GraphShape shape(3, {});
    BIBrick::BrickSet candidates;
    for (u32 i = 0; i < 3; ++i)
        candidates.Insert(shape[i]);
    struct Case
    {
        float first;
        float second;
        float third;
        BIBrick* expected;
    };
    // The first case is a tie at 0.5, which goes to the second brick. The other two lie on either
    // side of a small tolerance below zero: -0.000005 still counts as acceptable, while -0.00002
    // does not and nothing is chosen.
    const Case cases[] = {
        {0.5f, 0.5f, 0.1f, shape[1]},
        {-0.000005f, -1.0f, -1.0f, shape[0]},
        {-0.00002f, -1.0f, -1.0f, nullptr},
    };
    for (const Case& entry : cases)
    {
        BIFilter program;
        RefPointer<TableStrategy> table = Make<TableStrategy>();
        table->scores = {{shape[0], entry.first}, {shape[1], entry.second}, {shape[2], entry.third}};
        program.AddStrategy(table, 1.0f, Make<BIFilter::ConditionTrue>());
        // No scene is passed, so there are no positions to settle a tie and the order of the set
        // decides.
        RefPointer<BIEvent> chosen = program.Select(true, candidates, {}, nullptr, {});
        EXPECT_EQ(chosen ? chosen->GetBrick() : nullptr, entry.expected) << entry.first;
    }
}

TEST(BIProgramGenericTest, OfEqualTotalsTheBrickAPersonBuildsFirstIsChosen)
{
    // Made top down, so that the order of the set alone would choose the lower bricks.
    StrategyScene scene({Vector3(0.0f, 0.96f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, -0.96f, 0.0f)});
    BIFilter program;
    RefPointer<TableStrategy> table = Make<TableStrategy>();
    // Equal scores at equal weight leave the totals level, so only the tie-break can tell the
    // bricks apart.
    table->scores = {{scene.bricks[0], 0.5f}, {scene.bricks[1], 0.5f}, {scene.bricks[2], 0.5f}};
    program.AddStrategy(table, 1.0f, Make<BIFilter::ConditionTrue>());
    // Taken away: the brick that nothing rests on, before the one it rests on.
    RefPointer<BIEvent> removed = program.Select(true, scene.Candidates({0, 1}), {}, &scene, {});
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->GetBrick(), scene.bricks[0]);
    // Put in next to the middle brick: the one standing on it, not the one pushed up under it.
    scene.present.Clear();
    // Only the brick at height 0 is present now; the candidates sit at 0.96 above it and 0.96
    // below it.
    scene.present.Insert(scene.bricks[1]);
    RefPointer<BIEvent> inserted = program.Select(false, scene.Candidates({0, 2}), {}, &scene, {});
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->GetBrick(), scene.bricks[0]);
}

TEST(BIProgramGenericTest, ACandidateThatCannotBeDrawnOutIsNeverChosen)
{
    // The highest brick ranks first by height and by sweep, but it is stuck.
    StrategyScene scene({Vector3(0.0f, 0.0f, 0.0f), Vector3(40.0f, 16.0f, 40.0f)});
    // Marked before anything is chosen; both Select and FilterBricks below have to respect it.
    scene.stuck.Insert(scene.bricks[1]);
    BIGraph::BuildGraphs(scene.graphs, scene.present);
    BIProgramGeneric program(true, true, 0.5f, 0.5f, 0.5f);
    RefPointer<BIEvent> chosen = program.Select(true, scene.Candidates({0, 1}), {}, &scene, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetBrick(), scene.bricks[0]);

    BIBrick::EventList passed;
    // Gathers every candidate that is allowed instead of the best one, so the stuck brick must be
    // missing here too.
    program.FilterBricks(true, {scene.bricks[0], scene.bricks[1]}, {}, &scene, passed);
    ASSERT_EQ(passed.GetSize(), 1u);
    EXPECT_EQ(passed[0]->GetBrick(), scene.bricks[0]);
    BIBrick::EventList none;
    // No candidates give an empty list, not a failure.
    program.FilterBricks(true, {}, {}, &scene, none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(BIProgramGenericTest, SweepingScoresTowardsPlusXAndZ)
{
    StrategyScene scene({Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 40.0f), Vector3(0.0f, 0.0f, 80.0f)});
    BIStrategySweeping sweeping;
    // A weight of one leaves the scores unscaled in the table.
    sweeping.SetWeight(1.0f);
    BIScoreTable table;
    sweeping.RateRemoval(scene.Candidates({0, 1, 2}), {}, &scene, table);
    EXPECT_NEAR(table[scene.bricks[0]], 0.0f, 1e-5f);
    // The bricks spread over 80 along z and not at all along x, so z alone sets the score, and it
    // reaches at most 0.5: 40 / 80 * 0.5 = 0.25 for the middle brick.
    EXPECT_NEAR(table[scene.bricks[1]], 0.25f, 1e-5f);
    EXPECT_NEAR(table[scene.bricks[2]], 0.5f, 1e-5f);
}

} // namespace
} // namespace VARO
