/*
 * Measures finished brick meshes for the tests: whether the surface is closed, how sound its
 * triangles are, whether winding and normals agree, its bounds, and where a ray first meets it.
 * The edge checks compare rounded positions instead of vertex indices, so corners that share a
 * point but store different normals still join up. A mesh without triangles yields no findings, so
 * a test has to rule out emptiness itself. The helpers keep no state between calls and can run in
 * any order.
 */
#pragma once

#include "BrickMesh/BrickMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace VARO::BrickMeshTest {

using PointKey = std::tuple<long, long, long>;

// Rounds to steps of 0.0001 so that small float differences vanish: 0.16 and 0.160004 both give
// 1600. Two close points on either side of a half step still get different keys.
inline PointKey KeyOf(const Vector3& p)
{
    const float grid = 1e4f;
    return {std::lround(p.x * grid), std::lround(p.y * grid), std::lround(p.z * grid)};
}

// Watertight and consistently wound: every edge a->b between positions is matched by as
// many edges b->a. Returns a description of the first offending edge, or empty.
inline std::string FindUnmatchedEdge(const BrickMesh& mesh)
{
    // Holds one signed count per undirected edge, with the smaller key first. A triangle running
    // that way adds one and a neighbour running back takes one off, so a properly shared edge ends
    // at 0, while two neighbours wound alike leave 2 or -2.
    std::map<std::pair<PointKey, PointKey>, int> balance;
    const auto& v = mesh.GetVertices();
    const auto& idx = mesh.GetIndices();
    for (u32 t = 0; t + 2 < idx.GetSize(); t += 3)
    {
        for (int k = 0; k < 3; ++k)
        {
            const PointKey a = KeyOf(v[idx[t + k]].position);
            const PointKey b = KeyOf(v[idx[t + (k + 1) % 3]].position);
            // An edge collapsed to one point has no direction. It would land in the else branch
            // and leave a count that no neighbour cancels.
            if (a == b)
                continue;
            if (a < b)
                ++balance[{a, b}];
            else
                --balance[{b, a}];
        }
    }
    for (const auto& [edge, count] : balance)
    {
        if (count != 0)
        {
            const auto& [a, b] = edge;
            // The coordinates are grid steps, so 1600 stands for 0.16. A positive count means that
            // the surplus runs from the first printed point to the second.
            return "edge (" + std::to_string(std::get<0>(a)) + "," + std::to_string(std::get<1>(a)) + "," +
                   std::to_string(std::get<2>(a)) + ")-(" + std::to_string(std::get<0>(b)) + "," +
                   std::to_string(std::get<1>(b)) + "," + std::to_string(std::get<2>(b)) +
                   ") unbalanced by " + std::to_string(count);
        }
    }
    return {};
}

// Edges a->b between positions that more than one triangle runs the same way: where two
// closed pieces touch along an edge or share a face, the surface is not a manifold.
inline u32 CountDuplicatedDirectedEdges(const BrickMesh& mesh)
{
    // Direction stays in the key here. Two closed boxes touching along one whole edge cancel out
    // in FindUnmatchedEdge, but both directions are used twice, which this function reports as 2.
    std::map<std::pair<PointKey, PointKey>, int> uses;
    const auto& v = mesh.GetVertices();
    const auto& idx = mesh.GetIndices();
    for (u32 t = 0; t + 2 < idx.GetSize(); t += 3)
        for (int k = 0; k < 3; ++k)
        {
            const PointKey a = KeyOf(v[idx[t + k]].position);
            const PointKey b = KeyOf(v[idx[t + (k + 1) % 3]].position);
            if (a != b)
                ++uses[{a, b}];
        }
    u32 count = 0;
    for (const auto& [edge, n] : uses)
        count += n > 1 ? 1u : 0u;
    return count;
}

// Triangles without area: two corners on one point, or all three on one line.
inline u32 CountDegenerateTriangles(const BrickMesh& mesh)
{
    u32 count = 0;
    const auto& v = mesh.GetVertices();
    const auto& idx = mesh.GetIndices();
    for (u32 t = 0; t + 2 < idx.GetSize(); t += 3)
    {
        const Vector3 a = v[idx[t]].position;
        const Vector3 face = (v[idx[t + 1]].position - a).Cross(v[idx[t + 2]].position - a);
        // The length of the cross product is twice the area, so a triangle counts as degenerate
        // below an area of 5e-8.
        count += face.GetLength() < 1e-7f ? 1u : 0u;
    }
    return count;
}

