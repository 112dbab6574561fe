/*
 * Tests the chunk layer of an archive: opening and creating, finding children by index and type,
 * and growing, shrinking and removing chunks. Archives are either written to disk as hand-made
 * bytes and then opened, or changed through chunk objects and compared with such bytes. Much of it
 * rests on two rules: stored sizes stay right up to the file header, and chunk objects that are
 * still open follow their data when it moves. Damaged sizes must end a search and be told apart
 * from a child that is simply absent.
 */
#include "Storage/Zok/ZokkFile.h"

#include "Storage/File.h"
#include "Storage/Zok/ChunkHeader.h"
#include "ZokTestSupport.h"

namespace VARO {
namespace {

using namespace StorageTest;
using namespace ZokTest;

// In a lookup this type matches a child of any type; the index then counts all children.
constexpr ChunkType AnyType{0, 0};
constexpr ChunkType TypeA{1, 4};
constexpr ChunkType TypeB{1, 5};

class ZokkFileTest : public ::testing::Test
{
protected:
    // A failed open gives a null pointer, so a test can check for it in one step.
    RefPointer<ZokkFile> OpenArchive(const char* name, bool create, OpenMode mode = ModeRead | ModeWrite)
    {
        RefPointer<ZokkFile> archive = Make<ZokkFile>();
        if (!archive->Open(PathTo(temporary.ProgramPath(name)), mode, create))
            return nullptr;
        return archive;
    }

    // Reads the file from disk, often while the archive is still open, so the tests expect changes
    // to be there without closing it first.
    std::string Bytes(const char* name) const { return ReadNative(temporary.Native(name)); }

    TemporaryFolder temporary;
};

TEST_F(ZokkFileTest, AnEmptyFileBecomesAnEighteenByteArchive)
{
    RefPointer<ZokkFile> archive = OpenArchive("new.zok", true);
    ASSERT_TRUE(archive);
    // The header counts itself in the total size, while the data size leaves it out, hence 18 here
    // and 0 below.
    EXPECT_EQ(Bytes("new.zok"), FileHeader(18));
    EXPECT_EQ(archive->GetDataSize(), 0u);
    EXPECT_FALSE(archive->OpenChild(0, AnyType));
}

TEST_F(ZokkFileTest, DamagedHeadersAreRefused)
{
    // A sound empty archive is 18 bytes long, so 17 and 19 miss by one on either side. The last
    // row drops one byte from the valid header.
    const std::string valid = FileHeader(18);
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"total size one byte short", FileHeader(17)},
        {"total size one byte long", FileHeader(19)},
        {"total size larger than the file", FileHeader(1u << 30)},
        {"version 2", FileHeader(18, 2)},
        {"wrong magic", "ZOKX" + valid.substr(4)},
        {"shorter than a header", valid.substr(0, 17)},
    };
    for (const auto& test : cases)
    {
        WriteNative(temporary.Native("bad.zok"), test.bytes);
        EXPECT_FALSE(OpenArchive("bad.zok", true)) << test.what;
        // A non-empty file is never turned into an archive.
        EXPECT_EQ(Bytes("bad.zok"), test.bytes) << test.what;
    }
}

TEST_F(ZokkFileTest, ChildrenAreFoundByIndexAndType)
{
    // The order is A, B, A, B, where the last B is an empty container. An index with a type counts
    // children of that type alone.
    WriteNative(temporary.Native("a.zok"), Archive(DataChunk(1, 4, "a") + DataChunk(1, 5, "b") +
                                                   DataChunk(1, 4, "c") + Container(1, 5, "")));
    RefPointer<ZokkFile> archive = OpenArchive("a.zok", false);
    ASSERT_TRUE(archive);

    RefPointer<ZokkChunk> first = archive->OpenChild(0, AnyType);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetType(), TypeA);
    // Index 1 among the A chunks is the third chunk overall, the one holding "c".
    RefPointer<ZokkChunk> secondA = archive->OpenChild(1, TypeA);
    ASSERT_TRUE(secondA);
    char byte = 0;
    EXPECT_TRUE(secondA->ReadData(0, 1, &byte, nullptr));
    EXPECT_EQ(byte, 'c');
    RefPointer<ZokkChunk> container = archive->OpenChild(1, TypeB);
    ASSERT_TRUE(container);
    EXPECT_FALSE(container->IsData());
    // There are two A chunks and four children in all, so index 2 of A and index 4 of any type are
    // the first ones missing.
    EXPECT_FALSE(archive->OpenChild(2, TypeA));
    EXPECT_FALSE(archive->OpenChild(4, AnyType));

    // One object per open chunk; after the last release the header is read again.
    EXPECT_EQ(archive->OpenChild(0, TypeA), first);
    first = nullptr;
    RefPointer<ZokkChunk> again = archive->OpenChild(0, AnyType);
    ASSERT_TRUE(again);
    // Offsets count from the start of the parent's data, so the first child is at 0 although its
    // header lies at byte 18 of the file.
    EXPECT_EQ(again->GetOffset(), 0u);

    // Data chunks have no children.
    EXPECT_FALSE(again->OpenChild(0, AnyType));
    EXPECT_FALSE(again->CreateChild(TypeA, ChunkHeader::DataFlag, nullptr));
}

