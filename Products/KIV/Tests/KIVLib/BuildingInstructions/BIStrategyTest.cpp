/*
 * Checks the scores the strategies give to bricks for removal and insertion, with numbers small
 * enough to work out by hand. Where positions matter the bricks stand in a StrategyScene; where
 * links matter a GraphShape supplies linked primitives, whose graphs are built into a scene
 * without bricks. The Score calls answer for one brick, while the Rate calls take a set of
 * candidates and write into a BIScoreTable. A Rate call may leave the table untouched, and several
 * tests check for that. The tests of Rate calls set the weight first.
 */
#include "KIVLib/BuildingInstructions/BIStrategy.h"

#include "BIGraphShape.h"
#include "BIStrategyScene.h"
#include "KIVLib/BuildingInstructions/BIAnalysisHost.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIProducer.h"
#include "KIVLib/BuildingInstructions/BIStrategyArticulation.h"
#include "KIVLib/BuildingInstructions/BIStrategyBalance.h"
#include "KIVLib/BuildingInstructions/BIStrategyConnectivity.h"
#include "KIVLib/BuildingInstructions/BIStrategyGroundUp.h"
#include "KIVLib/BuildingInstructions/BIStrategyIntegration.h"
#include "KIVLib/BuildingInstructions/BIStrategyNearby.h"
#include "KIVLib/BuildingInstructions/BIStrategySubsteps.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using Testing::GraphShape;
using Testing::StrategyScene;

// Scores every brick with what the test gives it.
class FixedStrategy : public BIStrategy
{
public:
    String GetName() const override { return "Fixed"; }
    float ScoreRemoval(BIBrick*, const EventList&, BIPlacementScene*) override { return score; }
    float score = 0.0f;
};

TEST(BIStrategyTest, AVetoPassesWithZeroAndFailsWithMinusOne)
{
    struct Case
    {
        float pass;
        float fail;
        bool veto;
    };
    // The pass value has to be 0, and the fail value about -1 or lower: -0.99999 still counts,
    // which allows for rounding, while -0.9 does not.
    const Case cases[] = {{0.0f, -1.0f, true},    {0.0f, -0.99999f, true}, {0.0f, -0.9f, false},
                          {0.001f, -1.0f, false}, {0.0f, -2.0f, true},     {0.0f, 1.0f, false}};
    for (const Case& entry : cases)
    {
        FixedStrategy strategy;
        strategy.SetParameters(entry.pass, entry.fail, 1.0f);
        EXPECT_EQ(strategy.IsVeto(), entry.veto) << entry.pass << " " << entry.fail;
    }
}

TEST(BIStrategyTest, AddScoreScalesByWeightAndSubstepAndANegativeEntrySticks)
{
    GraphShape shape(7, {});
    FixedStrategy strategy;
    strategy.SetWeight(0.5f);
    BIScoreTable table;
    // The weight applies to a positive score: 2 * 0.5 = 1.
    strategy.AddScore(table, shape[0], 2.0f);
    EXPECT_FLOAT_EQ(table[shape[0]], 1.0f);
    // A negative score is neither weighted nor added. It replaces the 1 with -3, where adding
    // would have given -0.5.
    strategy.AddScore(table, shape[0], -3.0f);
    EXPECT_FLOAT_EQ(table[shape[0]], -3.0f);
    // The entry is negative by now, so a positive score no longer changes it; a further negative
    // one, as below, does.
    strategy.AddScore(table, shape[0], 5.0f);
    EXPECT_FLOAT_EQ(table[shape[0]], -3.0f);
    strategy.AddScore(table, shape[0], -4.0f);
    EXPECT_FLOAT_EQ(table[shape[0]], -4.0f);

    struct Host : BIAnalysisHost
    {
        BIBrickRepository& GetRepository() override { return *repository; }
        bool IsCancelled() const override { return false; }
        RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    } host;
    BIProducer producer("", host);
    struct HeavyAnalyzer : BIAnalyzer
    {
        using BIAnalyzer::BIAnalyzer;
        String GetName() const override { return "Heavy"; }
        u32 Analyze(BIGraph&, SubstepArray&) override { return 0; }
    };
    // The 10 is the analyzer's weight, which reaches the score through the substep's producer.
    RefPointer<HeavyAnalyzer> heavy = Make<HeavyAnalyzer>(&producer, 10.0f);
    RefPointer<BIBrickSubstep> analysed = Make<BIBrickSubstep>(shape.Of({1, 2, 3, 4}), nullptr, 0.5f);
    analysed->SetProducer(heavy.Get());
    RefPointer<BIBrickSubstep> plain = Make<BIBrickSubstep>(shape.Of({4, 5, 6}), nullptr, 2.0f);
    strategy.SetWeight(1.0f);
    strategy.AddScore(table, analysed.Get(), 1.0f);
    strategy.AddScore(table, plain.Get(), 1.0f);
    // Four primitives * 0.5 of the substep * 10 of its analyzer = 20. The other substep has no
    // analyzer, so it gets 3 * 2 = 6.
    EXPECT_FLOAT_EQ(table[analysed.Get()], 20.0f);
    EXPECT_FLOAT_EQ(table[plain.Get()], 6.0f);
}

