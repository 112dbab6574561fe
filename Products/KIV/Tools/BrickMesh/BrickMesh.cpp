/*
 * Builds, joins and tidies triangle meshes held in two arrays: vertices with a position and a
 * normal, and indices that name three vertices per triangle. The flat-shape methods go through
 * AddVertex and AddTriangle, while Append joins whole meshes by shifting the incoming indices past
 * the vertices already there. A normal's direction belongs to the surface and its length carries
 * the openness, so code that changes one must preserve the other. The order of a triangle's
 * corners decides which way it faces, and mirroring, RemoveInnerFaces and GetSignedVolume all rely
 * on it.
 */
#include "BrickMesh/BrickMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace VARO {

namespace {

// The linear part's element in row r, column c.
float Element(const Matrix3D& matrix, int row, int column)
{
    // The matrix is stored column after column, four floats each, so row 1 of column 2 is m[9].
    return matrix.m[4 * column + row];
}

// Expands along the first row. Append needs just the sign, which is negative when the transform
// mirrors.
float Determinant3x3(const Matrix3D& a)
{
    return Element(a, 0, 0) * (Element(a, 1, 1) * Element(a, 2, 2) - Element(a, 1, 2) * Element(a, 2, 1)) -
           Element(a, 0, 1) * (Element(a, 1, 0) * Element(a, 2, 2) - Element(a, 1, 2) * Element(a, 2, 0)) +
           Element(a, 0, 2) * (Element(a, 1, 0) * Element(a, 2, 1) - Element(a, 1, 1) * Element(a, 2, 0));
}

// The cofactor matrix equals det · A⁻ᵀ, so it carries normals without dividing by the
// determinant; its sign is fixed up by the caller.
Vector3 TransformNormal(const Matrix3D& a, const Vector3& n, float determinantSign)
{
    // Under a stretch by 2 along x the cofactors' diagonal is 1, 2, 2, so a normal along (1, 1, 0)
    // turns to (1, 2, 0) and stays square to the stretched surface; the plain matrix would tilt it
    // to (2, 1, 0).
    const float c00 = Element(a, 1, 1) * Element(a, 2, 2) - Element(a, 1, 2) * Element(a, 2, 1);
    const float c01 = Element(a, 1, 2) * Element(a, 2, 0) - Element(a, 1, 0) * Element(a, 2, 2);
    const float c02 = Element(a, 1, 0) * Element(a, 2, 1) - Element(a, 1, 1) * Element(a, 2, 0);
    const float c10 = Element(a, 0, 2) * Element(a, 2, 1) - Element(a, 0, 1) * Element(a, 2, 2);
    const float c11 = Element(a, 0, 0) * Element(a, 2, 2) - Element(a, 0, 2) * Element(a, 2, 0);
    const float c12 = Element(a, 0, 1) * Element(a, 2, 0) - Element(a, 0, 0) * Element(a, 2, 1);
    const float c20 = Element(a, 0, 1) * Element(a, 1, 2) - Element(a, 0, 2) * Element(a, 1, 1);
    const float c21 = Element(a, 0, 2) * Element(a, 1, 0) - Element(a, 0, 0) * Element(a, 1, 2);
    const float c22 = Element(a, 0, 0) * Element(a, 1, 1) - Element(a, 0, 1) * Element(a, 1, 0);
    Vector3 result(c00 * n.x + c01 * n.y + c02 * n.z, c10 * n.x + c11 * n.y + c12 * n.z,
                   c20 * n.x + c21 * n.y + c22 * n.z);
    // A mirror in x has determinant -1 and cofactors 1, -1, -1 on the diagonal, which leaves the
    // normal (1, 0, 0) as it was; the sign turns it to (-1, 0, 0), the side the mirrored face is
    // on.
    result *= determinantSign;
    // The length carries how open the surface is to light; the direction alone turns.
    result.Normalize();
    result *= n.GetLength();
    return result;
}

Vector3 FaceNormal(const Vector3& a, const Vector3& b, const Vector3& c)
{
    Vector3 normal;
    normal.SetTriangleNormal(a, b, c);
    return normal;
}

// Positions closer than a tenth of a micrometre count as one point.
using PointKey = std::tuple<long, long, long>;

PointKey KeyOf(const Vector3& p)
{
    // Points are equal when their coordinates round to the same whole numbers: x = 0.50001 and x =
    // 0.50004 both become 5000. Whole numbers also give the map keys an exact order.
    constexpr float Grid = 1e4f;
    return {std::lround(p.x * Grid), std::lround(p.y * Grid), std::lround(p.z * Grid)};
}

} // namespace