TEST_F(ZokkFileTest, ATenByteWriteRipplesThroughEverySizeField)
{
    RefPointer<ZokkFile> archive = OpenArchive("ripple.zok", true);
    ASSERT_TRUE(archive);
    RefPointer<ZokkChunk> container = archive->CreateChild(ChunkType{1, 1}, 0, nullptr);
    ASSERT_TRUE(container);
    RefPointer<ZokkChunk> grown = container->CreateChild(TypeA, ChunkHeader::DataFlag, nullptr);
    RefPointer<ZokkChunk> sibling = container->CreateChild(TypeB, ChunkHeader::DataFlag, nullptr);
    ASSERT_TRUE(grown && sibling);
    ASSERT_TRUE(sibling->WriteData(0, 3, "xyz", nullptr));
    // The empty chunk before it is just its 20-byte header.
    ASSERT_EQ(sibling->GetOffset(), 20u);
    // This is 18 for the file header, 20 for the container, 20 for the empty chunk and 23 for the
    // sibling: 81 bytes.
    const u64 before = Bytes("ripple.zok").size();

    u64 done = 0;
    ASSERT_TRUE(grown->WriteData(0, 10, "0123456789", &done));
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(grown->GetTotalSize(), 30u);
    // The container's own header, the grown chunk of 20 + 10 and the sibling of 20 + 3 make 73.
    // The file as a whole goes from 81 to 91.
    EXPECT_EQ(container->GetTotalSize(), 20u + 30u + 23u);
    EXPECT_EQ(archive->GetTotalSize(), before + 10);
    // The sibling was opened before the write, so its object has to learn the new place as well.
    EXPECT_EQ(sibling->GetOffset(), 30u);

    const std::string expected =
        Archive(Container(1, 1, DataChunk(1, 4, "0123456789") + DataChunk(1, 5, "xyz")));
    // Comparing the whole file catches a size field that was updated in memory but not on disk.
    EXPECT_EQ(Bytes("ripple.zok"), expected);

    char moved[3] = {};
    EXPECT_TRUE(sibling->ReadData(0, 3, moved, nullptr));
    EXPECT_EQ(std::string(moved, 3), "xyz");

    // Shrinking moves the sibling back and rewrites every size again.
    ASSERT_TRUE(grown->ResizeData(2));
    // ResizeData keeps the first two bytes, "01", and the rest moves down by 8.
    EXPECT_EQ(Bytes("ripple.zok"), Archive(Container(1, 1, DataChunk(1, 4, "01") + DataChunk(1, 5, "xyz"))));
    EXPECT_EQ(sibling->GetOffset(), 22u);
}

