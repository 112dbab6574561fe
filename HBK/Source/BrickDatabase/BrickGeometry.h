#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/Types.h"

#include <memory>

namespace VARO {

class File;

// One brick mesh and its file format: a 16-byte header ("10GB", vertex count, index
// count, flags) and then the blocks the flags announce, all 32-bit little-endian. The
// vertex and extra blocks are carried, not interpreted.
class BrickGeometry : public virtual Object
{
public:
    enum Flags : u32
    {
        HasTextureCoordinates = 1u << 0,
        HasNormals = 1u << 1,
        HasVertexBlock = 1u << 2,
        HasExtraBlock = 1u << 3,
        HasRoundEdgeData = 1u << 4,
        HasRoundEdgeVectors = 1u << 5,
        AllFlags = 63,
    };

    static constexpr u32 HeaderSize = 16;
    // Far above any brick; a header beyond them is refused before anything is allocated.
    static constexpr u32 MaximumVertexCount = 1u << 24;
    static constexpr u32 MaximumIndexCount = 1u << 26;

    // Whether reads keep the round-edge blocks; set once at start-up.
    static void SetLoadRoundEdges(bool load);
    static bool GetLoadRoundEdges();

    BrickGeometry() = default;
    ~BrickGeometry() override;
    BrickGeometry(const BrickGeometry&) = delete;
    BrickGeometry& operator=(const BrickGeometry&) = delete;

    // Positions (zero), normals and texture coordinates as flags ask, and indices.
    virtual void Allocate(u32 vertexCount, u32 indexCount, u32 flags);
    // From the file's current position; false, with a trace naming the file, when it is no
    // geometry file or its counts, offsets or indices do not fit its data.
    virtual bool Read(File* file);
    virtual bool Write(File* file);
    virtual bool ReadBody(File* file, u32 flags);
    virtual bool WriteBody(File* file);

    u32 GetVertexCount() const { return vertexCount; }
    u32 GetIndexCount() const { return indexCount; }
    u32 GetFlags() const;
    Vector3* GetPositions() const { return positions.get(); }
    Vector3* GetNormals() const { return normals.get(); }
    Vector2* GetTextureCoordinates() const { return textureCoordinates.get(); }
    u32* GetIndices() const { return indices.get(); }

    u32 GetRoundEdgeDataCount() const { return roundEdgeDataCount; }
    const u32* GetRoundEdgeData() const { return roundEdgeData.get(); }
    const u32* GetRoundEdgeDataPerIndex() const { return roundEdgeDataPerIndex.get(); }
    u32 GetRoundEdgeVectorCount() const { return roundEdgeVectorCount; }
    const Vector3* GetRoundEdgeVectors() const { return roundEdgeVectors.get(); }
    const u32* GetRoundEdgeVectorPerIndex() const { return roundEdgeVectorPerIndex.get(); }

    u32 GetVertexBlockSize() const { return vertexBlockSize; }
    const u8* GetVertexBlock() const { return vertexBlock.get(); }
    // Per vertex, where its entry starts in the vertex block; null without a block.
    const u8* const* GetVertexBlockEntries() const { return vertexBlockEntries.get(); }

    u32 GetExtraBlockWord() const { return extraBlockWord; }
    u32 GetExtraBlockSize() const { return extraBlockSize; }
    const u8* GetExtraBlock() const { return extraBlock.get(); }

    // Replace a block (the writer's side); counts and sizes follow the arrays.
    void SetRoundEdgeData(const u32* data, u32 count, const u32* perIndex);
    void SetRoundEdgeVectors(const Vector3* vectors, u32 count, const u32* perIndex);
    // Offsets are relative to the block start; each must lie inside the block.
    bool SetVertexBlock(const u8* block, u32 size, const u32* offsets);
    void SetExtraBlock(u32 word, const u8* block, u32 size);

private:
    class BodyReader;

    std::unique_ptr<Vector3[]> positions;
    std::unique_ptr<Vector3[]> normals;
    std::unique_ptr<Vector2[]> textureCoordinates;
    u32 vertexCount = 0;
    std::unique_ptr<u32[]> roundEdgeVectorPerIndex;
    std::unique_ptr<Vector3[]> roundEdgeVectors;
    u32 roundEdgeVectorCount = 0;
    std::unique_ptr<u32[]> roundEdgeDataPerIndex;
    std::unique_ptr<u32[]> roundEdgeData;
    u32 roundEdgeDataCount = 0;
    std::unique_ptr<u32[]> indices;
    u32 indexCount = 0;
    std::unique_ptr<u8[]> vertexBlock;
    std::unique_ptr<const u8*[]> vertexBlockEntries;
    u32 vertexBlockSize = 0;
    std::unique_ptr<u8[]> extraBlock;
    u32 extraBlockWord = 0;
    u32 extraBlockSize = 0;
};

} // namespace VARO
