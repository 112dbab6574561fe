/*
 * Checks the graph of linked brick primitives on shapes small enough to work out by hand, and on
 * one long chain. The first tests query a single graph for cut nodes, splits, detachable pieces
 * and neighbours, and also change its nodes between queries. The later ones use the static
 * functions that keep an array of graphs, where each connected group has its own graph, so that
 * removing a primitive can divide a graph and adding one can merge several. Expected values follow
 * from the edge lists.
 */
#include "KIVLib/BuildingInstructions/BIGraph.h"

#include "BIGraphShape.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace VARO {
namespace {

using PrimitiveSet = BIBrick::PrimitiveSet;
using Testing::GraphShape;

GraphShape ChainShape()
{
    return GraphShape(3, {{0, 1}, {1, 2}});
}
GraphShape TriangleShape()
{
    return GraphShape(3, {{0, 1}, {1, 2}, {2, 0}});
}
// Centre 0 with three leaves.
GraphShape StarShape()
{
    return GraphShape(4, {{0, 1}, {0, 2}, {0, 3}});
}
// Leaf 1 is the first node, so the walk starts away from the centre.
GraphShape StarFromLeafShape()
{
    // Node 1 is the centre here, with 0, 2 and 3 as its leaves.
    return GraphShape(4, {{1, 0}, {1, 2}, {1, 3}});
}

TEST(BIGraphTest, ArticulationPointsOfTheBasicShapes)
{
    struct Case
    {
        const char* name;
        // Copying a shape into the list copies its reference pointers, not the primitives, so the
        // connections still point at the right nodes.
        GraphShape shape;
        std::vector<bool> expected;
    };
    // Expected flags are in node order. In the chain only node 1 holds the others together, while
    // a triangle keeps a second way round whichever node is taken out.
    const std::vector<Case> cases = {
        {"chain", ChainShape(), {false, true, false}},
        {"triangle", TriangleShape(), {false, false, false}},
        {"star with the centre first", StarShape(), {true, false, false, false}},
        {"star with a leaf first", StarFromLeafShape(), {false, true, false, false}},
    };
    for (const Case& entry : cases)
    {
        BIGraph graph(entry.shape.All(), nullptr);
        for (u32 i = 0; i < entry.expected.size(); ++i)
            EXPECT_EQ(graph.IsArticulationPoint(entry.shape[i]), entry.expected[i])
                << entry.name << " node " << i;
    }
}

TEST(BIGraphTest, ALongChainIsSearchedWithoutDeepRecursion)
{
    // A search that called itself once per node would need 20000 nested calls here and could
    // exhaust the stack.
    const u32 length = 20000;
    // The links are made by hand because an initializer list of edges cannot be filled in a loop.
    // All exist before the first map is built, since each map also points to the following link.
    std::vector<RefPointer<BIBrickPrimitive>> links;
    for (u32 i = 0; i < length; ++i)
        links.push_back(Make<BIBrickPrimitive>());
    PrimitiveSet all;
    for (u32 i = 0; i < length; ++i)
    {
        BIBrick::ConnectionMap neighbours;
        if (i > 0)
            neighbours[links[i - 1].Get()] = Make<BIBrick::Connection>();
        if (i + 1 < length)
            neighbours[links[i + 1].Get()] = Make<BIBrick::Connection>();
        links[i]->SetConnections(neighbours);
        all.Insert(links[i].Get());
    }
    BIGraph graph(all, nullptr);
    EXPECT_TRUE(graph.IsArticulationPoint(links[length / 2].Get()));
    EXPECT_FALSE(graph.IsArticulationPoint(links[0].Get()));
    EXPECT_TRUE(graph.IsConnectedSet(all));
    PrimitiveSet piece;
    // Without link 1, link 0 is cut off from the other 19998. The small piece is link 0 together
    // with link 1 itself, hence 2.
    EXPECT_EQ(graph.CollectDetachablePiece(links[1].Get(), piece), 2u);
}

TEST(BIGraphTest, IsSplitByAsksWhetherTheRestFallsApart)
{
    GraphShape chain = ChainShape();
    BIGraph graph(chain.All(), nullptr);
    // Taking out 1 leaves 0 and 2 with no link between them. Taking out 0 and 1 leaves a single
    // node, which cannot fall apart.
    EXPECT_TRUE(graph.IsSplitBy(chain.Of({1})));
    EXPECT_FALSE(graph.IsSplitBy(chain.Of({0, 1})));
    EXPECT_FALSE(graph.IsSplitBy(chain.Of({0})));

    GraphShape star = StarShape();
    BIGraph starGraph(star.All(), nullptr);
    // Leaves 2 and 3 remain and were linked only through the centre. With 2 gone as well, just one
    // node is left.
    EXPECT_TRUE(starGraph.IsSplitBy(star.Of({0, 1})));
    EXPECT_FALSE(starGraph.IsSplitBy(star.Of({0, 1, 2})));
}

TEST(BIGraphTest, CollectDetachablePieceKeepsTheFirstOfTheLargestSmallPieces)
{
    GraphShape star = StarShape();
    BIGraph graph(star.All(), nullptr);
    PrimitiveSet piece;
    // All three leaves are pieces of one, so the tie goes to leaf 1. The count includes the
    // centre.
    EXPECT_EQ(graph.CollectDetachablePiece(star[0], piece), 2u);
    EXPECT_TRUE(piece.Contains(star[0]));
    EXPECT_TRUE(piece.Contains(star[1]));

    PrimitiveSet none;
    // Without leaf 2 the other three still hang together, so nothing is detached and the set stays
    // empty.
    EXPECT_EQ(graph.CollectDetachablePiece(star[2], none), 0u);
    EXPECT_TRUE(none.IsEmpty());

    // Centre 1 between a piece of one (0) and a piece of three (2-3-4): the three are more
    // than half of five.
    GraphShape split(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    BIGraph splitGraph(split.All(), nullptr);
    PrimitiveSet small;
    EXPECT_EQ(splitGraph.CollectDetachablePiece(split[1], small), 2u);
    EXPECT_TRUE(small.Contains(split[0]));
}

TEST(BIGraphTest, IsConnectedSetUsesOnlyTheSetsOwnMembers)
{
    GraphShape chain = ChainShape();
    BIGraph graph(chain.All(), nullptr);
    EXPECT_TRUE(graph.IsConnectedSet(PrimitiveSet()));
    // Nodes 0 and 2 are joined in the graph only through 1, which is not in the set.
    EXPECT_FALSE(graph.IsConnectedSet(chain.Of({0, 2})));
    EXPECT_TRUE(graph.IsConnectedSet(chain.Of({0, 1})));
    PrimitiveSet visited;
    // The start node is counted too.
    EXPECT_EQ(graph.CountReachableWithin(chain[0], visited, chain.All()), 3u);
}

TEST(BIGraphTest, NeighboursAreThoseAmongTheNodes)
{
    GraphShape chain = ChainShape();
    // Node 2 is left out of the graph although node 1 is linked to it, so that link must not show
    // up in the answers.
    BIGraph graph(chain.Of({0, 1}), nullptr);
    EXPECT_EQ(graph.GetNeighbours(chain[1]).GetSize(), 1u);
    EXPECT_EQ(graph.GetFirstNeighbour(chain[1]), chain[0]);
    // A primitive outside the graph has no neighbours, even though its own connection map names
    // node 1.
    EXPECT_EQ(graph.GetFirstNeighbour(chain[2]), nullptr);
    EXPECT_TRUE(graph.GetNeighbours(chain[2]).IsEmpty());

    RefPointer<BIBrickSubstep> pair = Make<BIBrickSubstep>(chain.Of({0, 1}), nullptr, 1.0f);
    PrimitiveSet around;
    graph.CollectBrickNeighbours(pair.Get(), around);
    // Nodes 0 and 1 are each other's neighbours, so both are collected although they belong to the
    // substep itself.
    EXPECT_EQ(around.GetSize(), 2u);
    EXPECT_TRUE(graph.IsContainedIn(chain.All()));
    EXPECT_FALSE(graph.IsContainedIn(chain.Of({0})));

    graph.AddPrimitive(chain[2]);
    EXPECT_TRUE(graph.IsArticulationPoint(chain[1]));
    graph.RemovePrimitive(chain[0]);
    // The same question was answered with true just before, so the removal must also renew the
    // answer about cut nodes.
    EXPECT_FALSE(graph.IsArticulationPoint(chain[1]));
    EXPECT_EQ(graph.GetNeighbours(chain[1]).GetSize(), 1u);
}

TEST(BIGraphTest, BuildGraphsMakesOneGraphPerConnectedGroup)
{
    GraphShape two(5, {{0, 1}, {2, 3}, {3, 4}});
    BIGraphArray graphs;
    BIGraph::BuildGraphs(graphs, two.All());
    // This has to stop the test on a mismatch, because the lines below index both graphs.
    ASSERT_EQ(graphs.GetSize(), 2u);
    EXPECT_EQ(BIGraph::FindGraphContaining(graphs, two[1]), graphs[0].Get());
    EXPECT_EQ(BIGraph::FindGraphContaining(graphs, two[4]), graphs[1].Get());
    EXPECT_TRUE(BIGraph::IsArticulationPointInGraphs(graphs, two[3]));
    EXPECT_FALSE(BIGraph::IsArticulationPointInGraphs(graphs, two[0]));
    EXPECT_TRUE(BIGraph::IsSplitByInGraphs(graphs, two.Of({3})));
    // The primitives already lie in two graphs, yet an empty set splits nothing: each graph is
    // judged by itself.
    EXPECT_FALSE(BIGraph::IsSplitByInGraphs(graphs, PrimitiveSet()));
    RefPointer<BIBrickSubstep> substep = Make<BIBrickSubstep>(two.Of({3, 4}), nullptr, 1.0f);
    EXPECT_EQ(BIGraph::FindGraphContainingBrick(graphs, substep.Get()), graphs[1].Get());
}

TEST(BIGraphTest, RemovingAStarsCentreLeavesOneGraphPerLeaf)
{
    GraphShape star = StarShape();
    BIGraphArray graphs;
    BIGraph::BuildGraphs(graphs, star.All());
    // The centre held the only links, so its graph of four becomes three graphs of one.
    BIGraph::RemovePrimitiveFromGraphs(graphs, star[0]);
    ASSERT_EQ(graphs.GetSize(), 3u);
    EXPECT_EQ(BIGraph::FindGraphContaining(graphs, star[0]), nullptr);
    for (u32 leaf = 1; leaf <= 3; ++leaf)
    {
        // The new graphs follow the order of the leaves, so leaf 1 is in graphs[0].
        EXPECT_EQ(graphs[leaf - 1]->GetNodes().GetSize(), 1u);
        EXPECT_TRUE(graphs[leaf - 1]->Contains(star[leaf])) << leaf;
    }
    // Leaf 2 was the only node of its graph, so the graph goes with it. A second removal finds no
    // graph and changes nothing.
    BIGraph::RemovePrimitiveFromGraphs(graphs, star[2]);
    EXPECT_EQ(graphs.GetSize(), 2u);
    BIGraph::RemovePrimitiveFromGraphs(graphs, star[2]);
    EXPECT_EQ(graphs.GetSize(), 2u);
}

TEST(BIGraphTest, RemovingALeafKeepsTheGraph)
{
    GraphShape chain = ChainShape();
    BIGraphArray graphs;
    BIGraph::BuildGraphs(graphs, chain.All());
    // Nodes 1 and 2 are still linked, so the graph shrinks from three nodes to two without
    // dividing.
    BIGraph::RemovePrimitiveFromGraphs(graphs, chain[0]);
    ASSERT_EQ(graphs.GetSize(), 1u);
    EXPECT_EQ(graphs[0]->GetNodes().GetSize(), 2u);
}

TEST(BIGraphTest, AddingMergesTheGraphsItTouches)
{
    // 2 links 0 and 1, 3 stands alone.
    GraphShape merge(4, {{0, 2}, {1, 2}});
    BIGraphArray graphs;
    // Nodes 0 and 1 meet only through 2, which is held back, so they start as two graphs.
    BIGraph::BuildGraphs(graphs, merge.Of({0, 1}));
    ASSERT_EQ(graphs.GetSize(), 2u);
    BIGraph::AddBrickToGraphs(graphs, merge[2]);
    ASSERT_EQ(graphs.GetSize(), 1u);
    EXPECT_EQ(graphs[0]->GetNodes().GetSize(), 3u);
    EXPECT_TRUE(graphs[0]->IsArticulationPoint(merge[2]));

    // Node 3 has no links, so it joins no graph and gets its own at the end of the array.
    BIGraph::AddBrickToGraphs(graphs, merge[3]);
    ASSERT_EQ(graphs.GetSize(), 2u);
    EXPECT_TRUE(graphs[1]->Contains(merge[3]));

    GraphShape chain = ChainShape();
    BIGraphArray one;
    BIGraph::BuildGraphs(one, chain.Of({0, 1}));
    BIGraph::AddBrickToGraphs(one, chain[2]);
    ASSERT_EQ(one.GetSize(), 1u);
    // Node 1 was an end of the pair and becomes a cut node once 2 hangs from it.
    EXPECT_TRUE(one[0]->IsArticulationPoint(chain[1]));
}

} // namespace
} // namespace VARO
