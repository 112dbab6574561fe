#include "BrickMesh/FigureShapes.h"

#include "../BrickMesh/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace VARO;
using namespace VARO::BrickMeshTest;

namespace {

void ExpectClosedAndOutward(const BrickMesh& mesh)
{
    ASSERT_FALSE(mesh.IsEmpty());
    EXPECT_EQ(FindUnmatchedEdge(mesh), "");
    EXPECT_EQ(CountDuplicatedDirectedEdges(mesh), 0u);
    EXPECT_EQ(CountTrianglesAgainstTheirNormals(mesh), 0u);
}

TEST(FigureShapesTest, BoxWithCavityIsClosedAndHollowWhereTheCavityIs)
{
    // A cavity off the box's middle, as a leg's nearer its back.
    const Vector3 min(-0.4f, 0.0f, -0.3f);
    const Vector3 max(0.4f, 1.0f, 0.3f);
    const Vector3 cavityMin(-0.1f, 0.0f, -0.2f);
    const Vector3 cavityMax(0.3f, 0.6f, 0.1f);
    const BrickMesh mesh = FigureShapes::MakeBoxWithCavity(min, max, cavityMin, cavityMax);
    ExpectClosedAndOutward(mesh);
    EXPECT_NEAR(mesh.GetSignedVolume(), 0.8f * 1.0f * 0.6f - 0.4f * 0.6f * 0.3f, 1e-4f);
    ExpectBox(mesh.GetBoundingBox(), min, max);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const auto intoCavity = CastRay(mesh, Vector3(0.2f, -1.0f, 0.0f), up);
    ASSERT_TRUE(intoCavity.has_value());
    EXPECT_NEAR(intoCavity->distance, 1.6f, 1e-4f);
    const auto beside = CastRay(mesh, Vector3(-0.2f, -1.0f, 0.0f), up);
    ASSERT_TRUE(beside.has_value());
    EXPECT_NEAR(beside->distance, 1.0f, 1e-4f);
}

TEST(FigureShapesTest, BoxWithCavityThatDoesNotFitIsAPlainBox)
{
    const Vector3 min(-0.4f, 0.0f, -0.4f);
    const Vector3 max(0.4f, 0.5f, 0.4f);
    const struct
    {
        const char* what;
        Vector3 cavityMin;
        Vector3 cavityMax;
    } cases[] = {{"through a side", Vector3(-0.5f, 0.0f, -0.2f), Vector3(0.2f, 0.3f, 0.2f)},
                 {"through the top", Vector3(-0.2f, 0.0f, -0.2f), Vector3(0.2f, 0.5f, 0.2f)},
                 {"of no height", Vector3(-0.2f, 0.0f, -0.2f), Vector3(0.2f, 0.0f, 0.2f)},
                 {"turned inside out", Vector3(0.2f, 0.0f, -0.2f), Vector3(-0.2f, 0.3f, 0.2f)}};
    for (const auto& cavity : cases)
    {
        SCOPED_TRACE(cavity.what);
        const BrickMesh mesh = FigureShapes::MakeBoxWithCavity(min, max, cavity.cavityMin, cavity.cavityMax);
        ExpectClosedAndOutward(mesh);
        EXPECT_NEAR(mesh.GetSignedVolume(), 0.8f * 0.5f * 0.8f, 1e-4f);
    }
}

// A band one square across, swept along z from 0 to 2 where its inner side lies and from 1
// where its outer side does: a block whose start is cut slanting, whichever way round the
// outlines run and whichever side is called inner.
TEST(FigureShapesTest, SweptBandIsClosedWithEachPointsOwnEnds)
{
    const BasicArray<SweptPoint> low = {{Vector2(0.0f, 0.0f), 0.0f, 2.0f}, {Vector2(1.0f, 0.0f), 0.0f, 2.0f}};
    const BasicArray<SweptPoint> high = {{Vector2(0.0f, 1.0f), 1.0f, 2.0f},
                                         {Vector2(1.0f, 1.0f), 1.0f, 2.0f}};
    const BasicArray<SweptPoint> lowBack = {low[1], low[0]};
    const BasicArray<SweptPoint> highBack = {high[1], high[0]};
    const Vector3 axis(0.0f, 0.0f, 1.0f);
    const Vector3 across(1.0f, 0.0f, 0.0f);
    const struct
    {
        const char* what;
        const BasicArray<SweptPoint>& inner;
        const BasicArray<SweptPoint>& outer;
    } cases[] = {{"low side inner", low, high},
                 {"high side inner", high, low},
                 {"running the other way", lowBack, highBack}};
    for (const auto& band : cases)
    {
        SCOPED_TRACE(band.what);
        const BrickMesh mesh = FigureShapes::MakeSweptBand(Vector3(), axis, across, band.inner, band.outer);
        ExpectClosedAndOutward(mesh);
        EXPECT_EQ(CountDegenerateTriangles(mesh), 0u);
        // Across y = axis x across: the high side lies at +y, its stretch a half shorter.
        EXPECT_NEAR(mesh.GetSignedVolume(), 2.0f - 0.5f, 1e-4f);
        ExpectBox(mesh.GetBoundingBox(), Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 2.0f));
    }
    EXPECT_TRUE(
        FigureShapes::MakeSweptBand(Vector3(), axis, across, low, BasicArray<SweptPoint>()).IsEmpty());
}

// A C round a bore along z, open towards -y: a bar's ray along the bore meets nothing, one
// up through the opening meets the back's inside, and its round faces are shaded round.
TEST(FigureShapesTest, SweptBandMakesAGripOpenBetweenItsFingers)
{
    BasicArray<SweptPoint> inner;
    BasicArray<SweptPoint> outer;
    const u32 steps = 12;
    for (u32 k = 0; k <= steps; ++k)
    {
        // From 30 degrees under the -x side over the top to 30 degrees under the +x side.
        const float angle =
            (210.0f - 240.0f * static_cast<float>(k) / steps) * std::numbers::pi_v<float> / 180.0f;
        const Vector2 direction(std::cos(angle), std::sin(angle));
        inner.Append(SweptPoint{direction * 0.16f, 0.0f, 0.44f});
        outer.Append(SweptPoint{direction * 0.24f, 0.0f, 0.44f});
    }
    const BrickMesh mesh = FigureShapes::MakeSweptBand(Vector3(0.0f, 0.0f, -0.22f), Vector3(0.0f, 0.0f, 1.0f),
                                                       Vector3(1.0f, 0.0f, 0.0f), inner, outer);
    ExpectClosedAndOutward(mesh);
    EXPECT_FALSE(CastRay(mesh, Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 0.0f, 1.0f)).has_value());
    const auto back = CastRay(mesh, Vector3(0.0f, -1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->distance, 1.16f, 1e-3f);
    // Where the outside passes over the top, every side face's corner looks straight up.
    u32 overTheTop = 0;
    for (const BrickMeshVertex& vertex : mesh.GetVertices())
    {
        if (std::fabs(vertex.position.x) > 1e-5f || std::fabs(vertex.position.y - 0.24f) > 1e-5f ||
            std::fabs(vertex.normal.z) > 1e-4f)
            continue;
        ++overTheTop;
        EXPECT_NEAR(vertex.normal.y, 1.0f, 1e-4f);
    }
    EXPECT_EQ(overTheTop, 4u);
}

} // namespace
