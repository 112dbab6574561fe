/*
 * Parses a block of nested, size-prefixed pieces into records: each record holds groups, each
 * group holds tests, and a record may point to a replacement mesh elsewhere in the block. Read
 * walks the records in order and hands each one's bounds down to the helpers, so an inner piece is
 * checked against the piece that encloses it. The helpers report trouble by throwing ReadFailure,
 * which Read turns into an error text and an empty table. Point and mesh arrays are not copied;
 * the results point into the block.
 */
#include "Render/OpenGLRender/PatchTable.h"

#include "Base/LittleEndian.h"


namespace VARO {

namespace {

// The header sizes include the leading size word. They are also the smallest sizes accepted, so
// the walking loops move forward at every step and cannot stall on a size of zero.
constexpr u32 kRecordHeaderSize = 32;
constexpr u32 kGroupHeaderSize = 8;
constexpr u32 kTestHeaderSize = 12;
constexpr u32 kReplacementHeaderSize = 8;

// Reads the block front to back; every read is checked against the end of
// the part being read.
class BlockReader
{
public:
    BlockReader(const u8* blockData, u32 blockSize) : data(blockData), size(blockSize) {}

    bool ReadWord(u64 offset, u64 end, u32& value) const
    {
        // Offsets are 64 bits wide, so adding 4 to one made from 32-bit fields cannot wrap. With
        // an end of 32, a word at 28 is read and one at 29 is refused. The end is itself held
        // against the block's size.
        if (offset + 4 > end || end > size)
            return false;
        value = LittleEndian::Read32(data + offset);
        return true;
    }

