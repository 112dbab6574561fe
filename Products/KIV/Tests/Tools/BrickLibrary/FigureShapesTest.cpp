#include "BrickMesh/FigureShapes.h"

#include "../BrickMesh/MeshTestSupport.h"

#include <gtest/gtest.h>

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

} // namespace