// Returns the new vertex's index, which stays valid as long as nothing renumbers or clears the
// vertices.
u32 BrickMesh::AddVertex(const Vector3& position, const Vector3& normal)
{
    vertices.Append(BrickMeshVertex{position, normal});
    return vertices.GetSize() - 1;
}

void BrickMesh::AddTriangle(u32 a, u32 b, u32 c)
{
    indices.Append(a);
    indices.Append(b);
    indices.Append(c);
}

// The corners must follow one another round the outline, since the quad is cut along the diagonal
// from a to c.
void BrickMesh::AddQuad(u32 a, u32 b, u32 c, u32 d)
{
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

void BrickMesh::AddFlatQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d)
{
    // Both diagonals' triangles together give the normal even when one half is degenerate.
    Vector3 normal = (b - a).Cross(c - a) + (c - a).Cross(d - a);
    normal.Normalize();
    // The four corners get vertices of their own, so neighbouring faces don't share normals and
    // the edges stay sharp. The indices after first rely on the four being appended in a row.
    const u32 first = AddVertex(a, normal);
    AddVertex(b, normal);
    AddVertex(c, normal);
    AddVertex(d, normal);
    AddQuad(first, first + 1, first + 2, first + 3);
}

void BrickMesh::AddFlatTriangle(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 normal = FaceNormal(a, b, c);
    const u32 first = AddVertex(a, normal);
    AddVertex(b, normal);
    AddVertex(c, normal);
    AddTriangle(first, first + 1, first + 2);
}

void BrickMesh::AddOrientedQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                                const Vector3& outward)
{
    // Left unnormalised because the sign alone is used. A quad square on to outward, with a
    // product of zero, keeps the order given. Reversing the corners also moves the cut from the
    // diagonal a–c to b–d, which changes the shape if the corners aren't in one plane.
    const Vector3 normal = (b - a).Cross(c - a) + (c - a).Cross(d - a);
    if (normal.Dot(outward) >= 0.0f)
        AddFlatQuad(a, b, c, d);
    else
        AddFlatQuad(d, c, b, a);
}

void BrickMesh::AddOrientedTriangle(const Vector3& a, const Vector3& b, const Vector3& c,
                                    const Vector3& outward)
{
    if ((b - a).Cross(c - a).Dot(outward) >= 0.0f)
        AddFlatTriangle(a, b, c);
    else
        AddFlatTriangle(a, c, b);
}

namespace {

// Grows geometrically, so that building a mesh from many small pieces stays linear.
template <class T> void ReserveForAppend(BasicArray<T>& array, u32 extra)
{
    // With 90 entries in a capacity of 100, adding 20 reserves 200, while adding 300 reserves the
    // 390 needed. Reserving the exact need each time would copy the whole array for nearly every
    // small piece.
    const u32 needed = array.GetSize() + extra;
    if (needed > array.GetCapacity())
        array.Reserve(std::max(needed, array.GetCapacity() * 2));
}

} // namespace

// Applies to every vertex from firstVertex to the end, so a caller notes the vertex count before
// adding a piece and passes it here afterwards.
void BrickMesh::SetOpenness(u32 firstVertex, float openness)
{
    for (u32 i = firstVertex; i < vertices.GetSize(); ++i)
    {
        Vector3& normal = vertices[i].normal;
        // Back to unit length first, so that a second call replaces the earlier openness instead
        // of multiplying it. The openness has to be above zero, or the direction is lost for good.
        normal.Normalize();
        normal *= openness;
    }
}

void BrickMesh::Append(const BrickMesh& other)
{
    // Taken before any vertex is added: it is the index that the other mesh's vertex 0 will have
    // here.
    const u32 offset = vertices.GetSize();
    ReserveForAppend(vertices, other.vertices.GetSize());
    for (const BrickMeshVertex& vertex : other.vertices)
        vertices.Append(vertex);
    ReserveForAppend(indices, other.indices.GetSize());
    for (u32 index : other.indices)
        indices.Append(index + offset);
}

void BrickMesh::Append(const BrickMesh& other, const Matrix3D& transform)
{
    const float determinantSign = Determinant3x3(transform) < 0.0f ? -1.0f : 1.0f;
    const u32 offset = vertices.GetSize();
    ReserveForAppend(vertices, other.vertices.GetSize());
    for (const BrickMeshVertex& vertex : other.vertices)
        vertices.Append(BrickMeshVertex{vertex.position * transform,
                                        TransformNormal(transform, vertex.normal, determinantSign)});
    const u32 indexCount = other.indices.GetSize();
    ReserveForAppend(indices, indexCount);
    for (u32 i = 0; i + 2 < indexCount; i += 3)
    {
        const u32 a = other.indices[i] + offset;
        const u32 b = other.indices[i + 1] + offset;
        const u32 c = other.indices[i + 2] + offset;
        // Mirroring turns each triangle inside out, so two corners swap places to make it face
        // outwards again, in step with the normals.
        if (determinantSign < 0.0f)
            AddTriangle(a, c, b);
        else
            AddTriangle(a, b, c);
    }
}

