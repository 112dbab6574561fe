#include "BrickMesh/MeshShapes.h"

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace VARO;
using namespace VARO::BrickMeshTest;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The area of the regular polygon that a round shape of that many sides is.
float PolygonArea(float radius, u32 sides)
{
    return 0.5f * static_cast<float>(sides) * radius * radius *
           std::sin(2.0f * Pi / static_cast<float>(sides));
}

struct ClosedShapeCase
{
    const char* name;
    std::function<BrickMesh()> make;
    float volume;
    float volumeTolerance; // relative
    Vector3 min;
    Vector3 max;
};

// 2x2 slope, flat for 0.96 and then down to one plate at the front: the section's area.
constexpr float SlopeSection = 0.96f * 0.96f + 0.64f * (0.96f + 0.32f) * 0.5f;

const ClosedShapeCase ClosedShapes[] = {
    {"rounded loft of ellipses",
     [] {
         return MeshShapes::MakeRoundedLoft(BasicArray<Vector3>({{0.0f, 0.4f, 0.2f}, {0.5f, 0.4f, 0.2f}}),
                                            2.0f, 32);
     },
     PolygonArea(1.0f, 32) * 0.4f * 0.2f * 0.5f,
     1e-3f,
     {-0.4f, 0, -0.2f},
     {0.4f, 0.5f, 0.2f}},
    {"rounded loft narrowing upwards",
     [] {
         return MeshShapes::MakeRoundedLoft(BasicArray<Vector3>({{0.0f, 0.4f, 0.2f}, {1.0f, 0.2f, 0.1f}}),
                                            2.0f, 32);
     },
     // A frustum: a third of the height times both ends' areas and their mean.
     PolygonArea(1.0f, 32) * 0.08f * 1.75f / 3.0f,
     1e-3f,
     {-0.4f, 0, -0.2f},
     {0.4f, 1.0f, 0.2f}},
    {"box",
     [] {
         return MeshShapes::MakeBox({0, 0, 0}, {1.6f, 0.96f, 3.2f});
     },
     1.6f * 0.96f * 3.2f,
     1e-4f,
     {0, 0, 0},
     {1.6f, 0.96f, 3.2f}},
    {"brick shell",
     [] {
         return MeshShapes::MakeHollowBox({0, 0, 0}, {1.6f, 0.96f, 3.2f}, 0.12f, 0.1f);
     },
     1.6f * 0.96f * 3.2f - 1.36f * 0.86f * 2.96f,
     1e-3f,
     {0, 0, 0},
     {1.6f, 0.96f, 3.2f}},
    {"cylinder",
     [] {
         return MeshShapes::MakeCylinder({1, 2, 3}, {0, 1, 0}, 0.24f, 1.0f, 16);
     },
     PolygonArea(0.24f, 16),
     1e-4f,
     {0.76f, 2, 2.76f},
     {1.24f, 3, 3.24f}},
    {"cylinder along x",
     [] {
         return MeshShapes::MakeCylinder({0, 0, 0}, {1, 0, 0}, 0.5f, 2.0f, 16);
     },
     PolygonArea(0.5f, 16) * 2.0f,
     1e-4f,
     {0, -0.5f, -0.5f},
     {2, 0.5f, 0.5f}},
    {"cylinder along -y",
     [] {
         return MeshShapes::MakeCylinder({0, 0, 0}, {0, -1, 0}, 0.5f, 2.0f, 12);
     },
     PolygonArea(0.5f, 12) * 2.0f,
     1e-4f,
     {-0.5f, -2, -0.5f},
     {0.5f, 0, 0.5f}},
    {"tube",
     [] {
         return MeshShapes::MakeTube({0, 0, 0}, {0, 1, 0}, 0.3255f, 0.24f, 0.86f, 16);
     },
     (PolygonArea(0.3255f, 16) - PolygonArea(0.24f, 16)) * 0.86f,
     1e-3f,
     {-0.3255f, 0, -0.3255f},
     {0.3255f, 0.86f, 0.3255f}},
    {"tube along z",
     [] {
         return MeshShapes::MakeTube({0, 0, 0}, {0, 0, 1}, 0.4f, 0.3f, 0.8f, 16);
     },
     (PolygonArea(0.4f, 16) - PolygonArea(0.3f, 16)) * 0.8f,
     1e-3f,
     {-0.4f, -0.4f, 0},
     {0.4f, 0.4f, 0.8f}},
    {"round brick shell",
     [] {
         return MeshShapes::MakeHollowCylinder({0, 0, 0}, {0, 1, 0}, 0.4f, 0.3f, 0.96f, 0.1f, 16);
     },
     PolygonArea(0.4f, 16) * 0.96f - PolygonArea(0.3f, 16) * 0.86f,
     1e-3f,
     {-0.4f, 0, -0.4f},
     {0.4f, 0.96f, 0.4f}},
    {"revolved outline with a socket underneath",
     [] {
         return MeshShapes::MakeRevolved(
             {0, 0, 0}, {0, 1, 0}, {{0, 0.3f}, {0.2f, 0.3f}, {0.2f, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}}, 16);
     },
     PolygonArea(0.5f, 16) - PolygonArea(0.2f, 16) * 0.3f,
     1e-3f,
     {-0.5f, 0, -0.5f},
     {0.5f, 1, 0.5f}},
    {"half a tube",
     [] {
         return MeshShapes::MakeTubeSector({0, 0, 0}, {0, 1, 0}, 0.5f, 0.3f, 0.4f, 0.0f, Pi, 16);
     },
     0.5f * std::sin(Pi / 16.0f) * 16.0f * (0.25f - 0.09f) * 0.4f,
     1e-3f,
     {-0.5f, 0, 0},
     {0.5f, 0.4f, 0.5f}},
    {"half a tube turning the other way",
     [] {
         return MeshShapes::MakeTubeSector({0, 0, 0}, {0, 1, 0}, 0.5f, 0.3f, 0.4f, Pi, 0.0f, 16);
     },
     0.5f * std::sin(Pi / 16.0f) * 16.0f * (0.25f - 0.09f) * 0.4f,
     1e-3f,
     {-0.5f, 0, 0},
     {0.5f, 0.4f, 0.5f}},
    {"worm thread",
     [] {
         // Three turns, each step a 15 degree turn, so that the crest passes the axes' directions.
         return MeshShapes::MakeThread({0, 0, 0}, {0, 1, 0}, 0.3f, 0.5f, 0.075f, 0.04f, 0.3f, 1.05f, 24);
     },
     // The section swept round its centroid's circle three times.
     0.2f * (0.075f + 0.04f) * 2.0f * Pi*(0.3f + 0.2f * (0.15f + 0.16f) / (3.0f * 0.23f)) * 3.0f *
         (std::sin(Pi / 12.0f) / (Pi / 12.0f)),
     1e-2f,
     {-0.5f, 0, -0.5f},
     {0.5f, 1.05f, 0.5f}},
    {"cross axle",
     [] {
         return MeshShapes::MakeCrossAxle({0, 0, 0}, {1, 0, 0}, 2.4f);
     },
     (2.0f * 0.48f * 0.18f - 0.18f * 0.18f) * 2.4f,
     1e-3f,
     {0, -0.24f, -0.24f},
     {2.4f, 0.24f, 0.24f}},
    {"sphere",
     [] {
         return MeshShapes::MakeSphere({0, 1, 0}, 0.32f, 16, 8);
     },
     4.0f / 3.0f * Pi * 0.32f * 0.32f * 0.32f,
     0.12f,
     {-0.32f, 0.68f, -0.32f},
     {0.32f, 1.32f, 0.32f}},
    {"slope",
     [] {
         return MeshShapes::MakeSlope({0, 0, 0}, {1.6f, 0.96f, 1.6f}, 0.32f);
     },
     SlopeSection * 1.6f,
     1e-3f,
     {0, 0, 0},
     {1.6f, 0.96f, 1.6f}},
    {"inverted slope",
     [] {
         return MeshShapes::MakeInvertedSlope({0, 0, 0}, {1.6f, 0.96f, 1.6f}, 0.32f);
     },
     SlopeSection * 1.6f,
     1e-3f,
     {0, 0, 0},
     {1.6f, 0.96f, 1.6f}},
    {"wheel",
     [] {
         return MeshShapes::MakeWheel({0, 0, 0}, {1, 0, 0}, 0.8f, 0.6f, 24);
     },
     (Pi * 0.8f * 0.8f - (2.0f * 0.48f * 0.18f - 0.18f * 0.18f)) * 0.6f,
     0.03f,
     {-0.3f, -0.8f, -0.8f},
     {0.3f, 0.8f, 0.8f}},
    {"block with holes",
     [] {
         return MeshShapes::MakeBlockWithHoles({-1.6f, 0.26f, -0.4f}, {1.6f, 0.96f, 0.4f}, 0.58f,
                                               {-0.8f, 0, 0.8f});
     },
     (3.2f * 0.7f - 3.0f * PolygonArea(0.245f, 16)) * 0.8f,
     1e-4f,
     {-1.6f, 0.26f, -0.4f},
     {1.6f, 0.96f, 0.4f}},
    {"block with uneven holes",
     [] {
         return MeshShapes::MakeBlockWithHoles({-1.6f, -0.8f, 0}, {1.6f, 0.8f, 0.1f}, 0.1f, {0.8f, -0.8f},
                                               false, 0.3f, 12);
     },
     (3.2f * 1.6f - 2.0f * PolygonArea(0.3f, 12)) * 0.1f,
     1e-4f,
     {-1.6f, -0.8f, 0},
     {1.6f, 0.8f, 0.1f}},
    {"beam with round ends",
     [] {
         // The hole's 45-degree rays run through the corners between the holes.
         return MeshShapes::MakeBlockWithHoles({-2, 0, -0.4f}, {2, 0.8f, 0.4f}, 0.4f,
                                               {-1.6f, -0.8f, 0, 0.8f, 1.6f}, true);
     },
     (3.2f * 0.8f + PolygonArea(0.4f, 16) - 5.0f * PolygonArea(0.245f, 16)) * 0.8f,
     1e-4f,
     {-2, 0, -0.4f},
     {2, 0.8f, 0.4f}},
    {"one hole beam",
     [] {
         return MeshShapes::MakeBlockWithHoles({-0.4f, 0, -0.4f}, {0.4f, 0.8f, 0.4f}, 0.4f, {0}, true, 0.245f,
                                               10);
     },
     // The round ends keep their tangent points at the top and bottom besides the hole's angles.
     (0.5f * 0.4f * 0.4f * (8.0f * std::sin(0.2f * Pi) + 4.0f * std::sin(0.1f * Pi)) -
      PolygonArea(0.245f, 10)) *
         0.8f,
     1e-4f,
     {-0.4f, 0, -0.4f},
     {0.4f, 0.8f, 0.4f}},
    {"hip corner",
     [] {
         // Flat over the back quarter, falling 45 degrees towards +x and towards +z.
         return MeshShapes::MakeClippedBox({0, 0, 0}, {1, 1, 1}, {{{1, 1, 0}, 1.5f}, {{0, 1, 1}, 1.5f}});
     },
     0.25f + (1.5f - 2.0f / 3.0f) - (0.375f - 0.25f / 3.0f),
     1e-4f,
     {0, 0, 0},
     {1, 1, 1}},
    {"wedge cut through two corners",
     [] {
         // The cut passes exactly through corners of the box.
         return MeshShapes::MakeClippedBox({0, 0, 0}, {1, 1, 1}, {{{1, 0, 1}, 1.0f}});
     },
     0.5f,
     1e-4f,
     {0, 0, 0},
     {1, 1, 1}},
};