TEST(BIStrategyTest, GroundUpRanksByHeight)
{
    StrategyScene scene({Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 8.0f, 0.0f), Vector3(0.0f, 16.0f, 0.0f)});
    BIStrategyGroundUp strategy;
    strategy.SetWeight(1.0f);
    const BIBrick::BrickSet candidates = scene.Candidates({0, 1, 2});
    BIScoreTable removal;
    strategy.RateRemoval(candidates, {}, &scene, removal);
    BIScoreTable insertion;
    strategy.RateInsertion(candidates, {}, &scene, insertion);
    // Heights 0, 8 and 16 are scaled to the range of the candidates, so the middle one gets 8 / 16
    // = 0.5. Removal favours the top and insertion the bottom.
    const float expected[] = {0.0f, 0.5f, 1.0f};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(removal[scene.bricks[i]], expected[i], 1e-5f) << i;
        EXPECT_NEAR(insertion[scene.bricks[i]], 1.0f - expected[i], 1e-5f) << i;
    }

    // Both bricks are at the same height, so there is no range to scale by and no entry is
    // written.
    StrategyScene level({Vector3(0.0f, 0.0f, 0.0f), Vector3(40.0f, 0.0f, 0.0f)});
    BIScoreTable untouched;
    strategy.RateRemoval(level.Candidates({0, 1}), {}, &level, untouched);
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(BIStrategyTest, IntegrationPrefersSmallGroups)
{
    GraphShape shape(5, {{1, 2}, {2, 3}, {3, 4}});
    StrategyScene scene({});
    BIGraph::BuildGraphs(scene.graphs, shape.All());
    BIStrategyIntegration strategy;
    // The score is one over the size of the group: primitive 0 stands alone and gets 1, primitive
    // 2 is in the group of 1 to 4 and gets 0.25.
    EXPECT_FLOAT_EQ(strategy.ScoreRemoval(shape[0], {}, &scene), 1.0f);
    EXPECT_FLOAT_EQ(strategy.ScoreRemoval(shape[2], {}, &scene), 0.25f);
    EXPECT_FLOAT_EQ(strategy.ScoreInsertion(shape[2], {}, &scene), 0.0f);
}

