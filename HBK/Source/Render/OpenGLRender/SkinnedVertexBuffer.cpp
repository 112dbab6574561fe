/*
 * Builds the vertex buffer of a part whose vertices follow bones, and poses it again later.
 * Creation checks the geometry first, has the renderer's factory make the buffer, fills in the
 * blocks that do not depend on the pose, and ends with the same update that later poses use. That
 * update skins positions and normals on the CPU and sends just those two. The geometry is only
 * read, so each pose starts from the source positions and rounding errors do not add up from pose
 * to pose.
 */
#include "Render/OpenGLRender/SkinnedVertexBuffer.h"

#include "Base/ObjectFactory.h"
#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Base/Types.h"
#include "Base/Geometry/Vector2.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace VARO {

namespace {

// The casts to float pointers below rely on these two: padding in either type would shift every
// element after the first.
static_assert(sizeof(Vector3) == 3 * sizeof(float), "positions are handed on as packed floats");
static_assert(sizeof(Vector2) == 2 * sizeof(float), "texture coordinates are handed on as packed floats");

struct Influence
{
    u32 bone = 0;
    float weight = 0.0f;
};

// A vertex's bone-weight record in the geometry's vertex block: a count, then
// that many (bone index, weight) pairs, 32-bit each in the file's (little-endian)
// order. Records that do not fit inside the block read as empty.
class BoneWeightRecord
{
public:
    BoneWeightRecord(const BrickGeometry& geometry, u32 vertex)
    {
        const u8* const* entries = geometry.GetVertexBlockEntries();
        const u8* block = geometry.GetVertexBlock();
        if (entries == nullptr || block == nullptr || vertex >= geometry.GetVertexCount())
            return;
        const u8* entry = entries[vertex];
        // An entry before the block would make the unsigned offset below wrap round to a huge
        // number.
        if (entry < block)
            return;
        const u64 offset = static_cast<u64>(entry - block);
        const u64 size = geometry.GetVertexBlockSize();
        if (offset + 4 > size)
            return;
        u32 pairs = 0;
        std::memcpy(&pairs, entry, 4);
        // Dividing the room left avoids a product of count and 8 that could overflow for a huge
        // count. In a block of 100 bytes, a record at offset 72 has 100 - 72 - 4 = 24 bytes for
        // pairs, so 3 fit and a count of 4 is refused. The check above keeps the subtraction from
        // going below zero.
        if ((size - offset - 4) / 8 < pairs)
            return;
        start = entry + 4;
        count = pairs;
        valid = true;
    }

    bool IsValid() const { return valid; }
    u32 GetCount() const { return count; }

