#include "BrickMesh/BrickMesh.h"

#include <algorithm>
#include <utility>

namespace VARO {

namespace {

// The linear part's element in row r, column c.
float Element(const Matrix3D& matrix, int row, int column)
{
    return matrix.m[4 * column + row];
}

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
    result *= determinantSign;
    result.Normalize();
    return result;
}

Vector3 FaceNormal(const Vector3& a, const Vector3& b, const Vector3& c)
{
    Vector3 normal;
    normal.SetTriangleNormal(a, b, c);
    return normal;
}

} // namespace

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

namespace {

// Grows geometrically, so that building a mesh from many small pieces stays linear.
template <class T>
void ReserveForAppend(BasicArray<T>& array, u32 extra)
{
    const u32 needed = array.GetSize() + extra;
    if (needed > array.GetCapacity())
        array.Reserve(std::max(needed, array.GetCapacity() * 2));
}

} // namespace

void BrickMesh::Append(const BrickMesh& other)
{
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
        if (determinantSign < 0.0f)
            AddTriangle(a, c, b);
        else
            AddTriangle(a, b, c);
    }
}

void BrickMesh::Transform(const Matrix3D& transform)
{
    BrickMesh transformed;
    transformed.Append(*this, transform);
    *this = std::move(transformed);
}

BoundingBox BrickMesh::GetBoundingBox() const
{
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
