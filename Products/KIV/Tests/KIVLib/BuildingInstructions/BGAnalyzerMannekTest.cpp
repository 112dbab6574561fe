/*
 * Tests the two analysers that recognise a figure among connected bricks and gather its parts into
 * one substep. Each scene is a list of part numbers plus links between positions in that list. A
 * run hands the whole scene to one analyser as a single graph and keeps the substeps it makes,
 * which the tests compare with the expected positions.
 */
#include "KIVLib/BuildingInstructions/BGAnalyzerMannek.h"

#include "BIFigureScene.h"
#include "KIVLib/BuildingInstructions/BGAnalyzerSkeleton.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"
#include "KIVLib/BuildingInstructions/BIProducer.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using Testing::FigureScene;

constexpr u32 Torso = 3814;
constexpr u32 ArmRight = 3818;
constexpr u32 ArmLeft = 3819;
constexpr u32 Hand = 3820;
constexpr u32 Hips = 3815;
constexpr u32 LegRight = 3816;
constexpr u32 LegLeft = 3817;
constexpr u32 Head = 3626;
constexpr u32 Hair = 3901;
constexpr u32 LargeBaseplate = 3811;
constexpr u32 PlainBrick = 3001;
constexpr u32 SkeletonTorso = 60115;
constexpr u32 SkeletonArm = 6265;
constexpr u32 SkeletonLegs = 6266;

// Runs one figure analyser over the whole scene as one graph.
struct FigureRun
{
    FigureRun(FigureScene& scene, bool skeleton) : producer("", scene)
    {
        // The analyser is picked by its position in the producer's list, 7 for the skeleton and 6
        // for the ordinary figure, so reordering that list breaks these tests. The raw pointer
        // relies on the producer member staying alive.
        analyzer = producer.GetAnalyzers()[skeleton ? 7 : 6].Get();
        BIGraph graph(scene.All(), nullptr);
        made = analyzer->Analyze(graph, substeps);
    }

    BIProducer producer;
    BIAnalyzer* analyzer;
    BIAnalyzer::SubstepArray substeps;
    u32 made = 0;
};

TEST(BGAnalyzerMannekTest, ACoreWithBothKindsOfNeighbourIsAFigure)
{
    FigureScene scene({Torso, ArmRight, Hips});
    // Pairs are positions in the list above: 0-1 joins torso and arm, 0-2 torso and hips.
    scene.Link({{0, 1}, {0, 2}});
    FigureRun run(scene, false);
    EXPECT_EQ(run.made, 1u);
    ASSERT_EQ(run.substeps.GetSize(), 1u);
    EXPECT_TRUE(run.substeps[0]->IsSameSet(scene.All()));
    EXPECT_TRUE(run.substeps[0]->GetAttribute(BIBrickSubstep::AttributeMannek));
    EXPECT_EQ(run.substeps[0]->GetProducer(), run.analyzer);

    // Two arms give the torso neighbours of one kind only, so no figure is made.
    FigureScene armsOnly({Torso, ArmRight, ArmLeft});
    armsOnly.Link({{0, 1}, {0, 2}});
    FigureRun none(armsOnly, false);
    EXPECT_EQ(none.made, 0u);
}

TEST(BGAnalyzerMannekTest, ALegOnALargeClusterIsTakenAloneAPlainBrickNotAtAll)
{
    // The torso holds an arm, the hips, a leg and a brick; leg and brick stand on a baseplate.
    FigureScene scene({Torso, ArmRight, Hips, LegRight, PlainBrick, LargeBaseplate});
    scene.Link({{0, 1}, {0, 2}, {0, 3}, {0, 4}, {3, 5}, {4, 5}});
    FigureRun run(scene, false);
    ASSERT_EQ(run.substeps.GetSize(), 1u);
    // Through the baseplate, leg and brick belong to one cluster. The leg at 3 is still taken,
    // while the brick at 4 and the plate at 5 stay out.
    EXPECT_TRUE(run.substeps[0]->IsSameSet(scene.Of({0, 1, 2, 3})));
}

TEST(BGAnalyzerMannekTest, AWholeFigureOnABaseplateIsOneSubstepWithoutThePlate)
{
    FigureScene scene(
        {LargeBaseplate, Torso, ArmRight, ArmLeft, Hand, Hand, Hips, LegRight, LegLeft, Head, Hair});
    scene.Link({{1, 2}, {1, 3}, {2, 4}, {3, 5}, {1, 6}, {6, 7}, {6, 8}, {1, 9}, {9, 10}, {7, 0}, {8, 0}});
    FigureRun run(scene, false);
    ASSERT_EQ(run.substeps.GetSize(), 1u);
    // Hands at 4 and 5, legs at 7 and 8 and hair at 10 touch the torso only through other parts
    // and are still gathered; the plate at 0 is left out.
    EXPECT_TRUE(run.substeps[0]->IsSameSet(scene.Of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})));

    // The same scene yields nothing for the other analyser, so the two do not claim each other's
    // figures. The skeleton test checks the opposite direction.
    FigureRun skeleton(scene, true);
    EXPECT_EQ(skeleton.made, 0u);
}

TEST(BGAnalyzerMannekTest, TheSkeletonAnalyserFindsASkeletonFigure)
{
    FigureScene scene({SkeletonTorso, SkeletonArm, SkeletonLegs});
    scene.Link({{0, 1}, {0, 2}});
    FigureRun run(scene, true);
    ASSERT_EQ(run.substeps.GetSize(), 1u);
    EXPECT_TRUE(run.substeps[0]->IsSameSet(scene.All()));
    EXPECT_TRUE(run.substeps[0]->GetAttribute(BIBrickSubstep::AttributeMannek));
    EXPECT_EQ(run.analyzer->GetName(), String("Mannek"));

    FigureRun plain(scene, false);
    EXPECT_EQ(plain.made, 0u);
}

TEST(BGAnalyzerMannekTest, ACancelledAnalysisStopsAtOnce)
{
    FigureScene scene({Torso, ArmRight, Hips});
    scene.Link({{0, 1}, {0, 2}});
    // This is the scene that gives one substep in the first test, so a result of 0 here comes from
    // the cancellation alone.
    scene.cancelled = true;
    FigureRun run(scene, false);
    EXPECT_EQ(run.made, 0u);
}

} // namespace
} // namespace VARO
