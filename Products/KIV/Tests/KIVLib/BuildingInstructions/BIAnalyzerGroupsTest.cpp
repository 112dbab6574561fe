#include "KIVLib/BuildingInstructions/BIAnalyzerGroups.h"

#include "BIFigureScene.h"
#include "Connectivity/BrickGroup.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"
#include "KIVLib/BuildingInstructions/BIProducer.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using Testing::FigureScene;

constexpr u32 GroupedBrick = 3001;

// A user's brick group over the parts of the scene's bricks given, emptied again at the end
// so that no part keeps pointing at it.
struct UserGroup
{
    UserGroup(FigureScene& scene, std::initializer_list<u32> members)
    {
        group = Make<BrickGroup>(scene.world.scene.Get());
        for (u32 member : members)
            parts.Append(RefPointer<Part>(scene.bricks[member]->GetElements()[0]->GetPart()));
        group->AddParts(parts, nullptr, nullptr);
    }
    ~UserGroup() { group->RemoveParts(parts, nullptr, nullptr); }

    RefPointer<BrickGroup> group;
    BasicArray<RefPointer<Part>> parts;
};

TEST(BIAnalyzerGroupsTest, AConnectedGroupIsMadeOnceAndStaysWithGroups)
{
    FigureScene scene({GroupedBrick, GroupedBrick, GroupedBrick, GroupedBrick, GroupedBrick, GroupedBrick,
                       GroupedBrick, GroupedBrick, GroupedBrick});
    // A chain of nine: the articulation analysers find {0, 1, 2, 3} as well.
    scene.Link({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}});
    UserGroup grouped(scene, {0, 1, 2, 3});
    BIProducer producer("", scene);
    BIGraphArray graphs;
    BIGraph::BuildGraphs(graphs, scene.All());
    BIAnalyzer::SubstepArray substeps;
    producer.Run(graphs, substeps);
    u32 found = 0;
    for (BIBrickSubstep* substep : substeps)
    {
        if (substep->IsSameSet(scene.Of({0, 1, 2, 3})))
        {
            ++found;
            EXPECT_EQ(substep->GetProducer(), producer.GetGroupsAnalyzer());
        }
    }
    EXPECT_EQ(found, 1u);
}

TEST(BIAnalyzerGroupsTest, AGroupOutsideTheGraphOrApartWithinItIsNotProposed)
{
    FigureScene scene({GroupedBrick, GroupedBrick, GroupedBrick, GroupedBrick});
    scene.Link({{0, 1}, {1, 2}});
    BIProducer producer("", scene);
    BIGraph graph(scene.Of({0, 1, 2}), nullptr);
    BIAnalyzer::SubstepArray substeps;
    // 0 and 2 meet only through 1, which is no member.
    UserGroup apart(scene, {0, 2});
    EXPECT_EQ(producer.GetGroupsAnalyzer()->Analyze(graph, substeps), 0u);
    {
        // 3 lies in another graph.
        UserGroup across(scene, {1, 3});
        EXPECT_EQ(producer.GetGroupsAnalyzer()->Analyze(graph, substeps), 0u);
    }
    UserGroup joined(scene, {1, 2});
    EXPECT_EQ(producer.GetGroupsAnalyzer()->Analyze(graph, substeps), 1u);
    ASSERT_EQ(substeps.GetSize(), 1u);
    EXPECT_TRUE(substeps[0]->IsSameSet(scene.Of({1, 2})));
}

} // namespace
} // namespace VARO
