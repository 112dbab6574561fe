#include "../BrickMesh/MeshTestSupport.h"
#include "GeneratedLibrary.h"

#include "Base/Geometry/Intersection.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

// A print may lie off its part by no more than a fifth of an LDraw unit.
constexpr float MostOffThePart = 0.2f / 25.0f;

// The point of triangle abc nearest to p (by the triangle's regions: corners, edges, inside).
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 ab = b - a;
    const Vector3 ac = c - a;
    const Vector3 ap = p - a;
    const float d1 = Dot(ab, ap);
    const float d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3 bp = p - b;
    const float d3 = Dot(ab, bp);
    const float d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Dot(ab, cp);
    const float d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

template <typename Visit> void ForEachTriangle(const BrickGeometry& mesh, Visit visit)
{
    const Vector3* positions = mesh.GetPositions();
    const u32* indices = mesh.GetIndices();
    for (u32 i = 0; i + 2 < mesh.GetIndexCount(); i += 3)
        visit(positions[indices[i]], positions[indices[i + 1]], positions[indices[i + 2]]);
}

float DistanceToMesh(const BrickGeometry& mesh, const Vector3& point)
{
    float nearest = std::numeric_limits<float>::max();
    ForEachTriangle(mesh, [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        nearest = std::min(nearest, Distance(point, ClosestPointOnTriangle(point, a, b, c)));
    });
    return nearest;
}

struct Farthest
{
    float distance = 0.0f;
    Vector3 point;
};

// Every corner of the print's triangles and a grid of points across each.
Farthest FarthestOffTheMesh(const BrickGeometry& print, const BrickGeometry& part)
{
    constexpr u32 Steps = 4;
    Farthest farthest;
    ForEachTriangle(print, [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        for (u32 j = 0; j <= Steps; ++j)
            for (u32 k = 0; j + k <= Steps; ++k)
            {
                const Vector3 point =
                    a + (b - a) * (static_cast<float>(j) / Steps) + (c - a) * (static_cast<float>(k) / Steps);
                const float distance = DistanceToMesh(part, point);
                if (distance > farthest.distance)
                    farthest = Farthest{distance, point};
            }
    });
    return farthest;
}

// How far in front of the point a face of the part lies, seen from far out along facing;
// 0 when none does.
float DepthInFront(const BrickGeometry& part, const Vector3& point, const Vector3& facing)
{
    constexpr float Reach = 100.0f;
    const Vector3 eye = point + facing * Reach;
    float inFront = 0.0f;
    ForEachTriangle(part, [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        float depth = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        if (RayTriangleIntersect(eye, -facing, a, b, c, depth, u, v))
            inFront = std::max(inFront, Reach - depth);
    });
    return inFront;
}

// The middle of the print's triangle that lies deepest behind a face of the part, seen from
// the side its quad faces. Slivers along the edge of a face in front are left out: their
// middles lie on that edge, in front of it and behind it alike.
Farthest DeepestHidden(const BrickGeometry& print, const BrickGeometry& part, const Vector3& facing)
{
    constexpr float LeastInnerRadius = 0.0005f;
    Farthest deepest;
    ForEachTriangle(print, [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        const float perimeter = Distance(a, b) + Distance(b, c) + Distance(c, a);
        if (Cross(b - a, c - a).GetLength() < LeastInnerRadius * perimeter)
            return;
        const Vector3 middle = (a + b + c) / 3.0f;
        const float depth = DepthInFront(part, middle, facing);
        if (depth > deepest.distance)
            deepest = Farthest{depth, middle};
    });
    return deepest;
}

// What keeps a print's surface from being sound: edges between positions that more than
// two triangles share or that two triangles run the same way, and triangles of no area.
struct SurfaceFaults
{
    u32 doubledEdges = 0;
    u32 flatTriangles = 0;
};

SurfaceFaults FindSurfaceFaults(const BrickGeometry& print)
{
    using Key = BrickMeshTest::PointKey;
    std::map<std::pair<Key, Key>, u32> runs;
    SurfaceFaults faults;
    ForEachTriangle(print, [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        if (Cross(b - a, c - a).GetLength() < 1e-7f)
            ++faults.flatTriangles;
        const Key corners[3] = {BrickMeshTest::KeyOf(a), BrickMeshTest::KeyOf(b), BrickMeshTest::KeyOf(c)};
        for (u32 k = 0; k < 3; ++k)
            if (corners[k] != corners[(k + 1) % 3])
                ++runs[{corners[k], corners[(k + 1) % 3]}];
    });
    for (const auto& [edge, count] : runs)
    {
        const auto back = runs.find({edge.second, edge.first});
        const u32 against = back == runs.end() ? 0u : back->second;
        // Each edge once, from its lower end.
        if (edge.second < edge.first && against > 0)
            continue;
        if (count > 1 || count + against > 2)
            ++faults.doubledEdges;
    }
    return faults;
}

