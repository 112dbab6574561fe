/*
 * Reads and writes brick meshes as a fixed header followed by blocks in a set order. Read checks
 * the header, compares its counts with the bytes left, allocates the arrays and passes on to
 * ReadBody, which fetches each block through a BodyReader. Write and WriteBody produce the same
 * order. The flags are not stored but derived from the arrays that are present, so a change to one
 * block has to be made in GetFlags, ReadBody, WriteBody and the minimum size together. A
 * process-wide switch decides whether the round-edge blocks are kept; a mesh read without them is
 * also written without them.
 */
#include "BrickDatabase/BrickGeometry.h"

#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Storage/File.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <vector>

namespace VARO {

// ReadWords fills the vector arrays directly, three or two words per element. Any padding would
// shift every element after the first.
static_assert(sizeof(Vector3) == 12 && sizeof(Vector2) == 8, "vectors are read as packed floats");

namespace {

// Compared and written as plain bytes, so it is never turned around on a big-endian machine.
constexpr char Magic[4] = {'1', '0', 'G', 'B'};

std::atomic<bool>& LoadRoundEdgesSwitch()
{
    // A local static is initialised on first use, so the switch also works when called during the
    // start-up of other static objects. It is off until set.
    static std::atomic<bool> load{false};
    return load;
}

// The file is little-endian; a big-endian machine turns every 32-bit word around.
void ToFileOrderInPlace(void* words, u64 wordCount)
{
    // The branch is chosen at compile time. The same swap serves reading and writing, since
    // swapping twice gives the original word.
    if constexpr (std::endian::native == std::endian::big)
    {
        u32* word = static_cast<u32*>(words);
        for (u64 i = 0; i < wordCount; ++i)
            word[i] = __builtin_bswap32(word[i]);
    }
    else
    {
        (void)words;
        (void)wordCount;
    }
}

void Refuse(File* file, const char* reason)
{
    String line("BrickGeometry: Could not read \"");
    line += file->GetName(true);
    line += "\": ";
    line += reason;
    Trace(line);
}

// Minimum bytes behind the header for the blocks the flags announce, each optional block
// counted with empty contents.
u64 GetMinimumBodySize(u32 vertexCount, u32 indexCount, u32 flags)
{
    const u64 v = vertexCount;
    const u64 i = indexCount;
    // For 4 vertices and 6 indices this is 48 + 24 = 72 bytes. Normals add 48, and a round-edge
    // data block at least 4 + 24 = 28: its count word and one word per index.
    u64 size = 12 * v + 4 * i;
    if (flags & BrickGeometry::HasNormals)
        size += 12 * v;
    if (flags & BrickGeometry::HasTextureCoordinates)
        size += 8 * v;
    if (flags & BrickGeometry::HasRoundEdgeData)
        size += 4 + 4 * i;
    if (flags & BrickGeometry::HasRoundEdgeVectors)
        size += 4 + 4 * i;
    if (flags & BrickGeometry::HasVertexBlock)
        size += 4 + 4 * v;
    // The extra block starts with two words, its free word and its size.
    if (flags & BrickGeometry::HasExtraBlock)
        size += 8;
    return size;
}

} // namespace

// Reads the blocks of one file, never past its end: every size is checked against the
// bytes that are left before anything is allocated for it.
class BrickGeometry::BodyReader
{
public:
    explicit BodyReader(File* source) : file(source)
    {
        // Counts from the file's current position, not from its start. A position beyond the end
        // gives 0 instead of wrapping to a huge unsigned number.
        const u64 size = source->GetSize();
        const u64 position = source->GetPosition();
        remaining = size > position ? size - position : 0;
    }

    bool Fits(u64 bytes) const { return bytes <= remaining; }
    u64 GetRemaining() const { return remaining; }

    bool ReadBytes(void* data, u64 bytes)
    {
        if (!Fits(bytes))
            return Fail("the file ends inside a block");
        // An empty block succeeds without touching the file.
        if (bytes != 0 && !file->Read(bytes, data, nullptr))
            return Fail("a block could not be read");
        remaining -= bytes;
        return true;
    }