    // Makes no check of its own: the caller has to prove the range first, or reject it before
    // using the pointer.
    const u8* At(u64 offset) const { return data + offset; }
    u32 GetSize() const { return size; }

private:
    const u8* data;
    u32 size;
};

// Holds a bare pointer, which stays valid while the exception travels because the messages passed
// in are string literals.
struct ReadFailure
{
    const char* message;
};

void Require(bool condition, const char* message)
{
    if (!condition)
        throw ReadFailure{message};
}

u32 Word(const BlockReader& reader, u64 offset, u64 end, const char* message)
{
    u32 value = 0;
    Require(reader.ReadWord(offset, end, value), message);
    return value;
}

bool IsAligned(u64 value)
{
    return value % 4 == 0;
}

void CheckIndices(const u32* indices, u32 count, u32 first, u32 limit, const char* message)
{
    // Testing against first before subtracting keeps the difference from going below zero, and
    // subtracting avoids a sum that could overflow. With first 10 and limit 4, indices 10 to 13
    // pass and 14 fails, as 4 is not below 4. A limit of 0 refuses any index.
    for (u32 i = 0; i < count; ++i)
        Require(indices[i] >= first && indices[i] - first < limit, message);
}

PatchTable::Group ReadGroup(const BlockReader& reader, u64 start, u64 end, const PatchTable::MeshLimits& limits)
{
    PatchTable::Group group;
    const u32 testCount = Word(reader, start + 4, end, "a test group's header runs past its patch");
    u64 test = start + kGroupHeaderSize;
    // The count comes from the block and is not bounded beforehand. Each test takes at least 12
    // bytes, so a count that is too large soon runs into the end of the group and fails there.
    for (u32 t = 0; t < testCount; ++t)
    {
        const u32 testSize = Word(reader, test, end, "a patch test runs past its group");
        Require(testSize >= kTestHeaderSize && IsAligned(testSize) && test + testSize <= end,
                "a patch test's size does not fit its group");
        PatchTable::Test entry;
        entry.fieldIndex = Word(reader, test + 4, end, "a patch test runs past its group");
        entry.pointCount = Word(reader, test + 8, end, "a patch test runs past its group");
        Require(entry.fieldIndex < limits.fieldCount, "a patch test names a connection field the brick lacks");
        // The points fill what the test's size leaves after its header: a size of 20 leaves 8
        // bytes, enough for a pointCount of 2 but not 3. Spare bytes are allowed and still counted
        // in pointBytes.
        entry.points = reader.At(test + kTestHeaderSize);
        entry.pointBytes = static_cast<u32>(testSize - kTestHeaderSize);
        // The fields read pointCount points of four bytes.
        Require(static_cast<u64>(entry.pointCount) * 4 <= entry.pointBytes,
                "a patch test's points run past it");
        group.tests.push_back(entry);
        test += testSize;
    }
    return group;
}

PatchTable::Replacement ReadReplacement(const BlockReader& reader, u64 start, const PatchTable::MeshLimits& limits)
{
    // The limit is the end of the whole block, not of the record, so a replacement may lie behind
    // its record.
    const u64 end = reader.GetSize();
    PatchTable::Replacement mesh;
    mesh.vertexCount = Word(reader, start, end, "a replacement mesh starts past the patch table");
    mesh.indexCount = Word(reader, start + 4, end, "a replacement mesh starts past the patch table");
    const u64 vertices = mesh.vertexCount;
    const u64 indices = mesh.indexCount;
    u64 cursor = start + kReplacementHeaderSize;
    // Hands out the next stretch of the block and moves the cursor past it. Comparing bytes with
    // end first keeps the subtraction from wrapping. The order of the calls below is the storage
    // order, so a call moved or left out would shift every later array. For 4 vertices and 6
    // indices with all optional arrays, they take 48, 48, 32, 24, 24 and 24 bytes after the 8-byte
    // header.
    auto take = [&](u64 bytes) {
        Require(bytes <= end && cursor <= end - bytes, "a replacement mesh runs past the patch table");
        const u8* at = reader.At(cursor);
        cursor += bytes;
        return at;
    };
    mesh.positions = reinterpret_cast<const float*>(take(vertices * 12));
    if (limits.hasNormals)
        mesh.normals = reinterpret_cast<const float*>(take(vertices * 12));
    if (limits.hasTextureCoordinates)
        mesh.textureCoordinates = reinterpret_cast<const float*>(take(vertices * 8));
    mesh.indices = reinterpret_cast<const u32*>(take(indices * 4));
    // Replacement indices count from the replacement's own first vertex, hence the 0. The
    // round-edge indices below refer to the arrays of the full mesh instead and are held against
    // its counts.
    CheckIndices(mesh.indices, mesh.indexCount, 0, mesh.vertexCount, "a replacement index names no vertex");
    if (limits.hasRoundEdgeIndices)
    {
        mesh.vectorIndices = reinterpret_cast<const u32*>(take(indices * 4));
        mesh.dataIndices = reinterpret_cast<const u32*>(take(indices * 4));
        CheckIndices(mesh.vectorIndices, mesh.indexCount, 0, limits.roundEdgeVectorCount,
                     "a replacement names a round-edge vector the mesh lacks");
        CheckIndices(mesh.dataIndices, mesh.indexCount, 0, limits.roundEdgeDataCount,
                     "a replacement names round-edge data the mesh lacks");
    }
    return mesh;
}

PatchTable::Record ReadRecord(const BlockReader& reader, u64 start, u64 end, const PatchTable::MeshLimits& limits,
                              const u32* meshIndices)
{
    PatchTable::Record record;
    record.mask = Word(reader, start + 4, end, "a patch header runs past its record");
    record.firstVertex = Word(reader, start + 8, end, "a patch header runs past its record");
    record.vertexCount = Word(reader, start + 12, end, "a patch header runs past its record");
    record.firstIndex = Word(reader, start + 16, end, "a patch header runs past its record");
    record.indexCount = Word(reader, start + 20, end, "a patch header runs past its record");
    const u32 replacementOffset = Word(reader, start + 24, end, "a patch header runs past its record");
    const u32 groupCount = Word(reader, start + 28, end, "a patch header runs past its record");

    // Widening to 64 bits matters: in 32 bits a first vertex of 4294967295 plus a count of 2 would
    // wrap to 1 and pass.
    Require(u64(record.firstVertex) + record.vertexCount <= limits.vertexCount,
            "a patch's vertices lie outside its mesh");
    Require(u64(record.firstIndex) + record.indexCount <= limits.indexCount,
            "a patch's indices lie outside its mesh");
    // Depends on the index range check just above, which keeps this read inside the mesh's
    // indices. Without mesh indices the check is left out. Passing means that the patch uses no
    // vertex belonging to another part of the mesh.
    if (meshIndices)
        CheckIndices(meshIndices + record.firstIndex, record.indexCount, record.firstVertex, record.vertexCount,
                     "a patch's index names a vertex outside the patch");

    // The offset counts from the start of the record, so 0 would name the record itself and can
    // serve as "no replacement".
    if (replacementOffset != 0)
    {
        Require(IsAligned(replacementOffset), "a replacement mesh is not aligned");
        record.hasReplacement = true;
        record.replacement = ReadReplacement(reader, start + replacementOffset, limits);
    }

    u64 group = start + kRecordHeaderSize;
    for (u32 g = 0; g < groupCount; ++g)
    {
        const u32 groupSize = Word(reader, group, end, "a test group runs past its patch");
        Require(groupSize >= kGroupHeaderSize && IsAligned(groupSize) && group + groupSize <= end,
                "a test group's size does not fit its patch");
        record.groups.push_back(ReadGroup(reader, group, group + groupSize, limits));
        // Steps by the stated size, not by what the tests used, so unused bytes at the end of a
        // group are skipped.
        group += groupSize;
    }
    return record;
}

} // namespace

bool PatchTable::Read(const u8* block, u32 blockSize, u32 patchCount, const MeshLimits& limits,
                      const u32* meshIndices, String& error)
{
    // Drops the records of an earlier call before anything can fail, so a failed Read does not
    // leave pointers into an old block.
    records.clear();
    // A null block of size 0 is let through: it gives an empty table for a patchCount of 0, and
    // otherwise the first word read fails before the pointer is used.
    if (!block && blockSize != 0)
    {
        error = String("the patch table has no data");
        return false;
    }
    const BlockReader reader(block, blockSize);
    try
    {
        u64 record = 0;
        for (u32 p = 0; p < patchCount; ++p)
        {
            const u32 recordSize = Word(reader, record, blockSize, "a patch record starts past the patch table");
            Require(recordSize >= kRecordHeaderSize && IsAligned(recordSize) && record + recordSize <= blockSize,
                    "a patch record's size does not fit the patch table");
            records.push_back(ReadRecord(reader, record, record + recordSize, limits, meshIndices));
            // Records follow one another directly. A record with one group holding one 20-byte
            // test needs 32 + 8 + 20 = 60 bytes, and the next starts 60 further on. Bytes after
            // the last record are not an error, which leaves room there for replacement meshes.
            record += recordSize;
        }
    }
    catch (const ReadFailure& failure)
    {
        records.clear();
        error = String(failure.message);
        return false;
    }
    return true;
}

} // namespace VARO