void BrickMesh::Transform(const Matrix3D& transform)
{
    // Append adds to its target, so the moved copy is built in an empty mesh and then takes this
    // one's place.
    BrickMesh transformed;
    transformed.Append(*this, transform);
    *this = std::move(transformed);
}

// Merges vertices whose position and normal both match and returns how many went. Corners on one
// position with different normals stay apart, which keeps sharp edges and differing openness; so
// do 0.0 and -0.0, whose bits differ.
u32 BrickMesh::ShareEqualVertices()
{
    // Compared bit for bit, so that no corner moves.
    using Bits = std::array<u32, 6>;
    const auto bitsOf = [](const BrickMeshVertex& vertex) {
        const float values[6] = {vertex.position.x, vertex.position.y, vertex.position.z,
                                 vertex.normal.x,   vertex.normal.y,   vertex.normal.z};
        Bits bits;
        std::memcpy(bits.data(), values, sizeof values);
        return bits;
    };
    std::map<Bits, u32> shared;
    std::vector<u32> renumbered(vertices.GetSize());
    BasicArray<BrickMeshVertex> kept;
    for (u32 v = 0; v < vertices.GetSize(); ++v)
    {
        // The number offered is the place the vertex would take in kept; if an equal one is there
        // already, emplace leaves its number alone. Vertices A, B, A, C are thus renumbered 0, 1,
        // 0, 2.
        const auto inserted = shared.emplace(bitsOf(vertices[v]), kept.GetSize());
        if (inserted.second)
            kept.Append(vertices[v]);
        renumbered[v] = inserted.first->second;
    }
    for (u32& index : indices)
        index = renumbered[index];
    const u32 removed = vertices.GetSize() - kept.GetSize();
    vertices = kept;
    return removed;
}

