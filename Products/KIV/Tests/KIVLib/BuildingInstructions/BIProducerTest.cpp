/*
 * Checks which sets of bricks the producer and its analysers propose as substeps, and which
 * analyser each set is credited to. GraphShape and LongChain lay out small connection graphs by
 * hand, BuildGraphs splits them into connected pieces, and Run passes those pieces to the
 * analysers and fills an array of substeps. Some tests skip Run and call one analyser directly,
 * picked by its place in the list, so they depend on the order the first test pins down. The host
 * must outlive the producer, which reports progress and learns of cancellation through it.
 */
#include "KIVLib/BuildingInstructions/BIProducer.h"

#include "BIGraphShape.h"
#include "KIVLib/BuildingInstructions/BIAnalysisHost.h"
#include "KIVLib/BuildingInstructions/BIAnalyzerDirection.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using Testing::GraphShape;

// Owns the repository the producer works with, counts progress reports so that a test can compare
// their number, and reports the run as cancelled once a test sets the flag.
struct ProducerTestHost : BIAnalysisHost
{
    BIBrickRepository& GetRepository() override { return *repository; }
    bool IsCancelled() const override { return cancelled; }
    void StepAnalysisProgress() override { ++steps; }

    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    bool cancelled = false;
    u32 steps = 0;
};

// Joins the nodes in a row by giving each one its whole neighbour map at once, so both ends of a
// link have to name each other. The length must be at least 2: for 1, length - 2 wraps round in
// unsigned arithmetic and the index lands outside the chain.
GraphShape LongChain(u32 length)
{
    GraphShape chain(length, {});
    for (u32 i = 0; i + 1 < length; ++i)
    {
        BIBrick::ConnectionMap neighbours;
        // The first node has nothing before it, and i - 1 would wrap round at zero.
        if (i > 0)
            neighbours[chain[i - 1]] = Make<BIBrick::Connection>();
        neighbours[chain[i + 1]] = Make<BIBrick::Connection>();
        chain.nodes[i]->SetConnections(neighbours);
    }
    BIBrick::ConnectionMap last;
    last[chain[length - 2]] = Make<BIBrick::Connection>();
    chain.nodes[length - 1]->SetConnections(last);
    return chain;
}

TEST(BIProducerTest, TheAnalysersRunInTheirFixedOrder)
{
    ProducerTestHost host;
    BIProducer producer("", host);
    struct Expected
    {
        const char* name;
        float weight;
    };
    const Expected expected[] = {{"Groups", 1.0f},       {"Direction", 0.8f},    {"Rigid", 0.6f},
                                 {"Articulation", 0.5f}, {"Articulation", 0.3f}, {"Articulation", 0.1f},
                                 {"Mannek", 1.0f},       {"Mannek", 1.0f}};
    ASSERT_EQ(producer.GetAnalyzers().GetSize(), std::size(expected));
    for (u32 i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(producer.GetAnalyzers()[i]->GetName(), String(expected[i].name)) << i;
        EXPECT_FLOAT_EQ(producer.GetAnalyzers()[i]->GetWeight(), expected[i].weight) << i;
    }
    EXPECT_EQ(producer.GetNumberOfSteps(), 9u);
    EXPECT_EQ(producer.GetGroupsAnalyzer(), producer.GetAnalyzers()[0].Get());
    // Three analysers share the name Articulation; this getter gives the last of them, the one
    // with weight 0.1.
    EXPECT_EQ(producer.GetArticulationAnalyzer(), producer.GetAnalyzers()[5].Get());
}

TEST(BIProducerTest, SeparatePiecesAreOfferedWholeWhenThereAreSeveral)
{
    ProducerTestHost host;
    BIProducer producer("", host);
    // A single primitive and a chain of five.
    GraphShape pieces(6, {{1, 2}, {2, 3}, {3, 4}, {4, 5}});
    BIGraphArray graphs;
    BIGraph::BuildGraphs(graphs, pieces.All());
    ASSERT_EQ(graphs.GetSize(), 2u);
    BIAnalyzer::SubstepArray substeps;
    // Two pieces go in but one substep comes out: the lone primitive is not offered as a substep.
    EXPECT_EQ(producer.Run(graphs, substeps), 1u);
    ASSERT_EQ(substeps.GetSize(), 1u);
    EXPECT_TRUE(substeps[0]->IsSameSet(pieces.Of({1, 2, 3, 4, 5})));
    EXPECT_EQ(substeps[0]->GetProducer(), producer.GetSeparationAnalyzer());
    // One report for the separation pass and one for each analyser on each graph: 1 + 2 * 8 = 17.
    // With a single graph that is 1 + 8 = 9, the number GetNumberOfSteps gives.
    EXPECT_EQ(host.steps, 1u + 2u * producer.GetAnalyzers().GetSize());

    BIGraphArray one;
    // The same five bricks as the only graph: with nothing to separate them from, they are not
    // offered as a whole, and the analysers find no part of them to offer either.
    BIGraph::BuildGraphs(one, pieces.Of({1, 2, 3, 4, 5}));
    BIAnalyzer::SubstepArray none;
    EXPECT_EQ(producer.Run(one, none), 0u);
}

TEST(BIProducerTest, ACancelledRunMakesNothing)
{
    ProducerTestHost host;
    host.cancelled = true;
    BIProducer producer("", host);
    GraphShape pieces(4, {{0, 1}, {2, 3}});
    BIGraphArray graphs;
    BIGraph::BuildGraphs(graphs, pieces.All());
    BIAnalyzer::SubstepArray substeps;
    EXPECT_EQ(producer.Run(graphs, substeps), 0u);
    EXPECT_TRUE(substeps.IsEmpty());
}