TEST_F(ZokkFileTest, PartialAndEmptyReads)
{
    WriteNative(temporary.Native("r.zok"), Archive(DataChunk(1, 4, "abcdefghijkl")));
    RefPointer<ZokkFile> archive = OpenArchive("r.zok", false);
    RefPointer<ZokkChunk> chunk = archive ? archive->OpenChild(0, AnyType) : nullptr;
    ASSERT_TRUE(chunk);
    char buffer[10] = {};
    // Starts at a value no read here can give, so a count that was not written would be noticed.
    u64 done = 99;
    // From position 5 the 12 bytes have 7 left. The call returns false because it could not
    // deliver all 10, yet it hands over those 7 and reports the number.
    EXPECT_FALSE(chunk->ReadData(5, 10, buffer, &done));
    EXPECT_EQ(done, 7u);
    EXPECT_EQ(std::string(buffer, 7), "fghijkl");
    // Asking for no bytes at a valid position counts as success.
    EXPECT_TRUE(chunk->ReadData(3, 0, buffer, &done));
    // Position 13 lies beyond the end at 12, so nothing is read and the count is set to 0.
    EXPECT_FALSE(chunk->ReadData(13, 1, buffer, &done));
    EXPECT_EQ(done, 0u);
    // Writing at 13 would leave a gap at byte 12, so it is refused.
    EXPECT_FALSE(chunk->WriteData(13, 1, "x", &done));
}

TEST_F(ZokkFileTest, RemovingAChildMovesTheRestDown)
{
    WriteNative(temporary.Native("rm.zok"),
                Archive(DataChunk(1, 4, "one") + DataChunk(1, 4, "two") + DataChunk(1, 5, "three")));
    RefPointer<ZokkFile> archive = OpenArchive("rm.zok", false);
    ASSERT_TRUE(archive);
    RefPointer<ZokkChunk> held = archive->OpenChild(0, TypeA);
    RefPointer<ZokkChunk> last = archive->OpenChild(0, TypeB);
    ASSERT_TRUE(held && last);
    // The first A chunk is still open through held, and its removal is refused.
    EXPECT_FALSE(archive->RemoveChild(0, TypeA));
    const std::string unchanged = Bytes("rm.zok");

    EXPECT_TRUE(archive->RemoveChild(1, TypeA));
    EXPECT_EQ(Bytes("rm.zok"), Archive(DataChunk(1, 4, "one") + DataChunk(1, 5, "three")));
    // The removed chunk took 20 + 3 bytes, so the last one moves from 46 to 23, and its open
    // object follows.
    EXPECT_EQ(last->GetOffset(), 23u);
    // One A chunk is left, so index 1 of that type no longer exists.
    EXPECT_FALSE(archive->RemoveChild(1, TypeA));
    EXPECT_NE(unchanged, Bytes("rm.zok"));
}

// A child whose size stands still, goes backwards or leaves its parent ends
// the walk: nothing is found past it and nothing hangs.
TEST_F(ZokkFileTest, HostileChildSizesEndTheWalk)
{
    // A chunk is at least its 20-byte header long. A smaller size would lead the walk back into
    // the same header, with 0 standing still, and the largest value would wrap around when added
    // to an offset. The last row has a sound child followed by 10 bytes, too few for another
    // header.
    const struct
    {
        const char* what;
        std::string chunks;
    } cases[] = {
        {"size 0", ChunkHeaderBytes(1, 4, 0, 1) + DataChunk(1, 4, "x")},
        {"size 10", ChunkHeaderBytes(1, 4, 10, 1) + DataChunk(1, 4, "x")},
        {"size 19", ChunkHeaderBytes(1, 4, 19, 1) + DataChunk(1, 4, "x")},
        {"past the end", ChunkHeaderBytes(1, 4, 1000, 1) + DataChunk(1, 4, "x")},
        {"huge", ChunkHeaderBytes(1, 4, ~0ull, 1) + DataChunk(1, 4, "x")},
        {"cut header", DataChunk(1, 4, "x") + std::string(10, '\0')},
    };
    for (const auto& test : cases)
    {
        WriteNative(temporary.Native("h.zok"), Archive(test.chunks));
        RefPointer<ZokkFile> archive = OpenArchive("h.zok", false);
        ASSERT_TRUE(archive) << test.what;
        // Whether a child opens is left to the row, but one that does must lie inside the
        // archive's data.
        for (u32 index = 0; index < 3; ++index)
        {
            RefPointer<ZokkChunk> child = archive->OpenChild(index, AnyType);
            if (child)
            {
                EXPECT_LE(child->GetOffset() + child->GetTotalSize(), archive->GetDataSize()) << test.what;
            }
        }
        // Starts as Found, so the Damaged expected below must have been set by the call.
        ZokkChunk::ChildLookup lookup = ZokkChunk::ChildLookup::Found;
        // Index 1 forces the walk past the first child. In the last row that child is sound and
        // the damage comes after it.
        EXPECT_FALSE(archive->OpenChild(1, TypeA, lookup)) << test.what;
        EXPECT_EQ(lookup, ZokkChunk::ChildLookup::Damaged) << test.what;
    }

    // The same inside a container: the inner walk is bounded by the container.
    WriteNative(temporary.Native("n.zok"), Archive(Container(1, 1, ChunkHeaderBytes(1, 4, 40, 1)) +
                                                   DataChunk(1, 4, std::string(30, 'x'))));
    // The inner chunk claims 40 bytes where its container has 20. The 50-byte chunk behind it
    // keeps the claim within the file, so a check against the file's end alone would let it
    // through.
    RefPointer<ZokkFile> archive = OpenArchive("n.zok", false);
    RefPointer<ZokkChunk> container = archive ? archive->OpenChild(0, AnyType) : nullptr;
    ASSERT_TRUE(container);
    ZokkChunk::ChildLookup lookup = ZokkChunk::ChildLookup::Found;
    EXPECT_FALSE(container->OpenChild(0, AnyType, lookup));
    EXPECT_EQ(lookup, ZokkChunk::ChildLookup::Damaged);
}

