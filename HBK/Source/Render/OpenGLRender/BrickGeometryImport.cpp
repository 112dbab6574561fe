/*
 * Translates a design's brick geometry into the description that geometry accumulation takes.
 * MakeImportGeometry hands over pointers and counts without copying vertices, and fills the
 * round-edge and patch parts only when the source has them. AddDesign wraps the result as a single
 * mesh and registers it, passing on the accumulation's error text and result.
 */
#include "Render/OpenGLRender/BrickGeometryImport.h"

#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Render/OpenGLRender/RoundEdgeDataTextureCreator.h"

namespace VARO {

GeometryAccum::ImportGeometry BrickGeometryImport::MakeImportGeometry(const BrickGeometry& geometry)
{
    GeometryAccum::ImportGeometry mesh;
    mesh.positions = geometry.GetPositions();
    mesh.normals = geometry.GetNormals();
    mesh.textureCoordinates = geometry.GetTextureCoordinates();
    mesh.vertexCount = geometry.GetVertexCount();
    mesh.indices = geometry.GetIndices();
    mesh.indexCount = geometry.GetIndexCount();
    // The round-edge blocks count only when all four are there.
    if (geometry.GetRoundEdgeData() && geometry.GetRoundEdgeDataPerIndex() && geometry.GetRoundEdgeVectors() &&
        geometry.GetRoundEdgeVectorPerIndex())
    {
        mesh.roundEdgeData = geometry.GetRoundEdgeData();
        mesh.roundEdgeDataCount = geometry.GetRoundEdgeDataCount();
        // Both sizes are needed: the plain count says how many words get copied, the aligned one
        // how far the write position moves on for the next mesh.
        mesh.alignedRoundEdgeDataCount = RoundEdgeDataTextureCreator::AlignSize(mesh.roundEdgeDataCount);
        mesh.roundEdgeVectors = geometry.GetRoundEdgeVectors();
        mesh.roundEdgeVectorCount = geometry.GetRoundEdgeVectorCount();
        mesh.dataIndices = geometry.GetRoundEdgeDataPerIndex();
        mesh.vectorIndices = geometry.GetRoundEdgeVectorPerIndex();
    }
    // The geometry's extra block is its patch block, the word its patch count.
    if (geometry.GetExtraBlock() && geometry.GetExtraBlockSize() > 0)
    {
        mesh.patchBlock = geometry.GetExtraBlock();
        mesh.patchBlockSize = geometry.GetExtraBlockSize();
        mesh.patchCount = geometry.GetExtraBlockWord();
    }
    return mesh;
}

bool BrickGeometryImport::AddDesign(GeometryAccum& accum, const Primitive& primitive, const BrickGeometry& geometry,
                                    String& error)
{
    // Without a bone the limit for the fields that patch tests may name is 0.
    const u32 fieldCount = primitive.GetBoneCount() > 0 ? primitive.GetBone(0).connectionFields.GetSize() : 0;
    // A mesh count of 0 still goes with one geometry, since AddImport asks for max(meshCount, 1)
    // of them.
    return accum.AddImport(primitive.GetDesignID(), 0, {MakeImportGeometry(geometry)}, fieldCount, error);
}

} // namespace VARO
