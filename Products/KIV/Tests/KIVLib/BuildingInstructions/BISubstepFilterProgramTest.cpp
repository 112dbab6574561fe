/*
 * Checks which substeps a filter program takes out of a brick set. Each test builds a scene from a
 * list of design numbers, adds substeps over chosen bricks to the scene's repository and builds
 * the program on that repository. The program then runs on a set, and both the count it returns
 * and what is left in the set are checked.
 */
#include "KIVLib/BuildingInstructions/BISubstepFilterProgram.h"

#include "BIFigureScene.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using Testing::FigureScene;

constexpr u32 FilterBaseplate = 3867;
constexpr u32 FilterTorso = 3814;
constexpr u32 FilterArm = 3818;
constexpr u32 FilterHips = 3815;
constexpr u32 FilterHead = 3626;

// Makes a substep over the given bricks and adds it to the scene's repository. The figure mark is
// an attribute, set before the substep is added. Tests keep the pointer that AddSubstep returns,
// since that is the one they put in the sets and look for later.
BIBrickSubstep* RegisterSubstep(FigureScene& scene, const BIBrick::PrimitiveSet& set, bool figure)
{
    RefPointer<BIBrickSubstep> substep = Make<BIBrickSubstep>(set, nullptr, 1.0f);
    if (figure)
    {
        BIBrickSubstep::AttributeMap attributes;
        attributes[BIBrickSubstep::AttributeMannek] = true;
        substep->SetAttributes(attributes);
    }
    return static_cast<BIBrickSubstep*>(scene.repository->AddSubstep(substep));
}

TEST(BISubstepFilterProgramTest, ASubstepHoldingABaseplateIsErasedItsBricksStay)
{
    FigureScene scene(
        {FilterBaseplate, FilterHead, FilterArm, FilterArm, FilterBaseplate, FilterHead, FilterArm});
    // The numbers are positions in the design list above: 4, 5 and 6 are a baseplate, a head and
    // an arm.
    BIBrickSubstep* withPlate = RegisterSubstep(scene, scene.Of({4, 5, 6}), false);
    // A figure that holds a baseplate goes as well: the figure filter never sees it.
    BIBrickSubstep* figureWithPlate = RegisterSubstep(scene, scene.Of({0, 1}), true);
    // Two arms and no baseplate, so this is the one substep of the three that must stay.
    BIBrickSubstep* without = RegisterSubstep(scene, scene.Of({2, 3}), false);
    BISubstepFilterProgram program(*scene.repository);
    BIBrick::BrickSet bricks;
    for (BIBrick* brick : {static_cast<BIBrick*>(withPlate), static_cast<BIBrick*>(figureWithPlate),
                           static_cast<BIBrick*>(without)})
        bricks.Insert(brick);
    // The single bricks, both baseplates among them, share the set with the substeps, yet the
    // count below is 2: only the substeps that hold a baseplate go.
    for (BIBrickPrimitive* primitive : scene.bricks)
        bricks.Insert(primitive);
    EXPECT_EQ(program.Apply(bricks), 2u);
    EXPECT_FALSE(bricks.Contains(withPlate));
    EXPECT_FALSE(bricks.Contains(figureWithPlate));
    EXPECT_TRUE(bricks.Contains(without));
    for (BIBrickPrimitive* primitive : scene.bricks)
        EXPECT_TRUE(bricks.Contains(primitive));
}

TEST(BISubstepFilterProgramTest, TheFigureFilterKeepsFiguresWhole)
{
    FigureScene scene({FilterTorso, FilterArm, FilterHips, FilterHead, FilterArm});
    BIBrickSubstep* figure = RegisterSubstep(scene, scene.Of({0, 1, 2}), true);
    // Shares the hips (position 2) with the figure but not its torso and arm, so it would cut the
    // figure apart.
    BIBrickSubstep* cutting = RegisterSubstep(scene, scene.Of({2, 3}), false);
    // Head and second arm, neither of them in the figure, so nothing speaks against it.
    BIBrickSubstep* clear = RegisterSubstep(scene, scene.Of({3, 4}), false);
    BISubstepFilterProgram program(*scene.repository);
    BIBrick::BrickSet bricks;
    bricks.Insert(figure);
    bricks.Insert(cutting);
    bricks.Insert(clear);
    EXPECT_EQ(program.Apply(bricks), 1u);
    EXPECT_TRUE(bricks.Contains(figure));
    EXPECT_FALSE(bricks.Contains(cutting));
    EXPECT_TRUE(bricks.Contains(clear));

    BIBrick::BrickSet empty;
    EXPECT_EQ(program.Apply(empty), 0u);
}

} // namespace
} // namespace VARO
