#include "BrickMesh/MechanicalShapes.h"

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace VARO;
using namespace VARO::BrickMeshTest;

namespace {

struct SlabCase
{
    const char* name;
    std::function<BrickMesh()> make;
    // The section's area less the hole's polygon, times the thickness.
    float volume;
    Vector3 min;
    Vector3 max;
};

// A regular polygon of that many sides inscribed in the radius.
float HoleArea(float radius, u32 sides)
{
    return 0.5f * static_cast<float>(sides) * radius * radius *
           std::sin(2.0f * std::numbers::pi_v<float> / static_cast<float>(sides));
}

const BasicArray<Vector2> Square = {Vector2(-0.4f, -0.4f), Vector2(0.4f, -0.4f), Vector2(0.4f, 0.4f),
                                    Vector2(-0.4f, 0.4f)};
// A slice of a ring between two rays, its hole well off the middle: the eighth of a gear's web.
const BasicArray<Vector2> Eighth = {Vector2(0.6f, 0.6f), Vector2(1.25f, 1.25f), Vector2(0.7f, 1.6f),
                                    Vector2(0.0f, 1.78f), Vector2(0.0f, 1.2f)};

const SlabCase Slabs[] = {
    {"square with a middle hole",
     [] { return MechanicalShapes::MakePiercedSlab(-0.1f, 0.1f, Square, Vector2(), 0.25f, 12); },
     // The hole's twelve sides are split where the rays to the square's corners cross them.
     (0.64f - 0.5f * 0.25f * 0.25f *
                  (8.0f * std::sin(std::numbers::pi_v<float> / 6.0f) +
                   8.0f * std::sin(std::numbers::pi_v<float> / 12.0f))) *
         0.2f,
     Vector3(-0.1f, -0.4f, -0.4f), Vector3(0.1f, 0.4f, 0.4f)},
    {"diamond, the hole's sides falling on its corners",
     [] {
         return MechanicalShapes::MakePiercedSlab(
             0.0f, 0.3f,
             {Vector2(0.4f, 0.0f), Vector2(0.0f, 0.4f), Vector2(-0.4f, 0.0f), Vector2(0.0f, -0.4f)},
             Vector2(), 0.27f, 16);
     },
     (0.32f - HoleArea(0.27f, 16)) * 0.3f, Vector3(0.0f, -0.4f, -0.4f), Vector3(0.3f, 0.4f, 0.4f)},
    {"eighth with an off-centre hole",
     [] { return MechanicalShapes::MakePiercedSlab(-0.07f, 0.07f, Eighth, Vector2(0.4f, 1.2f), 0.27f, 16); },
     -1.0f, Vector3(-0.07f, 0.0f, 0.6f), Vector3(0.07f, 1.25f, 1.78f)},
    {"triangle",
     [] {
         return MechanicalShapes::MakeSlab(-0.2f, 0.2f,
                                           {Vector2(0.4f, 0.8f), Vector2(0.8f, 0.4f), Vector2(0.8f, 0.8f)});
     },
     0.08f * 0.4f, Vector3(-0.2f, 0.4f, 0.4f), Vector3(0.2f, 0.8f, 0.8f)},
    // Its top over the slot's side and its rim on the floor lie on the ball.
    {"half of a dome split by a slot",
     [] { return MechanicalShapes::MakeDomeHalf(Vector3(), 0.32f, 0.08f, 0.08f); }, -1.0f,
     Vector3(0.08f, 0.08f, -std::sqrt(0.32f * 0.32f - 2.0f * 0.08f * 0.08f)),
     Vector3(std::sqrt(0.32f * 0.32f - 0.08f * 0.08f), std::sqrt(0.32f * 0.32f - 0.08f * 0.08f),
             std::sqrt(0.32f * 0.32f - 2.0f * 0.08f * 0.08f))},
};

class MechanicalSlabTest : public ::testing::TestWithParam<SlabCase>
{
};

TEST_P(MechanicalSlabTest, IsWatertightOutwardAndOfTheRequestedSize)
{
    const SlabCase& slab = GetParam();
    const BrickMesh mesh = slab.make();
    ASSERT_FALSE(mesh.IsEmpty());
    EXPECT_EQ(FindUnmatchedEdge(mesh), "");
    EXPECT_EQ(CountDuplicatedDirectedEdges(mesh), 0u);
    EXPECT_EQ(CountDegenerateTriangles(mesh), 0u);
    EXPECT_EQ(CountTrianglesAgainstTheirNormals(mesh), 0u);
    if (slab.volume > 0.0f)
        EXPECT_NEAR(mesh.GetSignedVolume(), slab.volume, slab.volume * 1e-3f);
    else
        EXPECT_GT(mesh.GetSignedVolume(), 0.0f);
    ExpectBox(mesh.GetBoundingBox(), slab.min, slab.max);
}

INSTANTIATE_TEST_SUITE_P(Slabs, MechanicalSlabTest, ::testing::ValuesIn(Slabs),
                         [](const ::testing::TestParamInfo<SlabCase>& slabInfo) {
                             std::string name = slabInfo.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The hole goes through where it was asked for, also off the outline's middle; beside it
// the slab is solid, its faces looking out along x.
TEST(MechanicalShapesTest, HoleGoesThroughWhereAsked)
{
    const BrickMesh web =
        MechanicalShapes::MakePiercedSlab(-0.07f, 0.07f, Eighth, Vector2(0.4f, 1.2f), 0.27f, 16);
    const Vector3 along(-1.0f, 0.0f, 0.0f);
    for (const Vector3 at : {Vector3(1.0f, 0.4f, 1.2f), Vector3(1.0f, 0.6f, 1.2f), Vector3(1.0f, 0.4f, 1.0f)})
        EXPECT_FALSE(CastRay(web, at, along).has_value()) << at.y << ", " << at.z;
    const auto solid = CastRay(web, Vector3(1.0f, 0.1f, 1.5f), along);
    ASSERT_TRUE(solid.has_value());
    EXPECT_NEAR(solid->distance, 1.0f - 0.07f, 1e-4f);
    EXPECT_GT(solid->faceNormal.x, 0.99f);
    // Outside the outline, past its slanted inner side, there is nothing.
    EXPECT_FALSE(CastRay(web, Vector3(1.0f, 0.5f, 0.6f), along).has_value());
}

// The dome's half is round where the ball is and flat along the slot and on the floor: a ray
// down beside the slot meets the ball, one across meets the slot's face square on.
TEST(MechanicalShapesTest, DomeHalfIsRoundBesideAFlatSlot)
{
    const Vector3 center(0.0f, 0.24f, 0.0f);
    const BrickMesh half = MechanicalShapes::MakeDomeHalf(center, 0.32f, 0.08f, 0.32f);
    const auto top = CastRay(half, Vector3(0.2f, 2.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f));
    ASSERT_TRUE(top.has_value());
    EXPECT_NEAR(2.0f - top->distance, center.y + std::sqrt(0.32f * 0.32f - 0.2f * 0.2f), 0.005f);
    const auto side = CastRay(half, Vector3(-1.0f, 0.4f, 0.0f), Vector3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(side.has_value());
    EXPECT_NEAR(side->distance, 1.08f, 1e-4f);
    EXPECT_LT(side->faceNormal.x, -0.99f);
    // Nothing in the slot, nor below the floor.
    EXPECT_FALSE(CastRay(half, Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f)).has_value());
    EXPECT_FALSE(CastRay(half, Vector3(-1.0f, 0.3f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)).has_value());
    // A floor above the ball's reach leaves nothing.
    EXPECT_TRUE(MechanicalShapes::MakeDomeHalf(center, 0.32f, 0.08f, 0.6f).IsEmpty());
}

} // namespace