    // The index must be below GetCount(); it is not checked here. The bytes are copied out because
    // a record need not be aligned for 32-bit reads.
    Influence Get(u32 index) const
    {
        Influence influence;
        std::memcpy(&influence.bone, start + static_cast<u64>(index) * 8, 4);
        std::memcpy(&influence.weight, start + static_cast<u64>(index) * 8 + 4, 4);
        return influence;
    }

private:
    const u8* start = nullptr;
    u32 count = 0;
    // Tells a record that was refused from a good one with no pairs, as both have a count of 0.
    bool valid = false;
};

// Bones that have both a transform and a base matrix.
u32 UsableBoneCount(const Primitive& primitive, const BasicArray<Matrix3D>& boneTransforms)
{
    // With 5 transforms and 4 base matrices, bones 0 to 3 are usable.
    return std::min(boneTransforms.GetSize(), primitive.GetBoneInverseTransformations().GetSize());
}

// Uses only the upper 3x3 part of the matrix; the translation in m[12] to m[14] must not move a
// direction.
Vector3 RotatedBy(const Vector3& direction, const Matrix3D& matrix)
{
    const float* m = matrix.m;
    return Vector3(m[0] * direction.x + m[4] * direction.y + m[8] * direction.z,
                   m[1] * direction.x + m[5] * direction.y + m[9] * direction.z,
                   m[2] * direction.x + m[6] * direction.y + m[10] * direction.z);
}

void Refuse(const char* reason)
{
    String line("CreateRoundEdgeVertexBuffer: ");
    line += reason;
    Trace(line);
}

// Null when the geometry's own blocks hold together for skinning and drawing,
// else the reason.
const char* FindGeometryFault(const Primitive& primitive, const BrickGeometry& geometry,
                              const BasicArray<Matrix3D>& boneTransforms, bool roundEdges)
{
    const u32 vertexCount = geometry.GetVertexCount();
    const u32 indexCount = geometry.GetIndexCount();
    if ((vertexCount != 0 && geometry.GetPositions() == nullptr) ||
        (indexCount != 0 && geometry.GetIndices() == nullptr))
        return "the geometry has no vertices or indices";
    const u32* indices = geometry.GetIndices();
    for (u32 i = 0; i < indexCount; ++i)
    {
        // The indices go to the buffer as they are later on, so they are checked here, before
        // anything is made.
        if (indices[i] >= vertexCount)
            return "an index names no vertex";
    }

    // The same bound that ComputeSkinnedVertices uses, so no influence is skipped for the pose a
    // buffer is created with.
    const u32 bones = UsableBoneCount(primitive, boneTransforms);
    for (u32 v = 0; v < vertexCount; ++v)
    {
        const BoneWeightRecord record(geometry, v);
        if (!record.IsValid())
            return "a bone-weight record lies outside the vertex block";
        for (u32 k = 0; k < record.GetCount(); ++k)
        {
            if (record.Get(k).bone >= bones)
                return "a bone-weight record names a bone the part does not have";
        }
    }

    // The round-edge blocks are needed only when round edges are loaded; a plain buffer may do
    // without them.
    if (!roundEdges)
        return nullptr;
    const u32* dataIndices = geometry.GetRoundEdgeDataPerIndex();
    const u32* vectorIndices = geometry.GetRoundEdgeVectorPerIndex();
    // A geometry without indices may lack these blocks, since the loop below then reads nothing
    // from them.
    if (indexCount != 0 && (dataIndices == nullptr || vectorIndices == nullptr ||
                            geometry.GetRoundEdgeData() == nullptr || geometry.GetRoundEdgeVectors() == nullptr))
        return "the geometry lacks its round-edge blocks";
    for (u32 i = 0; i < indexCount; ++i)
    {
        if (dataIndices[i] >= geometry.GetRoundEdgeDataCount())
            return "a round-edge data index lies outside the data";
        if (vectorIndices[i] >= geometry.GetRoundEdgeVectorCount())
            return "a round-edge vector index lies outside the vectors";
    }
    return nullptr;
}

void FillArguments(VertexBuffer::CreateArgs& args, const BrickGeometry& geometry, bool dynamic)
{
    args.vertexCount = geometry.GetVertexCount();
    args.indexCount = geometry.GetIndexCount();
    args.frameCount = 0;
    args.dynamic = dynamic;
    args.normals = true;
    args.colorFrameCount = 0;
    // One set with two components, filled later as set 0; without coordinates the buffer gets no
    // set at all.
    if (geometry.GetTextureCoordinates() != nullptr)
        args.textureCoordinateComponents.Append(2);
}

RefPointer<VertexBuffer> MakeBufferSkinnedVertexBuffer(Render& render, VertexBuffer::CreateArgs& args)
{
    ObjectFactory* factory = render.GetObjectFactory();
    if (factory == nullptr)
        return RefPointer<VertexBuffer>();
    return factory->Make<VertexBuffer>(&args);
}

bool CopyRoundEdgeBlocks(VertexBuffer& buffer, const BrickGeometry& geometry)
{
    // The data words go to the shaders bit for bit.
    std::vector<float> words(geometry.GetRoundEdgeDataCount());
    // An empty vector may give a null pointer, which memcpy does not allow even for zero bytes.
    if (!words.empty())
        std::memcpy(words.data(), geometry.GetRoundEdgeData(), words.size() * 4);
    const u32 indexCount = geometry.GetIndexCount();
    // The chain stops at the first block the buffer refuses, and the caller then gives up the
    // whole buffer.
    return buffer.SetRoundEdgeVectors(reinterpret_cast<const float*>(geometry.GetRoundEdgeVectors()),
                                      geometry.GetRoundEdgeVectorCount()) &&
           buffer.SetRoundEdgeData(words.data(), geometry.GetRoundEdgeDataCount()) &&
           buffer.SetRoundEdgeVectorIndices(geometry.GetRoundEdgeVectorPerIndex(), indexCount) &&
           buffer.SetRoundEdgeDataIndices(geometry.GetRoundEdgeDataPerIndex(), indexCount);
}

} // namespace

