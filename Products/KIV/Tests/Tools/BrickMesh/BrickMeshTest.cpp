#include "BrickMesh/BrickMesh.h"
#include "BrickMesh/MeshShapes.h"

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace VARO;
using namespace VARO::BrickMeshTest;

namespace {

BrickMesh MakeUnitBox()
{
    return MeshShapes::MakeBox({0, 0, 0}, {1, 1, 1});
}

TEST(BrickMeshTest, AppendOffsetsIndicesAndKeepsTheOriginal)
{
    BrickMesh mesh = MakeUnitBox();
    const u32 vertices = mesh.GetVertexCount();
    const u32 triangles = mesh.GetTriangleCount();
    Matrix3D shift;
    shift.SetTranslationMatrix(Vector3(2, 0, 0));
    mesh.Append(MakeUnitBox(), shift);
    EXPECT_EQ(mesh.GetVertexCount(), 2 * vertices);
    EXPECT_EQ(mesh.GetTriangleCount(), 2 * triangles);
    for (u32 index : mesh.GetIndices())
        EXPECT_LT(index, mesh.GetVertexCount());
    ExpectBox(mesh.GetBoundingBox(), {0, 0, 0}, {3, 1, 1});
    EXPECT_NEAR(mesh.GetSignedVolume(), 2.0f, 1e-5f);
    EXPECT_EQ(FindUnmatchedEdge(mesh), "");
}

// Two boxes face to face become one closed surface without the faces between them; a
// triangle whose corners fall on two points goes too; faces that only touch from the same
// side stay.
TEST(BrickMeshTest, InnerFacesBetweenTouchingPiecesGo)
{
    BrickMesh mesh = MakeUnitBox();
    Matrix3D shift;
    shift.SetTranslationMatrix(Vector3(1, 0, 0));
    mesh.Append(MakeUnitBox(), shift);
    ASSERT_GT(CountDuplicatedDirectedEdges(mesh), 0u);
    const u32 a = mesh.AddVertex(Vector3(0, 0, 0), Vector3(0, -1, 0));
    const u32 b = mesh.AddVertex(Vector3(1, 0, 0), Vector3(0, -1, 0));
    mesh.AddTriangle(a, b, b);
    const u32 triangles = mesh.GetTriangleCount();

    EXPECT_EQ(mesh.RemoveInnerFaces(), 5u);
    EXPECT_EQ(mesh.GetTriangleCount(), triangles - 5);
    EXPECT_EQ(FindUnmatchedEdge(mesh), "");
    EXPECT_EQ(CountDuplicatedDirectedEdges(mesh), 0u);
    EXPECT_EQ(CountDegenerateTriangles(mesh), 0u);
    EXPECT_NEAR(mesh.GetSignedVolume(), 2.0f, 1e-5f);

    // A box twice over has no faces between pieces: both copies face outward.
    BrickMesh twice = MakeUnitBox();
    twice.Append(MakeUnitBox());
    EXPECT_EQ(twice.RemoveInnerFaces(), 0u);
}

// Two quads of one face meet on an edge and share its corners; a quad that meets them at
// a corner with another normal, and a corner a hair away, keep their own.
TEST(BrickMeshTest, EqualVerticesAreSharedAndTheTrianglesKeepTheirCorners)
{
    BrickMesh mesh;
    mesh.AddFlatQuad(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0));
    mesh.AddFlatQuad(Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(2, 1, 0), Vector3(1, 1, 0));
    mesh.AddFlatQuad(Vector3(1, 0, 0), Vector3(1, 0, -1), Vector3(1, 1, -1), Vector3(1, 1, 0));
    const float hair = std::nextafter(1.0f, 2.0f);
    mesh.AddFlatTriangle(Vector3(0, 1, 0), Vector3(hair, 1, 0), Vector3(0, 2, 0));
    std::vector<Vector3> corners;
    for (u32 index : mesh.GetIndices())
        corners.push_back(mesh.GetVertices()[index].position);

    EXPECT_EQ(mesh.ShareEqualVertices(), 3u);
    EXPECT_EQ(mesh.GetVertexCount(), 12u);
    ASSERT_EQ(mesh.GetIndexCount(), corners.size());
    for (u32 k = 0; k < mesh.GetIndexCount(); ++k)
        EXPECT_EQ(mesh.GetVertices()[mesh.GetIndices()[k]].position, corners[k]) << k;
    EXPECT_EQ(mesh.ShareEqualVertices(), 0u);
}

struct TransformCase
{
    const char* name;
    Matrix3D transform;
    float volume;
};

Matrix3D Scaling(float x, float y, float z)
{
    Matrix3D m;
    m.SetScaling(x, y, z);
    return m;
}

Matrix3D RotationThenShear()
{
    Matrix3D rotation;
    rotation.SetRotation(Vector3(1, 2, 3).Normalize(), 0.7f);
    Matrix3D shear;
    shear.SetIdentity();
    shear.m[4] = 0.5f; // x gains half of y
    return rotation * shear;
}

TEST(BrickMeshTest, TransformedNormalsStayOutwardAndUnit)
{
    const TransformCase cases[] = {
        {"rotation",
         [] {
             Matrix3D m;
             m.SetRotationY(std::numbers::pi_v<float> / 2);
             return m;
         }(),
         1.0f},
        {"stretch", Scaling(2, 1, 0.5f), 1.0f},
        {"mirror", Scaling(-1, 1, 1), 1.0f},
        {"rotation and shear", RotationThenShear(), 1.0f},
    };
    const BrickMesh cylinder = MeshShapes::MakeCylinder({0, 0, 0}, {0, 1, 0}, 0.5f, 1.0f);
    for (const TransformCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BrickMesh box;
        box.Append(MakeUnitBox(), c.transform);
        EXPECT_EQ(CountTrianglesAgainstTheirNormals(box), 0u);
        EXPECT_EQ(CountUnitNormals(box), box.GetVertexCount());
        EXPECT_NEAR(box.GetSignedVolume(), c.volume, 1e-4f);
        EXPECT_EQ(FindUnmatchedEdge(box), "");

        // Smooth normals must stay square to the transformed surface, not just outward.
        BrickMesh round = cylinder;
        round.Transform(c.transform);
        EXPECT_EQ(CountTrianglesAgainstTheirNormals(round), 0u);
        EXPECT_GT(round.GetSignedVolume(), 0.0f);
        const auto& v = round.GetVertices();
        const auto& idx = round.GetIndices();
        for (u32 t = 0; t + 2 < idx.GetSize(); t += 3)
        {
            const Vector3 e1 = v[idx[t + 1]].position - v[idx[t]].position;
            const Vector3 e2 = v[idx[t + 2]].position - v[idx[t]].position;
            // Each corner's normal is square to at least the edges along the axis; a normal
            // of a flat face is square to both edges.
            if (v[idx[t]].normal == v[idx[t + 1]].normal && v[idx[t]].normal == v[idx[t + 2]].normal)
            {
                EXPECT_NEAR(v[idx[t]].normal.Dot(e1), 0.0f, 1e-4f);
                EXPECT_NEAR(v[idx[t]].normal.Dot(e2), 0.0f, 1e-4f);
            }
        }
    }
}

TEST(BrickMeshTest, EmptyMeshHasAnEmptyBox)
{
    BrickMesh mesh;
    EXPECT_TRUE(mesh.IsEmpty());
    const BoundingBox box = mesh.GetBoundingBox();
    EXPECT_GT(box.min.x, box.max.x);
    mesh = MakeUnitBox();
    mesh.Clear();
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_EQ(mesh.GetTriangleCount(), 0u);
}

} // namespace
