/*
 * Checks that BrickGeometry reads and writes mesh files byte for byte and refuses malformed ones.
 * Byte strings built in memory travel through a temporary folder: ReadBytes stores one as mesh.g
 * and parses it, WriteBack writes a geometry to out.g and returns the bytes, and a round trip
 * compares the two. The switch for round-edge blocks is static, so it outlives a geometry and has
 * to be set before the read it should affect. Refused input shows up as a null geometry together
 * with a trace that names the file.
 */
#include "BrickDatabase/BrickGeometry.h"

#include "BrickDatabaseTestSupport.h"

#include <gtest/gtest.h>

using namespace VARO;
using namespace VARO::BrickDatabaseTest;

namespace {

class BrickGeometryTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so a test that turns the static switch on cannot change what
    // the next one reads.
    void TearDown() override { BrickGeometry::SetLoadRoundEdges(false); }

    // Returns null both when the file does not open and when Read refuses its content. A failed
    // open is also recorded as a test failure, so a test that expects a refusal cannot pass
    // because of it.
    RefPointer<BrickGeometry> ReadBytes(const std::string& bytes)
    {
        folder.Write("mesh.g", bytes);
        RefPointer<File> file = folder.Open()->OpenFile(String("mesh.g"), ModeRead, false, nullptr);
        EXPECT_TRUE(file);
        RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
        if (!file || !geometry->Read(file.Get()))
            return nullptr;
        return geometry;
    }

    std::string WriteBack(BrickGeometry& geometry)
    {
        // A test may write twice; removing the earlier output keeps its bytes from trailing behind
        // a shorter one.
        folder.Remove("out.g");
        RefPointer<File> file = folder.Open()->OpenFile(String("out.g"), ModeRead | ModeWrite, true, nullptr);
        EXPECT_TRUE(file);
        EXPECT_TRUE(geometry.Write(file.Get()));
        // Drops the reference to the written file before the native stream opens the same path.
        file = nullptr;
        return folder.Read("out.g");
    }

    TemporaryFolder folder;
};

TEST_F(BrickGeometryTest, PlainTriangleReadsPositionsAndIndices)
{
    const std::string bytes = MakePlainTriangle();
    // A header of four 4-byte fields, 3 positions of 12 bytes and 3 indices of 4 bytes.
    ASSERT_EQ(bytes.size(), 16u + 36u + 12u);
    RefPointer<BrickGeometry> geometry = ReadBytes(bytes);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->GetVertexCount(), 3u);
    EXPECT_EQ(geometry->GetIndexCount(), 3u);
    EXPECT_FLOAT_EQ(geometry->GetPositions()[1].x, 1.0f);
    EXPECT_EQ(geometry->GetIndices()[2], 2u);
    EXPECT_EQ(geometry->GetNormals(), nullptr);
    EXPECT_EQ(geometry->GetTextureCoordinates(), nullptr);
    EXPECT_EQ(geometry->GetFlags(), 0u);
    EXPECT_EQ(WriteBack(*geometry), bytes);
}

TEST_F(BrickGeometryTest, RoundEdgeBlocksAreSkippedUnlessSwitchedOn)
{
    RefPointer<BrickGeometry> skipped = ReadBytes(MakeFullTriangle());
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->GetRoundEdgeDataCount(), 0u);
    EXPECT_EQ(skipped->GetRoundEdgeVectorCount(), 0u);
    // The blocks after the skipped ones are read from the right place.
    ASSERT_EQ(skipped->GetVertexBlockSize(), 6u);
    // The offsets are 0, 2 and 4 into "abcdef", so entry 1 points at 'c'.
    EXPECT_EQ(*skipped->GetVertexBlockEntries()[1], 'c');
    EXPECT_EQ(skipped->GetExtraBlockWord(), 0xCAFEu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(skipped->GetExtraBlock()), 3), "xyz");

    BrickGeometry::SetLoadRoundEdges(true);
    RefPointer<BrickGeometry> kept = ReadBytes(MakeFullTriangle());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetRoundEdgeDataCount(), 2u);
    EXPECT_EQ(kept->GetRoundEdgeVectorCount(), 1u);
    EXPECT_EQ(kept->GetRoundEdgeData()[1], 8u);
}

TEST_F(BrickGeometryTest, AllBlocksRoundTripByteForByte)
{
    // With the switch off the round-edge blocks would not be kept, and the output could not match
    // the input.
    BrickGeometry::SetLoadRoundEdges(true);
    const std::string bytes = MakeFullTriangle();
    RefPointer<BrickGeometry> geometry = ReadBytes(bytes);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->GetFlags(), 63u);
    EXPECT_EQ(WriteBack(*geometry), bytes);
}

TEST_F(BrickGeometryTest, SwitchOnRefusesFilesWithoutRoundEdges)
{
    BrickGeometry::SetLoadRoundEdges(true);
    // Flag 16 alone: a round-edge count of 0 and three per-index words follow the indices, with no
    // round-edge vectors behind them.
    GeometryBytes onlyData;
    onlyData.Magic().Words({3, 3, 16}).Floats({0, 0, 0, 1, 0, 0, 0, 0, 1}).Words({0, 1, 2});
    onlyData.Words({0, 0, 0, 0});
    Testing::TraceLines trace;
    EXPECT_FALSE(ReadBytes(onlyData.Get()));
    EXPECT_TRUE(trace.Contains("mesh.g"));
}