bool CreateRoundEdgeVertexBuffer(const Primitive* primitive, const BrickGeometry* geometry,
                                 const BasicArray<Matrix3D>& boneTransforms, Render* render, bool dynamic,
                                 RefPointer<VertexBuffer>& result)
{
    // Cleared first and set only at the very end, so each failure on the way leaves the caller
    // with null and not with a half-filled buffer.
    result = nullptr;
    if (primitive == nullptr || geometry == nullptr || render == nullptr)
        return false;
    const bool roundEdges = BrickGeometry::GetLoadRoundEdges();
    if (const char* fault = FindGeometryFault(*primitive, *geometry, boneTransforms, roundEdges))
    {
        Refuse(fault);
        return false;
    }

    VertexBuffer::CreateArgsRoundEdge roundEdgeArgs;
    VertexBuffer::CreateArgs plainArgs;
    // A reference, so that the round-edge arguments keep their full type when they go to the
    // factory. The two counts set below go unused when plainArgs is chosen.
    VertexBuffer::CreateArgs& args = roundEdges ? roundEdgeArgs : plainArgs;
    FillArguments(args, *geometry, dynamic);
    roundEdgeArgs.roundEdgeDataCount = geometry->GetRoundEdgeDataCount();
    roundEdgeArgs.roundEdgeVectorCount = geometry->GetRoundEdgeVectorCount();
    RefPointer<VertexBuffer> buffer = MakeBufferSkinnedVertexBuffer(*render, args);
    if (!buffer)
        return false;

    if (roundEdges && !CopyRoundEdgeBlocks(*buffer, *geometry))
        return false;
    if (!buffer->SetIndices(geometry->GetIndices(), 0, geometry->GetIndexCount(), 0))
        return false;
    if (geometry->GetTextureCoordinates() != nullptr &&
        !buffer->SetTextureCoordinates(reinterpret_cast<const float*>(geometry->GetTextureCoordinates()), 0))
        return false;
    // Positions and normals come from the update, so a new buffer and a later pose go through the
    // same skinning.
    if (!UpdateSkinnedVertexBuffer(primitive, geometry, boneTransforms, buffer.Get()))
        return false;
    result = buffer;
    return true;
}

// Does not run the creation checks again: a record that cannot be read or a bone outside the given
// transforms is passed over in the skinning and does not make the update fail.
bool UpdateSkinnedVertexBuffer(const Primitive* primitive, const BrickGeometry* geometry,
                               const BasicArray<Matrix3D>& boneTransforms, VertexBuffer* buffer)
{
    if (primitive == nullptr || geometry == nullptr || buffer == nullptr)
        return false;
    BasicArray<Vector3> positions;
    BasicArray<Vector3> normals;
    ComputeSkinnedVertices(primitive, geometry, boneTransforms, positions, normals);
    const u32 vertexCount = geometry->GetVertexCount();
    // Nothing to send counts as success, so a geometry without vertices can still get its buffer.
    if (vertexCount == 0)
        return true;
    return buffer->SetPositions(reinterpret_cast<const float*>(positions.GetData()), 0, vertexCount, 0) &&
           buffer->SetNormals(reinterpret_cast<const float*>(normals.GetData()), 0, vertexCount);
}

void ComputeSkinnedVertices(const Primitive* primitive, const BrickGeometry* geometry,
                            const BasicArray<Matrix3D>& boneTransforms, BasicArray<Vector3>& positions,
                            BasicArray<Vector3>& normals)
{
    // Emptied before the null checks, so the caller never keeps the vertices of an earlier pose.
    positions.Clear();
    normals.Clear();
    if (primitive == nullptr || geometry == nullptr)
        return;
    const u32 vertexCount = geometry->GetVertexCount();
    positions.Resize(vertexCount);
    normals.Resize(vertexCount);
    const Vector3* sourcePositions = geometry->GetPositions();
    const Vector3* sourceNormals = geometry->GetNormals();
    if (sourcePositions == nullptr)
        return;

    const u32 boneCount = UsableBoneCount(*primitive, boneTransforms);
    const BasicArray<Matrix3D>& bases = primitive->GetBoneInverseTransformations();
    std::vector<Matrix3D> skins(boneCount);
    // Each bone's two matrices are multiplied once here and not again for every influence that
    // names the bone.
    for (u32 b = 0; b < boneCount; ++b)
        Matrix3D::Multiply(skins[b], boneTransforms[b], bases[b]);

    for (u32 v = 0; v < vertexCount; ++v)
    {
        const BoneWeightRecord record(*geometry, v);
        // The vertex keeps its slot, as the indices count on vertex v staying at position v.
        if (!record.IsValid())
            continue;
        Vector3 position;
        Vector3 normal;
        for (u32 k = 0; k < record.GetCount(); ++k)
        {
            const Influence influence = record.Get(k);
            // Can happen on an update that brings fewer transforms than the buffer was created
            // with; the other influences still count, and their weights are not scaled up to make
            // good the loss.
            if (influence.bone >= boneCount)
                continue;
            const Matrix3D& skin = skins[influence.bone];
            // A weighted sum with the weights as stored: skinned x values of 4 and 8 with weights
            // 0.75 and 0.25 give 3 + 2 = 5. Weights that add up to 0.5 would pull the vertex
            // halfway to the origin.
            position += (sourcePositions[v] * skin) * influence.weight;
            // The sum is not brought back to unit length: two unit normals at right angles,
            // weighted 0.5 each, give a length of about 0.71.
            if (sourceNormals != nullptr)
                normal += RotatedBy(sourceNormals[v], skin) * influence.weight;
        }
        positions[v] = position;
        normals[v] = normal;
    }
}

} // namespace VARO
