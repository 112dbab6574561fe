/*
 * Copies a mesh into a geometry object and back, keeping the order of vertices and indices, so
 * that an index names the same vertex on both sides. Input without normals is rebuilt instead: its
 * triangles are split apart and take flat normals.
 */
#include "BrickMesh/BrickMeshGeometry.h"

namespace VARO {

RefPointer<BrickGeometry> ToBrickGeometry(const BrickMesh& mesh)
{
    RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
    const u32 vertexCount = mesh.GetVertexCount();
    const u32 indexCount = mesh.GetIndexCount();
    geometry->Allocate(vertexCount, indexCount, BrickGeometry::HasNormals);
    const BasicArray<BrickMeshVertex>& vertices = mesh.GetVertices();
    for (u32 i = 0; i < vertexCount; ++i)
    {
        geometry->GetPositions()[i] = vertices[i].position;
        geometry->GetNormals()[i] = vertices[i].normal;
    }
    const BasicArray<u32>& indices = mesh.GetIndices();
    for (u32 i = 0; i < indexCount; ++i)
        geometry->GetIndices()[i] = indices[i];
    return geometry;
}

BrickMesh FromBrickGeometry(const BrickGeometry& geometry)
{
    BrickMesh mesh;
    const u32 vertexCount = geometry.GetVertexCount();
    // Whole triangles count: 7 indices give 7 / 3 * 3 = 6, and the odd one is left out.
    const u32 triangleIndexCount = geometry.GetIndexCount() / 3 * 3;
    const Vector3* positions = geometry.GetPositions();
    const Vector3* normals = geometry.GetNormals();
    const u32* indices = geometry.GetIndices();
    if (normals)
    {
        for (u32 i = 0; i < vertexCount; ++i)
            mesh.AddVertex(positions[i], normals[i]);
        for (u32 i = 0; i < triangleIndexCount; i += 3)
        {
            // A triangle with an index past the last vertex is dropped whole.
            if (indices[i] < vertexCount && indices[i + 1] < vertexCount && indices[i + 2] < vertexCount)
                mesh.AddTriangle(indices[i], indices[i + 1], indices[i + 2]);
        }
        return mesh;
    }
    // Each triangle brings three vertices of its own here, so shared corners come apart and
    // vertices that no triangle uses vanish.
    for (u32 i = 0; i < triangleIndexCount; i += 3)
    {
        if (indices[i] < vertexCount && indices[i + 1] < vertexCount && indices[i + 2] < vertexCount)
            mesh.AddFlatTriangle(positions[indices[i]], positions[indices[i + 1]], positions[indices[i + 2]]);
    }
    return mesh;
}

} // namespace VARO