// Catches a print that stands off its part (a flat card in front of a round face, a panel
// wider than the face it is on) or hides behind it: every point of every decoration surface
// lies on the part's own mesh, on what one sees of it from the side the print faces, and the
// surface still shows the whole image.
TEST(BrickLibraryDecorationTest, EverySurfaceLiesOnItsPart)
{
    GeneratedLibrary& library = GeneratedLibrary::Get();
    ASSERT_TRUE(library.loaded) << library.loadTrace;
    u32 surfaces = 0;
    std::ostringstream off;
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        if (design.decorationSurfaces.IsEmpty())
            continue;
        SCOPED_TRACE(design.designID);
        const Primitive& primitive = library.GetPrimitive(design.designID);
        RefPointer<BrickGeometry> part = library.database->QueryMaterialGeometry(&primitive, 0);
        ASSERT_TRUE(part);
        for (u32 face = 1; face < primitive.GetDecorationFaceCount(); ++face)
        {
            SCOPED_TRACE(face);
            RefPointer<BrickGeometry> print =
                library.database->QueryDecorationFaceGeometry(&primitive, face, 0);
            ASSERT_TRUE(print);
            ASSERT_GT(print->GetIndexCount(), 0u);
            ASSERT_NE(print->GetTextureCoordinates(), nullptr);
            ++surfaces;
            // A print on the inside of a hollow part, behind its front, would lie on the mesh
            // as well; it must be on what one sees of the part from the quad's side.
            const DesignDecorationSurface& quad = design.decorationSurfaces[face - 1];
            Vector3 facing = Cross(quad.edgeU, quad.edgeV);
            facing.Normalize();
            const std::pair<const char*, Farthest> faults[] = {
                {"off by", FarthestOffTheMesh(*print, *part)},
                {"hidden by", DeepestHidden(*print, *part, facing)}};
            for (const auto& [what, farthest] : faults)
                if (farthest.distance > MostOffThePart)
                    off << " " << design.designID << "." << face << " " << what << " "
                        << farthest.distance * 25.0f << " LDU at (" << farthest.point.x << ", "
                        << farthest.point.y << ", " << farthest.point.z << ");";
            Vector2 least(1e9f, 1e9f);
            Vector2 most(-1e9f, -1e9f);
            for (u32 v = 0; v < print->GetVertexCount(); ++v)
            {
                const Vector2& uv = print->GetTextureCoordinates()[v];
                least = Vector2(std::min(least.x, uv.x), std::min(least.y, uv.y));
                most = Vector2(std::max(most.x, uv.x), std::max(most.y, uv.y));
            }
            EXPECT_NEAR(least.x, 0.0f, 1e-4f);
            EXPECT_NEAR(least.y, 0.0f, 1e-4f);
            EXPECT_NEAR(most.x, 1.0f, 1e-4f);
            EXPECT_NEAR(most.y, 1.0f, 1e-4f);
        }
    }
    EXPECT_GT(surfaces, 0u);
    EXPECT_TRUE(off.str().empty()) << "decoration surfaces off their parts:" << off.str();
}

// Every print's surface is sound, as a mesh the renderer and the exporters can trust: no
// edge shared by more than two triangles or run twice the same way (pieces of a print
// lying over one another), and no triangle without area.
TEST(BrickLibraryDecorationTest, EverySurfaceIsSound)
{
    GeneratedLibrary& library = GeneratedLibrary::Get();
    ASSERT_TRUE(library.loaded) << library.loadTrace;
    u32 surfaces = 0;
    std::ostringstream unsound;
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        if (design.decorationSurfaces.IsEmpty())
            continue;
        const Primitive& primitive = library.GetPrimitive(design.designID);
        for (u32 face = 1; face < primitive.GetDecorationFaceCount(); ++face)
        {
            RefPointer<BrickGeometry> print =
                library.database->QueryDecorationFaceGeometry(&primitive, face, 0);
            ASSERT_TRUE(print) << design.designID << "." << face;
            ++surfaces;
            const SurfaceFaults faults = FindSurfaceFaults(*print);
            if (faults.doubledEdges > 0 || faults.flatTriangles > 0)
                unsound << " " << design.designID << "." << face << ": " << faults.doubledEdges
                        << " doubled edges, " << faults.flatTriangles << " triangles of no area;";
        }
    }
    EXPECT_GT(surfaces, 0u);
    EXPECT_TRUE(unsound.str().empty()) << "unsound decoration surfaces:" << unsound.str();
}

} // namespace