    bool ReadWords(void* words, u64 wordCount)
    {
        if (!ReadBytes(words, wordCount * 4))
            return false;
        ToFileOrderInPlace(words, wordCount);
        return true;
    }

    bool ReadWord(u32& word) { return ReadWords(&word, 1); }

    // Must lower `remaining` just as ReadBytes does; otherwise later Fits calls would accept more
    // bytes than the file still has.
    bool Skip(u64 bytes)
    {
        if (!Fits(bytes))
            return Fail("the file ends inside a block");
        if (!file->Seek(file->GetPosition() + bytes))
            return Fail("a block could not be skipped");
        remaining -= bytes;
        return true;
    }

    // Always returns false, so that a caller can report the reason and leave in one statement.
    bool Fail(const char* reason)
    {
        Refuse(file, reason);
        return false;
    }

private:
    // Not owned; it must outlive the reader.
    File* file;
    // Bytes between the file position and the end. It is right only while the file is moved
    // through this reader alone.
    u64 remaining = 0;
};

namespace {

bool WriteBytes(File* file, const void* data, u64 bytes)
{
    // Nothing to write counts as success.
    return bytes == 0 || file->Write(bytes, data, nullptr);
}

bool WriteWords(File* file, const void* words, u64 wordCount)
{
    if constexpr (std::endian::native == std::endian::big)
    {
        // The words belong to the mesh, so they are swapped in a copy; swapping them in place
        // would spoil the geometry in memory.
        std::vector<u32> copy(static_cast<const u32*>(words), static_cast<const u32*>(words) + wordCount);
        ToFileOrderInPlace(copy.data(), wordCount);
        return WriteBytes(file, copy.data(), wordCount * 4);
    }
    return WriteBytes(file, words, wordCount * 4);
}

bool WriteWord(File* file, u32 word)
{
    return WriteWords(file, &word, 1);
}

} // namespace

void BrickGeometry::SetLoadRoundEdges(bool load)
{
    // Relaxed order is enough because the switch guards no other data. ReadBody samples it once,
    // so a change in the middle of a read does not affect that read.
    LoadRoundEdgesSwitch().store(load, std::memory_order_relaxed);
}

bool BrickGeometry::GetLoadRoundEdges()
{
    return LoadRoundEdgesSwitch().load(std::memory_order_relaxed);
}

BrickGeometry::~BrickGeometry() = default;

void BrickGeometry::Allocate(u32 newVertexCount, u32 newIndexCount, u32 flags)
{
    vertexCount = newVertexCount;
    indexCount = newIndexCount;
    positions = std::make_unique<Vector3[]>(vertexCount);
    // A null pointer marks an absent block. ReadBody, WriteBody and GetFlags test the pointer, so
    // an array must not be allocated without its flag.
    normals = (flags & HasNormals) ? std::make_unique<Vector3[]>(vertexCount) : nullptr;
    textureCoordinates = (flags & HasTextureCoordinates) ? std::make_unique<Vector2[]>(vertexCount) : nullptr;
    // The indices are left uninitialised; whoever calls Allocate must fill them before they are
    // used.
    indices = std::make_unique_for_overwrite<u32[]>(indexCount);
}

// Tests the same pointers as WriteBody, which keeps the header and the blocks behind it in
// agreement. A block of size 0 still has a non-null array and so keeps its flag, while a
// round-edge block needs both of its arrays.
u32 BrickGeometry::GetFlags() const
{
    u32 flags = 0;
    if (textureCoordinates)
        flags |= HasTextureCoordinates;
    if (normals)
        flags |= HasNormals;
    if (vertexBlockEntries)
        flags |= HasVertexBlock;
    if (extraBlock)
        flags |= HasExtraBlock;
    if (roundEdgeData && roundEdgeDataPerIndex)
        flags |= HasRoundEdgeData;
    if (roundEdgeVectors && roundEdgeVectorPerIndex)
        flags |= HasRoundEdgeVectors;
    return flags;
}

// All checks on the header come before Allocate, so a header refused here leaves the object
// unchanged. Once ReadBody has started, a failure can leave it partly filled.
bool BrickGeometry::Read(File* file)
{
    u8 header[HeaderSize];
    if (!file->Read(HeaderSize, header, nullptr))
    {
        Refuse(file, "the file is shorter than a header");
        return false;
    }
    if (std::memcmp(header, Magic, sizeof(Magic)) != 0)
    {
        Refuse(file, "the file is no brick geometry file");
        return false;
    }
    u32 counts[3];
    // Copied because a byte array need not be aligned for u32. Bytes 4 to 15 hold the vertex
    // count, the index count and the flags.
    std::memcpy(counts, header + 4, sizeof(counts));
    ToFileOrderInPlace(counts, 3);
    const u32 newVertexCount = counts[0];
    const u32 newIndexCount = counts[1];
    const u32 flags = counts[2];
    // A block of unknown kind has no known length, so nothing behind it could be located. The
    // known bits add up to 63; a flag of 64 is refused.
    if ((flags & ~static_cast<u32>(AllFlags)) != 0)
    {
        Refuse(file, "the header names unknown blocks");
        return false;
    }
    if (newVertexCount > MaximumVertexCount || newIndexCount > MaximumIndexCount)
    {
        Refuse(file, "the header's counts are beyond any brick");
        return false;
    }
    // This reader only measures and moves nothing, so ReadBody can start its own at the same
    // position.
    BodyReader reader(file);
    if (!reader.Fits(GetMinimumBodySize(newVertexCount, newIndexCount, flags)))
    {
        Refuse(file, "the header's counts exceed the file");
        return false;
    }
    Allocate(newVertexCount, newIndexCount, flags);
    return ReadBody(file, flags);
}

// Needs Allocate to have run with the same flags, and the file to stand just behind the header.
// The blocks carry no marks of their own, so the order of the steps is the format.
bool BrickGeometry::ReadBody(File* file, u32 flags)
{
    BodyReader reader(file);
    const bool loadRoundEdges = GetLoadRoundEdges();
    // With the switch on, both round-edge blocks are required, and a file with only one of them is
    // refused too.
    if (loadRoundEdges && ((flags & HasRoundEdgeData) == 0 || (flags & HasRoundEdgeVectors) == 0))
        return reader.Fail("the file lacks the round-edge blocks");

    if (!reader.ReadWords(positions.get(), u64(vertexCount) * 3))
        return false;
    if (normals && !reader.ReadWords(normals.get(), u64(vertexCount) * 3))
        return false;
    if (textureCoordinates && !reader.ReadWords(textureCoordinates.get(), u64(vertexCount) * 2))
        return false;
    if (!reader.ReadWords(indices.get(), indexCount))
        return false;
    // With 4 vertices only the indices 0 to 3 pass, so an index that was read can be used on the
    // vertex arrays without another check. An empty mesh passes as well.
    for (u32 i = 0; i < indexCount; ++i)
    {
        if (indices[i] >= vertexCount)
            return reader.Fail("an index names no vertex");
    }

    if (flags & HasRoundEdgeData)
    {
        u32 count = 0;
        if (!reader.ReadWord(count))
            return false;
        // The count comes from the file and can be any 32-bit number. In 32 bits, 4 times
        // 0x40000000 would wrap to 0 and pass the check; in 64 bits it is refused before anything
        // is allocated.
        const u64 bytes = 4 * u64(count) + 4 * u64(indexCount);
        if (!reader.Fits(bytes))
            return reader.Fail("the round-edge data exceed the file");
        if (loadRoundEdges)
        {
            roundEdgeData = std::make_unique_for_overwrite<u32[]>(count);
            roundEdgeDataPerIndex = std::make_unique<u32[]>(indexCount);
            roundEdgeDataCount = count;
            if (!reader.ReadWords(roundEdgeData.get(), count) ||
                !reader.ReadWords(roundEdgeDataPerIndex.get(), indexCount))
                return false;
        }
        else if (!reader.Skip(bytes))
        {
            return false;
        }
    }

    if (flags & HasRoundEdgeVectors)
    {
        u32 count = 0;
        if (!reader.ReadWord(count))
            return false;
        // 12 bytes per vector and one word per index: 10 vectors and 36 indices take 120 + 144 =
        // 264 bytes.
        const u64 bytes = 12 * u64(count) + 4 * u64(indexCount);
        if (!reader.Fits(bytes))
            return reader.Fail("the round-edge vectors exceed the file");
        if (loadRoundEdges)
        {
            roundEdgeVectors = std::make_unique<Vector3[]>(count);
            roundEdgeVectorPerIndex = std::make_unique<u32[]>(indexCount);
            roundEdgeVectorCount = count;
            if (!reader.ReadWords(roundEdgeVectors.get(), u64(count) * 3) ||
                !reader.ReadWords(roundEdgeVectorPerIndex.get(), indexCount))
                return false;
        }
        else if (!reader.Skip(bytes))
        {
            return false;
        }
    }

    if (flags & HasVertexBlock)
    {
        u32 size = 0;
        if (!reader.ReadWord(size))
            return false;
        if (!reader.Fits(u64(size) + 4 * u64(vertexCount)))
            return reader.Fail("the vertex block exceeds the file");
        vertexBlock = std::make_unique_for_overwrite<u8[]>(size);
        vertexBlockSize = size;
        // Read as bytes, not words: the content is not interpreted, so it is not turned around
        // either. The offsets behind it are words and are.
        if (!reader.ReadBytes(vertexBlock.get(), size))
            return false;
        std::unique_ptr<u32[]> offsets = std::make_unique_for_overwrite<u32[]>(vertexCount);
        if (!reader.ReadWords(offsets.get(), vertexCount))
            return false;
        vertexBlockEntries = std::make_unique<const u8*[]>(vertexCount);
        for (u32 i = 0; i < vertexCount; ++i)
        {
            // An offset equal to the size is already outside: a block of 16 bytes allows 0 to 15.
            // A block of size 0 is therefore accepted only for a mesh without vertices.
            if (offsets[i] >= size)
            {
                // Without the entries, GetFlags no longer reports the half-read block.
                vertexBlockEntries = nullptr;
                return reader.Fail("a vertex offset lies outside the vertex block");
            }
            // The file holds offsets, memory holds pointers into vertexBlock. They are valid only
            // as long as that buffer is not replaced.
            vertexBlockEntries[i] = vertexBlock.get() + offsets[i];
        }
    }

    if (flags & HasExtraBlock)
    {
        u32 word = 0;
        u32 size = 0;
        if (!reader.ReadWord(word) || !reader.ReadWord(size))
            return false;
        if (!reader.Fits(size))
            return reader.Fail("the extra block exceeds the file");
        extraBlock = std::make_unique_for_overwrite<u8[]>(size);
        extraBlockWord = word;
        extraBlockSize = size;
        if (!reader.ReadBytes(extraBlock.get(), size))
            return false;
    }
    return true;
}

bool BrickGeometry::Write(File* file)
{
    u32 header[4];
    std::memcpy(header, Magic, sizeof(Magic));
    header[1] = vertexCount;
    header[2] = indexCount;
    header[3] = GetFlags();
    // Starts behind the first word, which holds the magic bytes in their final order.
    ToFileOrderInPlace(header + 1, 3);
    return WriteBytes(file, header, sizeof(header)) && WriteBody(file);
}

// Must keep the order and the conditions of ReadBody and GetFlags. A false return can leave a
// partly written file behind.
bool BrickGeometry::WriteBody(File* file)
{
    if (!WriteWords(file, positions.get(), u64(vertexCount) * 3))
        return false;
    if (normals && !WriteWords(file, normals.get(), u64(vertexCount) * 3))
        return false;
    if (textureCoordinates && !WriteWords(file, textureCoordinates.get(), u64(vertexCount) * 2))
        return false;
    if (!WriteWords(file, indices.get(), indexCount))
        return false;
    if (roundEdgeData && roundEdgeDataPerIndex)
    {
        if (!WriteWord(file, roundEdgeDataCount) ||
            !WriteWords(file, roundEdgeData.get(), roundEdgeDataCount) ||
            !WriteWords(file, roundEdgeDataPerIndex.get(), indexCount))
            return false;
    }
    if (roundEdgeVectors && roundEdgeVectorPerIndex)
    {
        if (!WriteWord(file, roundEdgeVectorCount) ||
            !WriteWords(file, roundEdgeVectors.get(), u64(roundEdgeVectorCount) * 3) ||
            !WriteWords(file, roundEdgeVectorPerIndex.get(), indexCount))
            return false;
    }
    if (vertexBlockEntries)
    {
        std::vector<u32> offsets(vertexCount);
        // Turns each pointer back into its offset from the block start, the form ReadBody expects.
        for (u32 i = 0; i < vertexCount; ++i)
            offsets[i] = static_cast<u32>(vertexBlockEntries[i] - vertexBlock.get());
        if (!WriteWord(file, vertexBlockSize) || !WriteBytes(file, vertexBlock.get(), vertexBlockSize) ||
            !WriteWords(file, offsets.data(), vertexCount))
            return false;
    }
    if (extraBlock)
    {
        if (!WriteWord(file, extraBlockWord) || !WriteWord(file, extraBlockSize) ||
            !WriteBytes(file, extraBlock.get(), extraBlockSize))
            return false;
    }
    return true;
}

// Copies both arrays, so the caller keeps its own. `perIndex` must hold one entry for each index
// of the mesh, so Allocate or Read has to come first.
void BrickGeometry::SetRoundEdgeData(const u32* data, u32 count, const u32* perIndex)
{
    roundEdgeData = std::make_unique<u32[]>(count);
    std::copy(data, data + count, roundEdgeData.get());
    roundEdgeDataPerIndex = std::make_unique<u32[]>(indexCount);
    std::copy(perIndex, perIndex + indexCount, roundEdgeDataPerIndex.get());
    roundEdgeDataCount = count;
}

// Here too `perIndex` is read for the mesh's full index count, whatever `count` is.
void BrickGeometry::SetRoundEdgeVectors(const Vector3* vectors, u32 count, const u32* perIndex)
{
    roundEdgeVectors = std::make_unique<Vector3[]>(count);
    std::copy(vectors, vectors + count, roundEdgeVectors.get());
    roundEdgeVectorPerIndex = std::make_unique<u32[]>(indexCount);
    std::copy(perIndex, perIndex + indexCount, roundEdgeVectorPerIndex.get());
    roundEdgeVectorCount = count;
}

bool BrickGeometry::SetVertexBlock(const u8* block, u32 size, const u32* offsets)
{
    // All offsets are checked before anything is replaced, so on false the former block is still
    // complete.
    for (u32 i = 0; i < vertexCount; ++i)
    {
        if (offsets[i] >= size)
            return false;
    }
    vertexBlock = std::make_unique<u8[]>(size);
    std::copy(block, block + size, vertexBlock.get());
    vertexBlockSize = size;
    // The entries must be rebuilt with the block, since the former ones point into the buffer just
    // released.
    vertexBlockEntries = std::make_unique<const u8*[]>(vertexCount);
    for (u32 i = 0; i < vertexCount; ++i)
        vertexBlockEntries[i] = vertexBlock.get() + offsets[i];
    return true;
}

// Size 0 still creates a block, which is then written as its two words without content.
void BrickGeometry::SetExtraBlock(u32 word, const u8* block, u32 size)
{
    extraBlock = std::make_unique<u8[]>(size);
    std::copy(block, block + size, extraBlock.get());
    extraBlockWord = word;
    extraBlockSize = size;
}

} // namespace VARO
