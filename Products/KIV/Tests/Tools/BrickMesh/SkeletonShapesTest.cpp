/*
 * Checks the clip, fork and foot shapes in two ways. One test runs all three through the mesh
 * helpers for closedness, winding and bounds. The others fire rays with CastRay and turn the
 * distance to the first hit into the height or depth of an opening. The expected numbers follow
 * from the arguments in the three MakeTest functions, so changing an argument means changing the
 * expectations with it.
 */
#include "BrickMesh/SkeletonShapes.h"

#include "BrickMesh/MeshShapes.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace VARO;
using namespace VARO::BrickMeshTest;

namespace {

const Vector3 DownOfSkeletonShapesTest(0.0f, -1.0f, 0.0f);
const Vector3 UpOfSkeletonShapesTest(0.0f, 1.0f, 0.0f);

// The bar's centre is at y = 1. The outer radius of 0.24 puts the bottom at 0.76, and the prongs
// end 0.2 above the centre, at 1.2.
BrickMesh MakeTestClip()
{
    return SkeletonShapes::MakeUpwardClip(Vector3(0.0f, 1.0f, 0.0f), 0.16f, 0.16f, 0.24f, 0.2f);
}

// The last argument is the height of the slot's floor, which a ray from y = 1 reaches after 1.12.
BrickMesh MakeTestFork()
{
    return SkeletonShapes::MakeFork(Vector3(), 0.2f, 0.16f, 0.2f, -0.12f);
}

// The two vectors are the block's opposite corners. The slot is centred on x = 0.4, z = 0 with a
// radius of 0.24 and is 0.2 high.
BrickMesh MakeTestFoot()
{
    return SkeletonShapes::MakeBlockWithSlotBelow(Vector3(0.04f, 0.0f, -0.32f), Vector3(0.76f, 0.32f, 0.3f), 0.4f,
                                                  0.0f, 0.24f, 0.2f);
}

} // namespace

TEST(SkeletonShapesTest, ShapesAreClosedOutwardAndOfTheirSize)
{
    const struct
    {
        const char* name;
        std::function<BrickMesh()> make;
        Vector3 min;
        Vector3 max;
    } shapes[] = {
        {"clip", MakeTestClip, Vector3(-0.16f, 0.76f, -0.24f), Vector3(0.16f, 1.2f, 0.24f)},
        {"fork", MakeTestFork, Vector3(-0.2f, -0.2f, -0.2f), Vector3(0.2f, 0.2f, 0.2f)},
        {"foot", MakeTestFoot, Vector3(0.04f, 0.0f, -0.32f), Vector3(0.76f, 0.32f, 0.3f)},
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        const BrickMesh mesh = shape.make();
        // The edge and triangle checks below would all pass on a mesh without triangles.
        ASSERT_FALSE(mesh.IsEmpty());
        EXPECT_EQ(FindUnmatchedEdge(mesh), "");
        // Needed besides the balance check, which pieces touching along an edge would pass.
        EXPECT_EQ(CountDuplicatedDirectedEdges(mesh), 0u);
        EXPECT_EQ(CountDegenerateTriangles(mesh), 0u);
        EXPECT_EQ(CountTrianglesAgainstTheirNormals(mesh), 0u);
        ExpectBox(mesh.GetBoundingBox(), shape.min, shape.max, 5e-3f);
    }
}

TEST(SkeletonShapesTest, ClipOpensUpwardAsWideAsItsBar)
{
    const BrickMesh clip = MakeTestClip();
    // A bar comes down between the prongs and rests on the inside of the clip's floor.
    for (const float z : {-0.12f, 0.0f, 0.12f})
    {
        const auto floor = CastRay(clip, Vector3(0.0f, 2.0f, z), DownOfSkeletonShapesTest);
        ASSERT_TRUE(floor) << z;
        // The floor follows a circle of radius 0.16 about y = 1. At z = 0.12 it lies sqrt(0.0256 -
        // 0.0144), about 0.106, below the centre, so the ray travels about 1.106.
        EXPECT_NEAR(floor->distance, 2.0f - (1.0f - std::sqrt(0.16f * 0.16f - z * z)), 2e-3f) << z;
    }
    // Right beside the prongs, too, it passes the centre.
    for (const float z : {-0.155f, 0.155f})
    {
        const auto floor = CastRay(clip, Vector3(0.0f, 2.0f, z), DownOfSkeletonShapesTest);
        ASSERT_TRUE(floor) << z;
        // At 0.155 the ray is 0.005 inside the opening's edge. A prong leaning inwards above the
        // centre would stop it before it had travelled 1.
        EXPECT_GT(floor->distance, 1.0f) << z;
    }
    // Beside the opening stand the prongs.
    const auto prong = CastRay(clip, Vector3(0.0f, 1.15f, -1.0f), Vector3(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(prong);
    // The ray runs at y = 1.15, just under the prongs' tops, and meets the outer face at z =
    // -0.24.
    EXPECT_NEAR(prong->distance, 1.0f - 0.24f, 1e-4f);
}

TEST(SkeletonShapesTest, ForkLeavesASlotDownToItsFloor)
{
    const BrickMesh fork = MakeTestFork();
    const auto floor = CastRay(fork, Vector3(0.0f, 1.0f, 0.0f), DownOfSkeletonShapesTest);
    ASSERT_TRUE(floor);
    EXPECT_NEAR(floor->distance, 1.12f, 1e-4f);
    const auto cheek = CastRay(fork, Vector3(0.14f, 1.0f, 0.0f), DownOfSkeletonShapesTest);
    ASSERT_TRUE(cheek);
    // At x = 0.14 the ray misses the slot and lands on top of a cheek, at y = 0.2.
    EXPECT_NEAR(cheek->distance, 0.8f, 5e-3f);
}

TEST(SkeletonShapesTest, FootIsClosedOnTopWithASlotBelowThatTakesAStud)
{
    const BrickMesh foot = MakeTestFoot();
    // From above, the top is whole, over the slot as well.
    for (const float x : {0.1f, 0.4f, 0.7f})
    {
        const auto top = CastRay(foot, Vector3(x, 1.0f, 0.0f), DownOfSkeletonShapesTest);
        ASSERT_TRUE(top) << x;
        EXPECT_NEAR(top->distance, 1.0f - 0.32f, 1e-4f) << x;
    }
    // From below, a stud anywhere round the slot's round end rises to the slot's ceiling.
    for (const float x : {0.17f, 0.4f, 0.63f})
    {
        // The outer two x values are 0.23 from the slot's centre, just within its radius of 0.24.
        // The ceiling is at y = 0.2, hence 1.2 from y = -1.
        const auto ceiling = CastRay(foot, Vector3(x, -1.0f, 0.0f), UpOfSkeletonShapesTest);
        ASSERT_TRUE(ceiling) << x;
        EXPECT_NEAR(ceiling->distance, 1.2f, 1e-4f) << x;
    }
    // At x = 0.1 the ray is 0.3 from the centre, outside the slot, so it meets the block's
    // underside at y = 0.
    const auto wall = CastRay(foot, Vector3(0.1f, -1.0f, 0.0f), UpOfSkeletonShapesTest);
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->distance, 1.0f, 1e-4f);
    // The slot runs in from the heel and stops round the stud.
    const auto end = CastRay(foot, Vector3(0.4f, 0.1f, -1.0f), Vector3(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(end);
    // The ray enters below the ceiling and stops at the round end, z = 0.24. A closed heel at z =
    // -0.32 would stop it after 0.68.
    EXPECT_NEAR(end->distance, 1.24f, 1e-3f);
}