TEST_F(ZokkFileTest, AChildPastTheEndOfASoundListIsAbsent)
{
    WriteNative(temporary.Native("s.zok"), Archive(DataChunk(1, 4, "x") + Container(1, 5, "")));
    RefPointer<ZokkFile> archive = OpenArchive("s.zok", false);
    ASSERT_TRUE(archive);
    // The parent pointers are borrowed from the archive, which outlives the table.
    const struct
    {
        const char* what;
        ZokkChunk* parent;
        u32 index;
        ChunkType type;
        ZokkChunk::ChildLookup expected;
    } cases[] = {
        {"first of any type", archive.Get(), 0, AnyType, ZokkChunk::ChildLookup::Found},
        {"past the last", archive.Get(), 2, AnyType, ZokkChunk::ChildLookup::Absent},
        {"a second of one type", archive.Get(), 1, TypeA, ZokkChunk::ChildLookup::Absent},
        {"a type not there", archive.Get(), 0, ChunkType{1, 6}, ZokkChunk::ChildLookup::Absent},
    };
    for (const auto& test : cases)
    {
        // No row expects Damaged, so a result that was left unset would fail.
        ZokkChunk::ChildLookup lookup = ZokkChunk::ChildLookup::Damaged;
        // The opened child is a temporary released at the end of the statement, so no row leaves a
        // chunk open for the next.
        const bool opened = static_cast<bool>(test.parent->OpenChild(test.index, test.type, lookup));
        EXPECT_EQ(lookup, test.expected) << test.what;
        EXPECT_EQ(opened, test.expected == ZokkChunk::ChildLookup::Found) << test.what;
    }
    // A container with no data at all is sound, so looking into it must give Absent and not
    // Damaged.
    RefPointer<ZokkChunk> empty = archive->OpenChild(0, TypeB);
    ASSERT_TRUE(empty);
    ZokkChunk::ChildLookup lookup = ZokkChunk::ChildLookup::Damaged;
    EXPECT_FALSE(empty->OpenChild(0, AnyType, lookup));
    EXPECT_EQ(lookup, ZokkChunk::ChildLookup::Absent);
}

TEST_F(ZokkFileTest, AReadOnlyArchiveRefusesChanges)
{
    WriteNative(temporary.Native("ro.zok"), Archive(DataChunk(1, 4, "abc")));
    RefPointer<ZokkFile> archive = OpenArchive("ro.zok", false, ModeRead | ModeShareRead);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->IsWritable());
    RefPointer<ZokkChunk> chunk = archive->OpenChild(0, AnyType);
    ASSERT_TRUE(chunk);
    // Even overwriting one existing byte, which would change no size, is refused.
    EXPECT_FALSE(chunk->WriteData(0, 1, "x", nullptr));
    EXPECT_FALSE(archive->CreateChild(TypeA, 0, nullptr));
    // The refused calls must also leave the file on disk as it was.
    EXPECT_EQ(Bytes("ro.zok"), Archive(DataChunk(1, 4, "abc")));
}

} // namespace
} // namespace VARO