class ClosedShapeTest : public ::testing::TestWithParam<ClosedShapeCase>
{
};

TEST_P(ClosedShapeTest, IsWatertightOutwardAndOfTheRequestedSize)
{
    const ClosedShapeCase& shape = GetParam();
    const BrickMesh mesh = shape.make();
    ASSERT_FALSE(mesh.IsEmpty());
    EXPECT_EQ(FindUnmatchedEdge(mesh), "");
    EXPECT_EQ(CountDuplicatedDirectedEdges(mesh), 0u);
    EXPECT_EQ(CountTrianglesAgainstTheirNormals(mesh), 0u);
    EXPECT_EQ(CountUnitNormals(mesh), mesh.GetVertexCount());
    EXPECT_NEAR(mesh.GetSignedVolume(), shape.volume, shape.volume * shape.volumeTolerance);
    ExpectBox(mesh.GetBoundingBox(), shape.min, shape.max);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ClosedShapeTest, ::testing::ValuesIn(ClosedShapes),
                         [](const ::testing::TestParamInfo<ClosedShapeCase>& shapeInfo) {
                             std::string name = shapeInfo.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(MeshShapesTest, BrickShellIsOpenFromBelow)
{
    const BrickMesh shell = MeshShapes::MakeHollowBox({0, 0, 0}, {1.6f, 0.96f, 3.2f}, 0.12f, 0.1f);
    const Vector3 up(0, 1, 0);

    // Straight into the cavity: the first thing met is the ceiling, facing the ray.
    const auto ceiling = CastRay(shell, {0.8f, -1.0f, 1.6f}, up);
    ASSERT_TRUE(ceiling);
    EXPECT_NEAR(ceiling->distance, 1.0f + 0.86f, 1e-4f);
    EXPECT_LT(ceiling->faceNormal.y, -0.99f);

    // Under a wall the rim is met at the bottom, facing down.
    const auto rim = CastRay(shell, {0.06f, -1.0f, 1.6f}, up);
    ASSERT_TRUE(rim);
    EXPECT_NEAR(rim->distance, 1.0f, 1e-4f);
    EXPECT_LT(rim->faceNormal.y, -0.99f);
}

TEST(MeshShapesTest, HollowSlopeIsOpenFromBelowAndItsCavityFollowsTheSlope)
{
    const BrickMesh slope = MeshShapes::MakeSlope({0, 0, 0}, {1.6f, 0.96f, 1.6f}, 0.32f, 0.12f);
    EXPECT_EQ(FindUnmatchedEdge(slope), "");
    EXPECT_EQ(CountTrianglesAgainstTheirNormals(slope), 0u);
    EXPECT_GT(slope.GetSignedVolume(), 0.0f);
    EXPECT_LT(slope.GetSignedVolume(), SlopeSection * 1.6f * 0.6f);
    ExpectBox(slope.GetBoundingBox(), {0, 0, 0}, {1.6f, 0.96f, 1.6f});

    const Vector3 up(0, 1, 0);
    const auto underFlat = CastRay(slope, {0.8f, -1.0f, 0.5f}, up);
    ASSERT_TRUE(underFlat);
    EXPECT_NEAR(underFlat->distance, 1.0f + 0.96f - 0.12f, 1e-4f);
    // Under the slope the ceiling lies one wall (square to the slope) below the outside.
    const float z = 1.3f;
    const float outside = 0.32f + (1.6f - z);
    const auto underSlope = CastRay(slope, {0.8f, -1.0f, z}, up);
    ASSERT_TRUE(underSlope);
    EXPECT_NEAR(underSlope->distance, 1.0f + outside - 0.12f * std::numbers::sqrt2_v<float>, 1e-4f);
    // Parallel to the slope, facing down into the cavity.
    EXPECT_NEAR(underSlope->faceNormal.y, -std::numbers::sqrt2_v<float> / 2, 1e-4f);
    EXPECT_NEAR(underSlope->faceNormal.z, -std::numbers::sqrt2_v<float> / 2, 1e-4f);
}

// A profile block's cavity can be held low (a stud deep) under a high top, yet still follows
// the top down where the top runs lower than the limit.
TEST(MeshShapesTest, HollowProfileBlockCavityStopsAtItsCeilingLimit)
{
    BasicArray<Vector2> top;
    top.Append(Vector2(0.0f, 0.96f));
    top.Append(Vector2(0.8f, 0.96f));
    top.Append(Vector2(1.6f, 0.16f));
    const BrickMesh block = MeshShapes::MakeHollowProfileBlock(0.0f, 0.8f, 0.0f, top, 0.12f, 0.1f, 0.3f);
    EXPECT_EQ(FindUnmatchedEdge(block), "");
    EXPECT_EQ(CountTrianglesAgainstTheirNormals(block), 0u);
    ExpectBox(block.GetBoundingBox(), {0, 0, 0}, {0.8f, 0.96f, 1.6f});

    const Vector3 up(0, 1, 0);
    const auto underHigh = CastRay(block, {0.4f, -1.0f, 0.4f}, up);
    ASSERT_TRUE(underHigh);
    EXPECT_NEAR(underHigh->distance, 1.0f + 0.3f, 1e-4f);
    // Near the low end, where the top is 0.36 high, the ceiling lies one top below it.
    const auto underLow = CastRay(block, {0.4f, -1.0f, 1.4f}, up);
    ASSERT_TRUE(underLow);
    EXPECT_NEAR(underLow->distance, 1.0f + 0.36f - 0.1f, 2e-3f);
}

TEST(MeshShapesTest, HollowClippedBoxIsOpenFromBelowUnderItsCutFaces)
{
    // A 2x2 corner slope: flat over the back-left quarter, 45 degrees down towards +x and +z.
    const BasicArray<ClipPlane> planes = {{{1, 1, 0}, 0.96f}, {{0, 1, 1}, 0.96f}};
    const BrickMesh corner =
        MeshShapes::MakeHollowClippedBox({-0.8f, 0, -0.8f}, {0.8f, 0.96f, 0.8f}, planes, 0.12f, 0.1f);
    EXPECT_EQ(FindUnmatchedEdge(corner), "");
    EXPECT_EQ(CountDuplicatedDirectedEdges(corner), 0u);
    EXPECT_EQ(CountDegenerateTriangles(corner), 0u);
    EXPECT_EQ(CountTrianglesAgainstTheirNormals(corner), 0u);
    EXPECT_GT(corner.GetSignedVolume(), 0.0f);
    EXPECT_LT(
        corner.GetSignedVolume(),
        0.5f * MeshShapes::MakeClippedBox({-0.8f, 0, -0.8f}, {0.8f, 0.96f, 0.8f}, planes).GetSignedVolume());
    ExpectBox(corner.GetBoundingBox(), {-0.8f, 0, -0.8f}, {0.8f, 0.96f, 0.8f});

    const Vector3 up(0, 1, 0);
    const auto underFlat = CastRay(corner, {-0.4f, -1.0f, -0.4f}, up);
    ASSERT_TRUE(underFlat);
    EXPECT_NEAR(underFlat->distance, 1.0f + 0.96f - 0.1f, 1e-4f);
    // Under a cut face the ceiling lies the top's thickness, square to the face, below it.
    const auto underCut = CastRay(corner, {0.4f, -1.0f, -0.4f}, up);
    ASSERT_TRUE(underCut);
    EXPECT_NEAR(underCut->distance, 1.0f + 0.96f - 0.4f - 0.1f * std::numbers::sqrt2_v<float>, 1e-4f);
    EXPECT_NEAR(underCut->faceNormal.x, -std::numbers::sqrt2_v<float> / 2, 1e-4f);
    // Under a wall the rim is met at the bottom.
    const auto rim = CastRay(corner, {-0.75f, -1.0f, 0.0f}, up);
    ASSERT_TRUE(rim);
    EXPECT_NEAR(rim->distance, 1.0f, 1e-4f);
    // A plane that leaves nothing leaves no mesh.
    EXPECT_TRUE(MeshShapes::MakeClippedBox({0, 0, 0}, {1, 1, 1}, {{{0, 1, 0}, -1.0f}}).IsEmpty());
}

TEST(MeshShapesTest, StudIsClosedAndStandsOnTheSurfacePoint)
{
    const Vector3 point(0.4f, 0.96f, 0.4f);
    for (const u32 segments : {3u, 8u, MeshShapes::StudSegments})
    {
        SCOPED_TRACE(segments);
        const BrickMesh stud = MeshShapes::MakeStud(point, segments);
        const float r = MeshShapes::StudRadius;
        // A polygon of this many sides reaches the radius at its corners.
        const BoundingBox box = stud.GetBoundingBox();
        EXPECT_NEAR(box.min.y, 0.96f, 1e-5f);
        EXPECT_NEAR(box.max.y, 0.96f + 0.17f, 1e-5f);
        EXPECT_NEAR(box.max.x, 0.4f + r, 1e-5f);
        EXPECT_EQ(FindUnmatchedEdge(stud), "");
        EXPECT_EQ(CountTrianglesAgainstTheirNormals(stud), 0u);
        EXPECT_NEAR(stud.GetSignedVolume(), PolygonArea(r, segments) * 0.17f, 1e-5f);
        EXPECT_EQ(stud.GetTriangleCount(), 4u * segments - 4u);
        // From below the base faces down.
        const auto fromBelow = CastRay(stud, {0.4f, 0.0f, 0.4f}, {0, 1, 0});
        ASSERT_TRUE(fromBelow);
        EXPECT_NEAR(fromBelow->distance, 0.96f, 1e-4f);
    }
}

TEST(MeshShapesTest, SocketOpensTowardsItsDirection)
{
    const BrickMesh socket = MeshShapes::MakeSocket({0, 0, 0}, {0, 0, 1}, 0.4f, 0.32f, Pi / 3.0f);
    EXPECT_EQ(FindUnmatchedEdge(socket), "");
    EXPECT_EQ(CountTrianglesAgainstTheirNormals(socket), 0u);
    EXPECT_GT(socket.GetSignedVolume(), 0.0f);

    // Through the opening the ray reaches the inside of the far wall, which faces it.
    const auto throughOpening = CastRay(socket, {0, 0, 2}, {0, 0, -1});
    ASSERT_TRUE(throughOpening);
    EXPECT_NEAR(throughOpening->distance, 2.32f, 2e-3f);
    EXPECT_GT(throughOpening->faceNormal.z, 0.9f);
    // From the closed side the outer wall is met first.
    const auto fromBehind = CastRay(socket, {0, 0, -2}, {0, 0, 1});
    ASSERT_TRUE(fromBehind);
    EXPECT_NEAR(fromBehind->distance, 1.6f, 2e-3f);
    EXPECT_LT(fromBehind->faceNormal.z, -0.9f);
}

TEST(MeshShapesTest, WheelHoleTakesAnAxle)
{
    const BrickMesh wheel = MeshShapes::MakeWheel({0, 0, 0}, {0, 0, 1}, 0.8f, 0.6f);
    const Vector3 along(0, 0, 1);
    // Down the middle and down an arm of the + the ray passes; between two arms it hits.
    EXPECT_FALSE(CastRay(wheel, {0, 0, -2}, along));
    EXPECT_FALSE(CastRay(wheel, {0.2f, 0, -2}, along));
    EXPECT_FALSE(CastRay(wheel, {0, 0.2f, -2}, along));
    const auto betweenArms = CastRay(wheel, {0.15f, 0.15f, -2}, along);
    ASSERT_TRUE(betweenArms);
    EXPECT_NEAR(betweenArms->distance, 1.7f, 1e-4f);
    // An axle fits the hole exactly.
    const BrickMesh axle = MeshShapes::MakeCrossAxle({0, 0, -1}, along, 2.0f);
    ExpectBox(axle.GetBoundingBox(), {-0.24f, -0.24f, -1}, {0.24f, 0.24f, 1});
}

TEST(MeshShapesTest, BlockHolesGoThroughAndTakeAPin)
{
    for (bool rounded : {false, true})
    {
        const BrickMesh beam = MeshShapes::MakeBlockWithHoles({-1.2f, 0, -0.4f}, {1.2f, 0.8f, 0.4f}, 0.4f,
                                                              {-0.8f, 0, 0.8f}, rounded);
        const Vector3 along(0, 0, 1);
        for (float x : {-0.8f, 0.0f, 0.8f})
        {
            // Down the axis, and anywhere a pin's surface runs, nothing is met.
            EXPECT_FALSE(CastRay(beam, {x, 0.4f, -2}, along)) << x;
            for (int k = 0; k < 16; ++k)
            {
                const float angle = 2.0f * Pi * (static_cast<float>(k) + 0.5f) / 16.0f;
                const Vector3 onPin(x + 0.239f * std::cos(angle), 0.4f + 0.239f * std::sin(angle), -2);
                EXPECT_FALSE(CastRay(beam, onPin, along)) << x << " " << k;
            }
            // Just outside the hole the ray meets the face, facing it.
            const auto wall = CastRay(beam, {x + 0.26f, 0.4f, -2}, along);
            ASSERT_TRUE(wall);
            EXPECT_NEAR(wall->distance, 1.6f, 1e-4f);
            EXPECT_LT(wall->faceNormal.z, -0.99f);
        }
        // Near the top a ray along the beam meets a square end at once, a round one later.
        const auto end = CastRay(beam, {-2, 0.75f, 0}, {1, 0, 0});
        ASSERT_TRUE(end);
        if (rounded)
            EXPECT_GT(end->distance, 0.95f);
        else
            EXPECT_NEAR(end->distance, 0.8f, 1e-4f);
    }
}

TEST(MeshShapesTest, BlockFacesCoverTheWholeSection)
{
    // Gaps smaller than the edge check's rounding would show in the front face's area.
    const BrickMesh beam = MeshShapes::MakeBlockWithHoles({-2.8f, 0, -0.4f}, {2.8f, 0.8f, 0.4f}, 0.4f,
                                                          {-2.4f, -1.6f, -0.8f, 0, 0.8f, 1.6f, 2.4f}, true);
    float frontArea = 0.0f;
    const auto& v = beam.GetVertices();
    const auto& idx = beam.GetIndices();
    for (u32 t = 0; t + 2 < idx.GetSize(); t += 3)
    {
        const Vector3 face =
            (v[idx[t + 1]].position - v[idx[t]].position).Cross(v[idx[t + 2]].position - v[idx[t]].position);
        if (v[idx[t]].position.z > 0.39f && face.z > 0.0f && std::fabs(face.x) + std::fabs(face.y) < 1e-6f)
            frontArea += 0.5f * face.z;
    }
    EXPECT_NEAR(frontArea, 4.8f * 0.8f + PolygonArea(0.4f, 16) - 7.0f * PolygonArea(0.245f, 16), 1e-5f);
}

TEST(MeshShapesTest, AxisRotationTakesUpToTheAxis)
{
    const Vector3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},      {0, -1, 0},
                            {0, 0, 1}, {0, 0, -1}, {0.6f, 0.8f, 0}};
    for (const Vector3& axis : axes)
    {
        const Matrix3D rotation = MeshShapes::GetAxisRotation(axis);
        const Vector3 image = Vector3(0, 1, 0).GetRotated(rotation);
        EXPECT_TRUE(image.IsEqual(axis, 1e-5f)) << axis.x << " " << axis.y << " " << axis.z;
    }
}

