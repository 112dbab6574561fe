#pragma once

// Conventions of every mesh in this library:
// - Model units: one stud pitch is 0.8, one plate 0.32, one brick 0.96 (three plates).
// - y is up; studs stand on the +y side of a part.
// - Triangles are counter-clockwise seen from the front (outside); normals point outward.
// - Hard edges have split vertices, so each face carries its own normal; smooth surfaces
//   (cylinder sides, spheres) share vertices that carry the surface's own normals.
// - A normal's length tells how open its surface is to light: 1 in the open, less in a crease
//   (the bevels where two bricks meet), which the brick shaders draw that much darker.

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

struct BrickMeshVertex
{
    Vector3 position;
    Vector3 normal;
};

// An indexed triangle mesh of positions and normals, built up from shapes.
class BrickMesh
{
public:
    BrickMesh() = default;

    // Returns the new vertex's index.
    u32 AddVertex(const Vector3& position, const Vector3& normal);
    // Indices into this mesh's vertices, counter-clockwise from the front.
    void AddTriangle(u32 a, u32 b, u32 c);
    // Two triangles a-b-c and a-c-d.
    void AddQuad(u32 a, u32 b, u32 c, u32 d);
    // A flat quad with its own four vertices; the normal follows the winding of the corners.
    void AddFlatQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);
    void AddFlatTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    // Flat faces wound so that their normal agrees with the outward hint: callers name the
    // side a face looks to instead of ordering its corners.
    void AddOrientedQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                         const Vector3& outward);
    void AddOrientedTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& outward);

    // Gives the vertices from firstVertex on normals of the openness given (see above).
    void SetOpenness(u32 firstVertex, float openness);

    void Append(const BrickMesh& other);
    // Positions go through the transform, normals through its inverse transpose (and are
    // normalised); a mirroring transform reverses the winding so front faces stay front.
    void Append(const BrickMesh& other, const Matrix3D& transform);
    // In place; the same rules as Append.
    void Transform(const Matrix3D& transform);

    // Joins closed pieces that touch face to face into one closed surface: two triangles on
    // the same three points wound opposite ways lie between the pieces, and both go. So do
    // triangles with two corners on one point, which enclose nothing. Returns how many
    // triangles went; vertices stay.
    u32 RemoveInnerFaces();

    // Vertices with the very same position and normal become one, first comes first; a
    // shape built face by face then draws each corner once. Returns how many went.
    u32 ShareEqualVertices();

    // Empty box (see BoundingBox) for an empty mesh.
    BoundingBox GetBoundingBox() const;
    u32 GetVertexCount() const { return vertices.GetSize(); }
    u32 GetTriangleCount() const { return indices.GetSize() / 3; }
    u32 GetIndexCount() const { return indices.GetSize(); }
    bool IsEmpty() const { return indices.IsEmpty(); }
    void Clear();

    const BasicArray<BrickMeshVertex>& GetVertices() const { return vertices; }
    const BasicArray<u32>& GetIndices() const { return indices; }

    // The enclosed volume by the divergence theorem: positive for a closed mesh whose
    // faces all face outward, meaningless for an open one.
    float GetSignedVolume() const;

private:
    BasicArray<BrickMeshVertex> vertices;
    BasicArray<u32> indices;
};

} // namespace VARO