// Counts triangles whose winding disagrees with the normals stored at their corners.
inline u32 CountTrianglesAgainstTheirNormals(const BrickMesh& mesh)
{
    u32 count = 0;
    const auto& v = mesh.GetVertices();
    const auto& idx = mesh.GetIndices();
    for (u32 t = 0; t + 2 < idx.GetSize(); t += 3)
    {
        const BrickMeshVertex& a = v[idx[t]];
        const BrickMeshVertex& b = v[idx[t + 1]];
        const BrickMeshVertex& c = v[idx[t + 2]];
        const Vector3 face = (b.position - a.position).Cross(c.position - a.position);
        // Without an area there is no facing to compare.
        if (face.GetLength() < 1e-9f)
            continue;
        // The sum can stay unnormalized because its sign alone decides. Zero counts as
        // disagreement, so a triangle whose normals are all zero is reported too.
        if (face.Dot(a.normal + b.normal + c.normal) <= 0.0f)
            ++count;
    }
    return count;
}

// Goes by vertices, not triangle corners, so a vertex used by several triangles counts once.
// Compare the result with the vertex count.
inline u32 CountUnitNormals(const BrickMesh& mesh)
{
    u32 count = 0;
    for (const BrickMeshVertex& vertex : mesh.GetVertices())
        count += std::fabs(vertex.normal.GetLength() - 1.0f) < 1e-3f ? 1 : 0;
    return count;
}

struct RayHit
{
    // Measured in multiples of the ray's direction vector, so it is a length if that vector has
    // length 1.
    float distance;
    // Follows the triangle's winding and is not turned towards the ray, so it tells which side was
    // hit.
    Vector3 faceNormal;
};

// The nearest triangle that the ray meets (Moeller-Trumbore), either side.
inline std::optional<RayHit> CastRay(const BrickMesh& mesh, const Vector3& origin, const Vector3& direction)
{
    std::optional<RayHit> nearest;
    const auto& v = mesh.GetVertices();
    const auto& idx = mesh.GetIndices();
    for (u32 t = 0; t + 2 < idx.GetSize(); t += 3)
    {
        const Vector3& a = v[idx[t]].position;
        const Vector3& b = v[idx[t + 1]].position;
        const Vector3& c = v[idx[t + 2]].position;
        const Vector3 e1 = b - a;
        const Vector3 e2 = c - a;
        const Vector3 p = direction.Cross(e2);
        const float det = e1.Dot(p);
        // The ray runs parallel to the triangle, or the triangle has no area; dividing by det
        // would give meaningless weights.
        if (std::fabs(det) < 1e-12f)
            continue;
        const Vector3 s = origin - a;
        const float u = s.Dot(p) / det;
        const Vector3 q = s.Cross(e1);
        const float w = direction.Dot(q) / det;
        const float distance = e2.Dot(q) / det;
        // u and w are the weights of b and c. The borders count as inside, so a ray along the
        // diagonal between two triangles is not rejected for lying on it. Hits at or behind the
        // origin are dropped.
        if (u < 0.0f || w < 0.0f || u + w > 1.0f || distance <= 0.0f)
            continue;
        if (!nearest || distance < nearest->distance)
        {
            Vector3 normal = e1.Cross(e2);
            normal.Normalize();
            nearest = RayHit{distance, normal};
        }
    }
    return nearest;
}

// Both corners are checked even if the first one fails, and a failure prints the corner actually
// found.
inline void ExpectBox(const BoundingBox& box, const Vector3& min, const Vector3& max, float tolerance = 1e-4f)
{
    EXPECT_TRUE(box.min.IsEqual(min, tolerance)) << box.min.x << " " << box.min.y << " " << box.min.z;
    EXPECT_TRUE(box.max.IsEqual(max, tolerance)) << box.max.x << " " << box.max.y << " " << box.max.z;
}

} // namespace VARO::BrickMeshTest