TEST(BIProducerTest, ArticulationPiecesAreCreditedBySize)
{
    ProducerTestHost host;
    BIProducer producer("", host);
    // A chain of three cuts off no piece small enough.
    GraphShape three = LongChain(3);
    BIGraphArray small;
    BIGraph::BuildGraphs(small, three.All());
    BIAnalyzer::SubstepArray none;
    EXPECT_EQ(producer.Run(small, none), 0u);

    // With 25 bricks, a piece of 12 at either end still leaves the middle brick between them (0 to
    // 11 and 13 to 24), so the two are different sets and both are kept.
    GraphShape chain = LongChain(25);
    BIGraphArray graphs;
    BIGraph::BuildGraphs(graphs, chain.All());
    BIAnalyzer::SubstepArray substeps;
    producer.Run(graphs, substeps);
    u32 sizes[13] = {};
    for (BIBrickSubstep* substep : substeps)
    {
        const u32 size = substep->GetPrimitiveCount();
        // These bounds must hold before the size is used as an index: the array has slots 0 to 12,
        // and a failed ASSERT leaves the test before the increment.
        ASSERT_GE(size, 4u);
        ASSERT_LE(size, 12u);
        ++sizes[size];
        // The weight tells which of the three Articulation analysers made the piece: 11 and 12
        // belong to 0.5, 7 to 10 to 0.3, and 4 to 6 to 0.1. A piece of 10 fails the first
        // comparison, passes the second and so expects 0.3.
        const float weight = size >= 11 ? 0.5f : size >= 7 ? 0.3f : 0.1f;
        EXPECT_FLOAT_EQ(substep->GetProducer()->GetWeight(), weight) << size;
    }
    // Every size from 4 to 12 is cut off at both ends of the chain, once each.
    for (u32 size = 4; size <= 12; ++size)
        EXPECT_EQ(sizes[size], 2u) << size;
}

TEST(BIProducerTest, DirectionsShareAnAxisEitherWayRound)
{
    BasicArray<Vector3> axes;
    // The array starts empty, so the first direction is added and becomes axis 0.
    EXPECT_EQ(BIAnalyzerDirection::GetAxisIndex(axes, Vector3(0.0f, 1.0f, 0.0f)), 0u);
    EXPECT_EQ(BIAnalyzerDirection::GetAxisIndex(axes, Vector3(0.0f, -1.0f, 0.05f)), 0u);
    // Length counts as well as direction: this vector is parallel to axis 0 but only 0.85 long,
    // and it gets an axis of its own.
    EXPECT_EQ(BIAnalyzerDirection::GetAxisIndex(axes, Vector3(0.0f, 0.85f, 0.0f)), 1u);
    EXPECT_EQ(axes.GetSize(), 2u);
}

TEST(BIProducerTest, DirectionProposesARowOfAtMostHalfTheGraph)
{
    ProducerTestHost host;
    BIProducer producer("", host);
    // 0-1-2 run along x, 2-3-4-5 along y: the first row is half the graph, the second more.
    GraphShape rows(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
    // The links given to the constructor carry no direction; each is added here, and brick 2 ends
    // up in both rows.
    for (u32 i = 0; i < 2; ++i)
        rows.AddDirection(i, i + 1, Vector3(1.0f, 0.0f, 0.0f));
    for (u32 i = 2; i < 5; ++i)
        rows.AddDirection(i, i + 1, Vector3(0.0f, 1.0f, 0.0f));
    BIGraph graph(rows.All(), nullptr);
    BIAnalyzer::SubstepArray substeps;
    // Index 1 is the Direction analyser. Calling it alone keeps the other analysers' substeps out
    // of the array.
    BIAnalyzer* direction = producer.GetAnalyzers()[1].Get();
    EXPECT_EQ(direction->Analyze(graph, substeps), 1u);
    ASSERT_EQ(substeps.GetSize(), 1u);
    EXPECT_TRUE(substeps[0]->IsSameSet(rows.Of({0, 1, 2})));

    // Two primitives are never looked at.
    BIGraph pair(rows.Of({0, 1}), nullptr);
    BIAnalyzer::SubstepArray none;
    EXPECT_EQ(direction->Analyze(pair, none), 0u);
}

TEST(BIProducerTest, ASetMadeTwiceStaysWithItsFirstAnalyser)
{
    ProducerTestHost host;
    BIProducer producer("", host);
    GraphShape chain = LongChain(4);
    BIAnalyzer::SubstepArray substeps;
    BIAnalyzer* first = producer.GetAnalyzers()[0].Get();
    BIAnalyzer* figures = producer.GetAnalyzers()[6].Get();
    // The last two arguments bound the size of the set: at least 2 bricks, and 0 for no upper
    // limit, or this pair would be refused.
    EXPECT_TRUE(first->CreateSubstep(chain.Of({0, 1}), substeps, 2, 0));
    EXPECT_FALSE(figures->CreateSubstep(chain.Of({0, 1}), substeps, 2, 0));
    ASSERT_EQ(substeps.GetSize(), 1u);
    EXPECT_EQ(substeps[0]->GetProducer(), first);
    // The refused call still counts for something: the substep carries this attribute although its
    // producer is the Groups analyser.
    EXPECT_TRUE(substeps[0]->GetAttribute(BIBrickSubstep::AttributeMannek));
    EXPECT_FALSE(first->CreateSubstep(chain.Of({0}), substeps, 2, 0));
    // Three bricks against an upper limit of two.
    EXPECT_FALSE(first->CreateSubstep(chain.Of({0, 1, 2}), substeps, 2, 2));
    EXPECT_EQ(substeps.GetSize(), 1u);
}

} // namespace
} // namespace VARO