// Removes pairs of faces that cover each other exactly and face opposite ways, as where two pieces
// touch, along with triangles that have collapsed to a line or point. The returned count includes
// both. Faces that overlap only in part stay. Just the indices shrink; the vertices remain, even
// those no triangle uses any more.
u32 BrickMesh::RemoveInnerFaces()
{
    const u32 triangleCount = GetTriangleCount();
    std::vector<bool> removed(triangleCount, false);
    // Corners as numbered points, so that corners on one position compare equal.
    std::map<PointKey, u32> pointIDs;
    std::vector<std::array<u32, 3>> corners(triangleCount);
    for (u32 t = 0; t < triangleCount; ++t)
    {
        for (u32 k = 0; k < 3; ++k)
        {
            const auto inserted = pointIDs.emplace(KeyOf(vertices[indices[3 * t + k]].position),
                                                   static_cast<u32>(pointIDs.size()));
            corners[t][k] = inserted.first->second;
        }
        const auto& c = corners[t];
        removed[t] = c[0] == c[1] || c[1] == c[2] || c[2] == c[0];
    }

    // Only triangles in a plane that other triangles face the other way can lie between
    // two pieces.
    const auto planeOf = [this](u32 t) {
        const Vector3& a = vertices[indices[3 * t]].position;
        const Vector3 normal =
            FaceNormal(a, vertices[indices[3 * t + 1]].position, vertices[indices[3 * t + 2]].position);
        const auto round = [](float value, float grid) { return std::lround(value * grid); };
        // The normal and the plane's signed distance from the origin. A face with normal (0, 1, 0)
        // at y = 0.32 gives 0, 1000, 0, 3200, and one facing it gives the exact negative, because
        // lround treats both signs alike.
        return std::array<long, 4>{round(normal.x, 1e3f), round(normal.y, 1e3f), round(normal.z, 1e3f),
                                   round(normal.Dot(a), 1e4f)};
    };
    std::map<std::array<long, 4>, std::vector<u32>> byPlane;
    for (u32 t = 0; t < triangleCount; ++t)
        if (!removed[t])
            byPlane[planeOf(t)].push_back(t);
    std::vector<u32> candidates;
    for (const auto& [plane, triangles] : byPlane)
        if (byPlane.count({-plane[0], -plane[1], -plane[2], -plane[3]}) != 0)
            candidates.insert(candidates.end(), triangles.begin(), triangles.end());

    // Faces as the cycle of their corners, started at the least corner: a face and its
    // reverse then list the same corners, the reverse's after the first backwards. A face
    // is a triangle, or a flat quad of two triangles that share an edge, so that a quad
    // cut along the other diagonal still meets its reverse.
    using Cycle = std::vector<u32>;
    std::map<Cycle, std::vector<std::vector<u32>>> faces;
    const auto addFace = [&faces](Cycle cycle, std::vector<u32> triangles) {
        // Corners 5, 2, 9 become 2, 9, 5, whichever corner the triangle was listed from. The
        // direction round the face is kept, as it tells a face from its reverse.
        std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
        faces[cycle].push_back(std::move(triangles));
    };
    std::map<std::pair<u32, u32>, std::vector<u32>> byEdge;
    for (const u32 t : candidates)
    {
        addFace({corners[t][0], corners[t][1], corners[t][2]}, {t});
        for (u32 k = 0; k < 3; ++k)
            byEdge[{corners[t][k], corners[t][(k + 1) % 3]}].push_back(t);
    }
    for (const u32 t : candidates)
    {
        for (u32 k = 0; k < 3; ++k)
        {
            const u32 a = corners[t][k];
            const u32 b = corners[t][(k + 1) % 3];
            // Two neighbours facing the same way run along their shared edge in opposite
            // directions, hence the search for b to a.
            const auto across = byEdge.find({b, a});
            if (across == byEdge.end())
                continue;
            for (const u32 u : across->second)
            {
                // Each quad once, from its lower triangle; the two halves lie in one plane.
                if (u <= t || planeOf(t) != planeOf(u))
                    continue;
                u32 far = corners[u][0];
                for (const u32 corner : corners[u])
                    if (corner != a && corner != b)
                        far = corner;
                // Goes round the outline without the shared edge. Triangles 0, 1, 2 and 0, 2, 3
                // give 0, 1, 2, 3, and so do 0, 1, 3 and 1, 2, 3, cut the other way.
                addFace({b, corners[t][(k + 2) % 3], a, far}, {t, u});
            }
        }
    }

    const auto anyRemoved = [&removed](const std::vector<u32>& triangles) {
        return std::any_of(triangles.begin(), triangles.end(), [&removed](u32 t) { return removed[t]; });
    };
    for (const auto& [cycle, list] : faces)
    {
        Cycle reverse(cycle.rbegin(), cycle.rend());
        std::rotate(reverse.begin(), std::min_element(reverse.begin(), reverse.end()), reverse.end());
        const auto opposite = faces.find(reverse);
        // Of a face and its reverse, only the one that sorts first goes on, so each pair is
        // handled once.
        if (!(cycle < reverse) || opposite == faces.end())
            continue;
        for (const auto& face : list)
            for (const auto& other : opposite->second)
            {
                // A triangle can belong to its own face and to several quads, so it may have gone
                // already. The check also pairs faces one to one: two equal faces against a single
                // reverse lose one pair and leave one face.
                if (anyRemoved(face) || anyRemoved(other))
                    continue;
                for (const u32 t : face)
                    removed[t] = true;
                for (const u32 t : other)
                    removed[t] = true;
            }
    }

    BasicArray<u32> kept;
    for (u32 t = 0; t < triangleCount; ++t)
        if (!removed[t])
            for (u32 k = 0; k < 3; ++k)
                kept.Append(indices[3 * t + k]);
    const u32 gone = triangleCount - kept.GetSize() / 3;
    indices = std::move(kept);
    return gone;
}

BoundingBox BrickMesh::GetBoundingBox() const
{
    // Goes by vertices, not triangles, so those left unused by RemoveInnerFaces still count.
    // Without vertices the box stays empty.
    BoundingBox box;
    box.SetEmpty();
    for (const BrickMeshVertex& vertex : vertices)
    {
        const Vector3& p = vertex.position;
        box.Union(BoundingBox(p.x, p.y, p.z, p.x, p.y, p.z));
    }
    return box;
}

void BrickMesh::Clear()
{
    vertices.Clear();
    indices.Clear();
}

float BrickMesh::GetSignedVolume() const
{
    // Each triangle adds six times the signed volume of the tetrahedron it forms with the origin.
    // For a closed mesh the parts outside cancel, leaving a positive volume if the corners run
    // anticlockwise seen from outside and a negative one if it is inside out. The tetrahedron on
    // the origin and the three unit points sums to 1, a volume of 1/6. For an open mesh the result
    // depends on where the origin lies.
    double sixTimesVolume = 0.0;
    for (u32 i = 0; i + 2 < indices.GetSize(); i += 3)
    {
        const Vector3& a = vertices[indices[i]].position;
        const Vector3& b = vertices[indices[i + 1]].position;
        const Vector3& c = vertices[indices[i + 2]].position;
        sixTimesVolume += a.Dot(b.Cross(c));
    }
    return static_cast<float>(sixTimesVolume / 6.0);
}

} // namespace VARO