// Rated all at once, each candidate gets what it scores alone: inside a model's one graph
// as well as outside it, with and without other graphs beside it.
TEST(BIStrategyTest, IntegrationRatesEachCandidateAsItScoresAlone)
{
    GraphShape shape(6, {{1, 2}, {2, 3}, {3, 4}});
    BIBrick::BrickSet candidates;
    for (u32 i = 0; i < 6; ++i)
        candidates.Insert(shape[i]);
    for (const bool apart : {false, true})
    {
        BIBrick::PrimitiveSet graphed;
        // Primitive 0 has no links, so including it adds a second graph beside that of 1 to 4.
        // Primitive 5 is left out both times and stands for a candidate outside the graphs.
        for (u32 i = apart ? 0 : 1; i < 5; ++i)
            graphed.Insert(shape[i]);
        StrategyScene scene({});
        BIGraph::BuildGraphs(scene.graphs, graphed);
        ASSERT_EQ(scene.graphs.GetSize(), apart ? 2u : 1u);
        BIStrategyIntegration strategy;
        // With a weight of 1 the table can be compared directly with ScoreRemoval, which returns
        // the unweighted score.
        strategy.SetWeight(1.0f);
        BIScoreTable table;
        strategy.RateRemoval(candidates, {}, &scene, table);
        for (u32 i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(table[shape[i]], strategy.ScoreRemoval(shape[i], {}, &scene)) << i << " " << apart;
        EXPECT_FLOAT_EQ(table[shape[2]], 0.25f);
        EXPECT_FLOAT_EQ(table[shape[5]], 0.0f);
    }
}

TEST(BIStrategyTest, BalanceSetsSymmetricCandidatesToOne)
{
    StrategyScene scene({Vector3(-40.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(40.0f, 0.0f, 0.0f)});
    BIStrategyBalance strategy;
    strategy.SetWeight(0.5f);
    // The placed brick is at x = 0, and the candidates at -40 and 40 mirror each other about it.
    const BIBrick::EventList events{Make<BIEventBrick>(scene.bricks[1])};
    BIScoreTable table;
    // An earlier score shows that the strategy overwrites: the result is 1, not 7 plus something,
    // and the weight of 0.5 does not reduce it either.
    table[scene.bricks[0]] = 7.0f;
    strategy.RateRemoval(scene.Candidates({0, 2}), events, &scene, table);
    EXPECT_FLOAT_EQ(table[scene.bricks[0]], 1.0f);
    EXPECT_FLOAT_EQ(table[scene.bricks[2]], 1.0f);

    // Without events there is nothing to balance about, and one candidate has no counterpart.
    // Neither call writes an entry.
    BIScoreTable nothing;
    strategy.RateRemoval(scene.Candidates({0, 2}), {}, &scene, nothing);
    strategy.RateRemoval(scene.Candidates({0}), events, &scene, nothing);
    EXPECT_TRUE(nothing.IsEmpty());
}

TEST(BIStrategyTest, NearbyWithOneEventWeighsItFully)
{
    StrategyScene scene({Vector3(0.0f, 0.0f, 0.0f), Vector3(50.0f, 0.0f, 0.0f), Vector3(100.0f, 0.0f, 0.0f)});
    BIStrategyNearby strategy;
    strategy.SetWeight(1.0f);
    const BIBrick::EventList events{Make<BIEventBrick>(scene.bricks[0])};
    BIScoreTable table;
    strategy.RateInsertion(scene.Candidates({0, 1, 2}), events, &scene, table);
    // The distances from the placed brick are 0, 50 and 100. The scores fit 1 - (distance /
    // farthest)^2, so the middle one is 1 - 0.25 = 0.75.
    EXPECT_NEAR(table[scene.bricks[0]], 1.0f, 1e-5f);
    EXPECT_NEAR(table[scene.bricks[1]], 0.75f, 1e-5f);
    EXPECT_NEAR(table[scene.bricks[2]], 0.0f, 1e-5f);
}

TEST(BIStrategyTest, SubstepsScoreBySizeUntilAPrimitiveIsTaken)
{
    GraphShape shape(5, {});
    RefPointer<BIBrickSubstep> three = Make<BIBrickSubstep>(shape.Of({0, 1, 2}), nullptr, 1.0f);
    BIStrategySubsteps strategy;
    strategy.SetWeight(1.0f);
    BIBrick::BrickSet candidates;
    candidates.Insert(three.Get());
    candidates.Insert(shape[3]);
    BIScoreTable table;
    strategy.RateRemoval(candidates, {}, nullptr, table);
    // Three primitives give 9, which fits a score of 3 for the size times the factor of 3 that
    // AddScore applies to a substep of three. The single primitive gets no entry.
    EXPECT_FLOAT_EQ(table[three.Get()], 9.0f);
    EXPECT_FALSE(table.Contains(shape[3]));

    BIScoreTable silent;
    // One placed primitive silences the strategy, even though primitive 4 is not part of the
    // substep.
    strategy.RateRemoval(candidates, {Make<BIEventBrick>(shape[4])}, nullptr, silent);
    EXPECT_TRUE(silent.IsEmpty());
}

TEST(BIStrategyTest, ArticulationAndConnectivityAnswerPassOrFail)
{
    GraphShape chain(3, {{0, 1}, {1, 2}});
    StrategyScene scene({});
    BIGraph::BuildGraphs(scene.graphs, chain.All());
    BIStrategyArticulation articulation;
    articulation.SetParameters(0.0f, -1.0f, 1.0f);
    // Taking the middle of the chain would separate its ends, so it fails; an end can go without
    // splitting anything.
    EXPECT_FLOAT_EQ(articulation.ScoreRemoval(chain[1], {}, &scene), -1.0f);
    EXPECT_FLOAT_EQ(articulation.ScoreRemoval(chain[0], {}, &scene), 0.0f);

    GraphShape loose(2, {});
    scene.present = chain.Of({0});
    // With no events yet, a brick that touches nothing passes. Once chain[0] has been placed, the
    // same brick fails for want of a link, while its neighbour chain[1] passes.
    EXPECT_FLOAT_EQ(articulation.ScoreInsertion(loose[0], {}, &scene), 0.0f);
    EXPECT_FLOAT_EQ(articulation.ScoreInsertion(loose[0], {Make<BIEventBrick>(chain[0])}, &scene), -1.0f);
    EXPECT_FLOAT_EQ(articulation.ScoreInsertion(chain[1], {Make<BIEventBrick>(chain[0])}, &scene), 0.0f);

    BIStrategyConnectivity connectivity;
    connectivity.SetParameters(0.0f, -1.0f, 1.0f);
    EXPECT_FLOAT_EQ(connectivity.ScoreRemoval(chain[0], {}, &scene), 0.0f);
    // Scoring also sets the insertion offset on the brick: the scene answers with (0, 2, 0), and
    // the brick receives (0, 10, 0).
    EXPECT_TRUE(chain[0]->GetInsertionOffset().IsEqual(Vector3(0.0f, 10.0f, 0.0f), 1e-5f));
    // A stuck brick fails and has its offset reset to zero, although the scene still writes a
    // direction for it.
    scene.stuck.Insert(chain[0]);
    EXPECT_FLOAT_EQ(connectivity.ScoreInsertion(chain[0], {}, &scene), -1.0f);
    EXPECT_TRUE(chain[0]->GetInsertionOffset().IsZero());
}

} // namespace
} // namespace VARO