TEST(MeshShapesTest, TwoByFourBrickStaysWithinTheVertexBudget)
{
    BrickMesh brick = MeshShapes::MakeHollowBox({0, 0, 0}, {1.6f, 0.96f, 3.2f}, 0.12f, 0.1f);
    for (int x = 0; x < 2; ++x)
        for (int z = 0; z < 4; ++z)
            brick.Append(MeshShapes::MakeStud({0.4f + 0.8f * x, 0.96f, 0.4f + 0.8f * z}));
    for (int z = 1; z < 4; ++z)
        brick.Append(MeshShapes::MakeTube({0.8f, 0, 0.8f * z}, {0, 1, 0}, 0.3255f, 0.24f, 0.86f));
    EXPECT_LT(brick.GetVertexCount(), 2000u);
    EXPECT_LT(brick.GetTriangleCount(), 2000u);
    ExpectBox(brick.GetBoundingBox(), {0, 0, 0}, {1.6f, 0.96f + 0.17f, 3.2f});
}

TEST(MeshShapesTest, DegenerateRequestsStillGiveClosedShapes)
{
    // A wall too thick for the box, or a top as high as the box, leaves a solid box.
    const BrickMesh solid = MeshShapes::MakeHollowBox({0, 0, 0}, {0.8f, 0.32f, 0.8f}, 0.5f, 0.32f);
    EXPECT_EQ(FindUnmatchedEdge(solid), "");
    EXPECT_NEAR(solid.GetSignedVolume(), 0.8f * 0.32f * 0.8f, 1e-4f);
    // A tube whose hole is wider than itself is a cylinder.
    const BrickMesh tube = MeshShapes::MakeTube({0, 0, 0}, {0, 1, 0}, 0.2f, 0.3f, 1.0f, 2);
    EXPECT_EQ(FindUnmatchedEdge(tube), "");
    EXPECT_GT(tube.GetSignedVolume(), 0.0f);
    // A slope lower than its own front is a box.
    const BrickMesh flat = MeshShapes::MakeSlope({0, 0, 0}, {0.8f, 0.32f, 0.8f}, 0.5f);
    EXPECT_NEAR(flat.GetSignedVolume(), 0.8f * 0.32f * 0.8f, 1e-4f);
    // Holes that do not fit the block, or overlap, leave it solid.
    const struct
    {
        float holeY;
        BasicArray<float> holes;
    } unfit[] = {{0.1f, {0.0f}}, {0.4f, {-0.2f, 0.2f}}, {0.4f, {0.7f}}, {0.4f, {}}};
    for (const auto& block : unfit)
    {
        const BrickMesh mesh =
            MeshShapes::MakeBlockWithHoles({-0.8f, 0, 0}, {0.8f, 0.8f, 0.8f}, block.holeY, block.holes);
        EXPECT_EQ(FindUnmatchedEdge(mesh), "");
        EXPECT_NEAR(mesh.GetSignedVolume(), 1.6f * 0.8f * 0.8f, 1e-4f);
    }
}

} // namespace
