#pragma once

#include "Base/String.h"
#include "Base/Types.h"

#include <vector>

namespace VARO {

// The patch table of one brick mesh: pieces of the mesh that can be left out
// or drawn simpler when neighbours cover them. The table comes with the brick
// geometry, which may be downloaded, so Read checks every size, offset, count
// and field index against the block and the mesh before anything points into
// it. Records keep pointers into the block given to Read, which must outlive them.
class PatchTable
{
public:
    // What the table is checked against.
    struct MeshLimits
    {
        u32 vertexCount = 0;
        u32 indexCount = 0;
        bool hasNormals = false;
        bool hasTextureCoordinates = false;
        // Vector and data indices per index, for meshes with round edges.
        bool hasRoundEdgeIndices = false;
        u32 roundEdgeVectorCount = 0;
        u32 roundEdgeDataCount = 0;
        // The number of connection fields of elements of this design.
        u32 fieldCount = 0;
    };

    struct Test
    {
        u32 fieldIndex = 0;
        u32 pointCount = 0;
        // In the field's own format, pointBytes long.
        const u8* points = nullptr;
        u32 pointBytes = 0;
    };

    struct Group
    {
        std::vector<Test> tests;
    };

    // A simpler mesh that stands in for a partly covered patch; indices are local.
    struct Replacement
    {
        u32 vertexCount = 0;
        u32 indexCount = 0;
        const float* positions = nullptr;
        const float* normals = nullptr;
        const float* textureCoordinates = nullptr;
        const u32* indices = nullptr;
        const u32* vectorIndices = nullptr;
        const u32* dataIndices = nullptr;
    };

    struct Record
    {
        u32 mask = 0;
        u32 firstVertex = 0;
        u32 vertexCount = 0;
        u32 firstIndex = 0;
        u32 indexCount = 0;
        bool hasReplacement = false;
        Replacement replacement;
        std::vector<Group> groups;
    };

    // The block must be aligned to 4 bytes. On failure the table is empty and
    // error says what was wrong.
    bool Read(const u8* block, u32 blockSize, u32 patchCount, const MeshLimits& limits, const u32* meshIndices,
              String& error);

    const std::vector<Record>& GetRecords() const { return records; }

private:
    std::vector<Record> records;
};

} // namespace VARO