TEST_F(BrickGeometryTest, HostileFilesAreRefusedWithATrace)
{
    // The valid base of several cases: substr(4) drops its magic and substr(16) its whole header,
    // so an altered start can be put before an intact rest.
    const std::string plain = MakePlainTriangle();
    GeometryBytes reversedMagic;
    reversedMagic.Magic("BG01").Bytes(plain.substr(4));
    GeometryBytes countsBeyondFile;
    // 1000 positions and 3000 indices need 12000 bytes each, while 48 bytes follow the header.
    countsBeyondFile.Magic().Words({1000, 3000, 0}).Bytes(plain.substr(16));
    GeometryBytes hugeCounts;
    hugeCounts.Magic().Words({0xFFFFFFFF, 0xFFFFFFFF, 63});
    GeometryBytes indexOutOfRange;
    // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
    indexOutOfRange.Magic().Words({3, 3, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 0, 1}).Words({0, 1, 3});
    GeometryBytes offsetOutOfRange;
    offsetOutOfRange.Magic().Words({3, 3, 4}).Floats({0, 0, 0, 1, 0, 0, 0, 0, 1}).Words({0, 1, 2});
    // An offset equal to the block size, 4 of 4, already points past the last byte.
    offsetOutOfRange.Word(4).Bytes("abcd").Words({0, 1, 4});
    GeometryBytes blockBeyondFile;
    blockBeyondFile.Magic().Words({3, 3, 4}).Floats({0, 0, 0, 1, 0, 0, 0, 0, 1}).Words({0, 1, 2});
    blockBeyondFile.Word(0x7FFFFFFF).Words({0, 0, 0});
    GeometryBytes roundEdgeBeyondFile;
    roundEdgeBeyondFile.Magic().Words({3, 3, 16}).Floats({0, 0, 0, 1, 0, 0, 0, 0, 1}).Words({0, 1, 2});
    // 0x40000000 words of 4 bytes are 2^32 bytes, which wraps to 0 in 32 bits and would then seem
    // to fit. The switch is off here, so the count has to be checked even for a block that is
    // skipped.
    roundEdgeBeyondFile.Word(0x40000000).Words({0, 0, 0});
    GeometryBytes unknownFlags;
    // The six known flags add up to 63; 64 is the next bit, and the body behind it is a valid
    // plain triangle.
    unknownFlags.Magic().Words({3, 3, 64}).Bytes(plain.substr(16));

    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"short header", plain.substr(0, 10)},
        {"reversed magic", reversedMagic.Get()},
        {"counts beyond the file", countsBeyondFile.Get()},
        {"huge counts", hugeCounts.Get()},
        {"truncated body", plain.substr(0, plain.size() - 1)},
        {"index out of range", indexOutOfRange.Get()},
        {"vertex offset out of range", offsetOutOfRange.Get()},
        {"vertex block beyond the file", blockBeyondFile.Get()},
        {"round-edge count beyond the file", roundEdgeBeyondFile.Get()},
        {"unknown flags", unknownFlags.Get()},
    };
    for (const auto& entry : cases)
    {
        // A new trace for each case, so that a message about an earlier one cannot meet the
        // expectations below.
        Testing::TraceLines trace;
        EXPECT_FALSE(ReadBytes(entry.bytes)) << entry.what;
        EXPECT_TRUE(trace.Contains("BrickGeometry: Could not read \"")) << entry.what;
        EXPECT_TRUE(trace.Contains("mesh.g")) << entry.what;
    }
}

TEST_F(BrickGeometryTest, WriterBuildsWhatTheReaderReads)
{
    BrickGeometry::SetLoadRoundEdges(true);
    BrickGeometry geometry;
    // Two flags come from here and the other four from the setters below; together they make 63.
    geometry.Allocate(3, 3, BrickGeometry::HasNormals | BrickGeometry::HasTextureCoordinates);
    for (u32 i = 0; i < 3; ++i)
    {
        geometry.GetPositions()[i] = Vector3(float(i), 0, 0);
        geometry.GetNormals()[i] = Vector3(0, 1, 0);
        geometry.GetIndices()[i] = i;
    }
    const u32 data[2] = {7, 8};
    const u32 perIndex[3] = {0, 1, 0};
    const Vector3 vectors[1] = {Vector3(0.5f, 0.5f, 0)};
    const u32 vectorPerIndex[3] = {0, 0, 0};
    const u8 block[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    const u32 offsets[3] = {0, 2, 4};
    // The last offset equals the block size of 6, so the call that gets this table fails; the
    // valid table is still accepted after it.
    const u32 badOffsets[3] = {0, 2, 6};
    geometry.SetRoundEdgeData(data, 2, perIndex);
    geometry.SetRoundEdgeVectors(vectors, 1, vectorPerIndex);
    EXPECT_FALSE(geometry.SetVertexBlock(block, 6, badOffsets));
    ASSERT_TRUE(geometry.SetVertexBlock(block, 6, offsets));
    geometry.SetExtraBlock(0xCAFE, reinterpret_cast<const u8*>("xyz"), 3);
    EXPECT_EQ(geometry.GetFlags(), 63u);

    const std::string written = WriteBack(geometry);
    RefPointer<BrickGeometry> read = ReadBytes(written);
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(read->GetPositions()[2].x, 2.0f);
    EXPECT_EQ(*read->GetVertexBlockEntries()[2], 'e');
    EXPECT_EQ(WriteBack(*read), written);
}

} // namespace
