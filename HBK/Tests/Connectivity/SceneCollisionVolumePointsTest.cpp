/*
 * Checks the spheres a scene reports for the collision volumes of its elements. One test appends
 * to a list that already has an entry, one compares the same scene queried with margin 0 and with
 * kMargin, and one compares two scenes that hold the same brick at different placements. The
 * comparisons pair entries by index, so they rely on the points coming out in the same order for
 * the same design.
 */
#include "LibrarySceneSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VARO::Testing {
namespace {

constexpr float kMargin = 0.1f;

BasicArray<Sphere> PointsOf(const LibraryScene& library, float margin)
{
    // The query appends to its output, so each call starts from a new list and two results can be
    // compared index by index.
    BasicArray<Sphere> out;
    library.scene->GetCollisionVolumePoints(out, margin);
    return out;
}

TEST(SceneCollisionVolumePointsTest, AnEmptySceneAppendsNothing)
{
    LibraryScene library;
    BasicArray<Sphere> out;
    out.Append(Sphere(Vector3(1.0f, 2.0f, 3.0f), 4.0f));
    library.scene->GetCollisionVolumePoints(out, kMargin);
    ASSERT_EQ(out.GetSize(), 1u) << "what was there stays";
    EXPECT_EQ(out[0].radius, 4.0f);
}

// A box (the 2x4 brick) gives corners of radius 0, a sphere volume (the ball plate) a
// sphere; the margin grows boxes on every axis and spheres by their radius.
TEST(SceneCollisionVolumePointsTest, BoxesGiveCornersAndSpheresGrowByTheMargin)
{
    for (u32 design : {3001u, 14417u})
    {
        SCOPED_TRACE(design);
        LibraryScene library;
        library.Put(design, At(Vector3()));
        const BasicArray<Sphere> bare = PointsOf(library, 0.0f);
        const BasicArray<Sphere> grown = PointsOf(library, kMargin);
        ASSERT_FALSE(bare.IsEmpty());
        // Equal sizes are required before the loop, since it reads grown with the indices of bare.
        ASSERT_EQ(bare.GetSize(), grown.GetSize());
        u32 corners = 0;
        u32 spheres = 0;
        for (u32 i = 0; i < bare.GetSize(); ++i)
        {
            if (bare[i].radius == 0.0f)
            {
                ++corners;
                EXPECT_EQ(grown[i].radius, 0.0f);
                // A box corner moves by the margin on all three axes, so it travels the diagonal:
                // 0.1 * sqrt(3) is about 0.173. Its radius stays 0.
                EXPECT_NEAR(Distance(bare[i].center, grown[i].center), kMargin * std::sqrt(3.0f), 1e-4f);
            }
            else
            {
                ++spheres;
                EXPECT_NEAR(grown[i].radius, bare[i].radius + kMargin, 1e-5f);
                EXPECT_NEAR(Distance(bare[i].center, grown[i].center), 0.0f, 1e-5f);
            }
        }
        // A box contributes eight corners, so a remainder here means that a box came out
        // incomplete or that a sphere volume was counted as a corner.
        EXPECT_EQ(corners % 8, 0u);
        EXPECT_GT(corners, 0u);
        if (design == 14417u)
        {
            EXPECT_GT(spheres, 0u) << "the ball";
        }
    }
}

// The volumes stand where the brick stands, turned with it.
TEST(SceneCollisionVolumePointsTest, VolumesFollowTheElementsWorldPlacement)
{
    LibraryScene home;
    RefPointer<Brick> atHome = home.Put(3001, At(Vector3()));
    LibraryScene away;
    RefPointer<Brick> moved = away.Put(3001, At(Vector3(8.0f, 0.96f, -4.0f), 1.5707964f));
    const BasicArray<Sphere> here = PointsOf(home, kMargin);
    const BasicArray<Sphere> there = PointsOf(away, kMargin);
    ASSERT_EQ(here.GetSize(), there.GetSize());
    ASSERT_FALSE(here.IsEmpty());

    Matrix3D homeWorld;
    home.ElementOf(atHome.Get())->GetTransformation(homeWorld);
    Matrix3D toLocal;
    ASSERT_TRUE(toLocal.Invert(homeWorld));
    Matrix3D awayWorld;
    away.ElementOf(moved.Get())->GetTransformation(awayWorld);
    for (u32 i = 0; i < here.GetSize(); ++i)
    {
        // The point is taken from the first brick's world placement into element space and then
        // out through the second brick's. Vectors multiply from the left, so the inverse comes
        // first.
        const Vector3 expected = (here[i].center * toLocal) * awayWorld;
        EXPECT_NEAR(Distance(expected, there[i].center), 0.0f, 1e-4f) << i;
    }
    // The loop compares against GetTransformation and would also pass if both bricks reported the
    // same placement. This absolute check rules that out: the second brick stands at x = 8.
    EXPECT_GT(there[0].center.x, 4.0f);
}

} // namespace
} // namespace VARO::Testing
