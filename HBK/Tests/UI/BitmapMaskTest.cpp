/*
 * Checks that BitmapMask reads one BMP layout, 8-bit run-length pixels, and answers the colour
 * index at a point, and that BitmapMaskFactory shares masks by file. A test gives a pixel stream
 * and, where needed, a changed header; MakeBMP turns them into file bytes, Write stores these in
 * the test's own directory on the memory volume, and the mask loads them from there. Points
 * outside the picture and pixels the stream does not set must answer zero.
 */
#include "UI/BitmapMask.h"

#include "Base/ObjectFactory.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/MemoryStorageFactory.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "UI/BitmapMaskFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace VARO {
namespace {

using Bytes = std::vector<u8>;

// The header fields a test may spoil.
struct BMPHeader
{
    // The defaults describe a valid 2 x 2 picture with 8-bit run-length pixels, so a test changes
    // just the fields it is about.
    s32 width = 2;
    s32 height = 2;
    u16 planes = 1;
    u16 bitsPerPixel = 8;
    u32 compression = 1;
    u32 infoHeaderSize = 40;
    // The two errors are added to the true values when the file is written; zero leaves the field
    // correct.
    s64 fileSizeError = 0;
    s64 dataOffsetError = 0;
    u8 signature = 'B';
};

// BMP numbers are stored low byte first: 0x1234 becomes 34 12.
void Put16(Bytes& bytes, u16 value)
{
    bytes.push_back(static_cast<u8>(value));
    bytes.push_back(static_cast<u8>(value >> 8));
}

void Put32(Bytes& bytes, u32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<u8>(value >> shift));
}

// A BMP file with a two-entry colour table and the given pixel stream.
Bytes MakeBMP(const Bytes& stream, const BMPHeader& header = BMPHeader())
{
    // File header, info header and two colour entries of 4 bytes each: the pixels start at 62, and
    // an 8-byte stream makes a file of 70 bytes.
    const u32 dataOffset = 14 + 40 + 8;
    const u32 fileSize = dataOffset + static_cast<u32>(stream.size());
    Bytes bytes{header.signature, 'M'};
    Put32(bytes, static_cast<u32>(fileSize + header.fileSizeError));
    Put32(bytes, 0);
    Put32(bytes, static_cast<u32>(dataOffset + header.dataOffsetError));
    // Only the field follows the test's value; the header actually written keeps its 40-byte
    // layout.
    Put32(bytes, header.infoHeaderSize);
    // The casts keep the bit pattern of a negative size, so -2 is written as FE FF FF FF.
    Put32(bytes, static_cast<u32>(header.width));
    Put32(bytes, static_cast<u32>(header.height));
    Put16(bytes, header.planes);
    Put16(bytes, header.bitsPerPixel);
    Put32(bytes, header.compression);
    Put32(bytes, static_cast<u32>(stream.size()));
    // Both resolutions and both colour counts are left at zero.
    for (int index = 0; index < 4; ++index)
        Put32(bytes, 0);
    Put32(bytes, 0x00000000);
    Put32(bytes, 0x00FFFFFF);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

class BitmapMaskTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The function's static registers the factories once per process, even if the suite is set
        // up again in a repeated run.
        static const bool registered = RegisterStorageFactories();
        ASSERT_TRUE(registered);
    }

    void SetUp() override
    {
        RefPointer<Directory> volume =
            RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false);
        ASSERT_TRUE(volume);
        folderName = String("masks");
        // The serial goes on rising from test to test, so no test opens a directory name that an
        // earlier one used.
        folderName.Append(++serial);
        folder = volume->OpenDirectory(folderName, true);
        ASSERT_TRUE(folder);
    }

    void TearDown() override
    {
        // The fixture's own reference goes before the directory is removed.
        folder = nullptr;
        RootDirectory::Get()
            ->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false)
            ->Remove(folderName, true);
    }

    // Stores the bytes under the test's folder and returns their path. The name may have one
    // directory in front, which is opened first. Failures are reported without leaving the method,
    // because GoogleTest's ASSERT macros cannot be used where a value is returned.
    Path Write(const char* relative, const Bytes& bytes)
    {
        Path path;
        path.SetFromElement(folder.Get());
        const std::string text(relative);
        const size_t slash = text.find('/');
        if (slash != std::string::npos)
            folder->OpenDirectory(String(text.substr(0, slash).c_str()), true);
        EXPECT_TRUE(path.Append(String(relative)));
        RefPointer<File> file = path.OpenFile(ModeRead | ModeWrite, true);
        // Emptying the file first leaves no tail of a longer one written earlier under the same
        // name.
        EXPECT_TRUE(file && file->SetSize(0) && file->WriteAt(0, bytes.size(), bytes.data(), nullptr));
        return path;
    }

    // For streams that must load; tests of refused files call LoadFromBMP themselves. Each call
    // rewrites the same mask.bmp.
    RefPointer<BitmapMask> Load(const Bytes& stream, const BMPHeader& header = BMPHeader())
    {
        RefPointer<BitmapMask> mask = Make<BitmapMask>();
        EXPECT_TRUE(mask->LoadFromBMP(Write("mask.bmp", MakeBMP(stream, header))));
        return mask;
    }

    static inline u32 serial = 0;
    String folderName;
    RefPointer<Directory> folder;
};

TEST_F(BitmapMaskTest, TheFirstStoredRowIsTheBottomOne)
{
    // The stream reads as two pixels of 5, end of line, two pixels of 7, end of bitmap. The 5s are
    // stored first and so land in the bottom row, y = 1, while the 7s are row 0.
    RefPointer<BitmapMask> mask = Load({2, 5, 0, 0, 2, 7, 0, 1});
    EXPECT_EQ(mask->GetWidth(), 2.0f);
    EXPECT_EQ(mask->GetHeight(), 2.0f);
    EXPECT_EQ(mask->GetName(), String("mask.bmp"));
    EXPECT_EQ(mask->Contains(Vector2(0, 0)), 7);
    EXPECT_EQ(mask->Contains(Vector2(1, 1)), 5);
    // Fractions fall back to the pixel they lie in, here column 1 of row 0. The right and lower
    // edges are already outside.
    EXPECT_EQ(mask->Contains(Vector2(1.9f, 0.5f)), 7);
    EXPECT_EQ(mask->Contains(Vector2(2, 0)), 0);
    // Plain truncation would turn -0.5 into row 0 and answer 7, so the sign has to be checked
    // before the conversion.
    EXPECT_EQ(mask->Contains(Vector2(0, -0.5f)), 0);
    EXPECT_EQ(mask->Contains(Vector2(0, 2)), 0);
    // Every ordered comparison with NaN is false, so a check written only as "too small or too
    // large" would let it through.
    EXPECT_EQ(mask->Contains(Vector2(std::numeric_limits<float>::quiet_NaN(), 0)), 0);
}

TEST_F(BitmapMaskTest, DeltasLiteralsAndTheEndOfTheStream)
{
    // 8 x 4, rows from the bottom (row 3) up:
    // row 3: 3 x 1, then a delta 2 right and 1 up: rows 3's rest and row 2 up to column 5 are skipped;
    // row 2: columns 5..6 are 4, end of line;
    // row 1: literal 1 2 3 (and a pad byte), then 5 x 9, end of line;
    // row 0: 2 x 6 and the stream ends without an end-of-bitmap marker.
    BMPHeader header;
    header.width = 8;
    header.height = 4;
    // After a zero count, the next byte selects the action: 0 ends the line, 1 ends the bitmap, 2
    // starts a delta, and 3 or more is a literal length. The delta here is met at column 3 of row
    // 3 and leads to column 5 of row 2.
    RefPointer<BitmapMask> mask =
        Load({3, 1, 0, 2, 2, 1, 2, 4, 0, 0, 0, 3, 1, 2, 3, 0, 5, 9, 0, 0, 2, 6}, header);
    struct Case
    {
        float x;
        float y;
        u8 expected;
    };
    const Case cases[] = {
        {0, 3, 1}, {2, 3, 1}, {3, 3, 0}, {7, 3, 0}, // the delta jumped over the rest of row 3
        {0, 2, 0}, {4, 2, 0},                       // skipped by the delta on row 2
        {5, 2, 4}, {6, 2, 4}, {7, 2, 0},            // the run, then the end of the line
        {0, 1, 1}, {1, 1, 2}, {2, 1, 3},            // the literal run
        {3, 1, 9}, {7, 1, 9},                       // read after the pad byte
        {1, 0, 6}, {2, 0, 0},                       // the stream ends
    };
    for (const Case& test : cases)
        EXPECT_EQ(mask->Contains(Vector2(test.x, test.y)), test.expected) << test.x << "," << test.y;
}

TEST_F(BitmapMaskTest, CountsThatRunPastTheStreamAnswerZero)
{
    BMPHeader header;
    header.width = 8;
    header.height = 1;
    // A literal of 6 indices with only 2 stored.
    RefPointer<BitmapMask> literal = Load({0, 6, 4, 5}, header);
    // Column 1 holds the last stored index; column 2 would need a third one, which lies past the
    // end of the stream.
    EXPECT_EQ(literal->Contains(Vector2(1, 0)), 5);
    EXPECT_EQ(literal->Contains(Vector2(2, 0)), 0);
    EXPECT_EQ(literal->Contains(Vector2(7, 0)), 0);
    // A delta without its two counts.
    RefPointer<BitmapMask> delta = Load({1, 3, 0, 2, 1}, header);
    EXPECT_EQ(delta->Contains(Vector2(0, 0)), 3);
    EXPECT_EQ(delta->Contains(Vector2(1, 0)), 0);
    // A lone count byte.
    RefPointer<BitmapMask> single = Load({1, 3, 4}, header);
    // The count of 4 has no index after it, so column 1 stays unset although the run would have
    // covered it.
    EXPECT_EQ(single->Contains(Vector2(1, 0)), 0);
}

TEST_F(BitmapMaskTest, ANegativeHeightCountsByItsSizeAndRowsStillRunUpwards)
{
    BMPHeader header;
    // In BMP files a negative height usually marks rows stored from the top. The mask takes only
    // its size, so the answers equal those for a height of 2.
    header.height = -2;
    RefPointer<BitmapMask> mask = Load({2, 5, 0, 0, 2, 7, 0, 1}, header);
    EXPECT_EQ(mask->GetHeight(), 2.0f);
    EXPECT_EQ(mask->Contains(Vector2(0, 0)), 7);
    EXPECT_EQ(mask->Contains(Vector2(0, 1)), 5);

    // The size of the smallest s32 does not fit in an s32, so it must be worked out in a wider or
    // unsigned type. The stream ends at once, which keeps the load small despite the declared
    // width.
    header.width = std::numeric_limits<s32>::min();
    RefPointer<BitmapMask> widest = Load({0, 1}, header);
    EXPECT_EQ(widest->GetWidth(), 2147483648.0f);
}

TEST_F(BitmapMaskTest, HeadersOutsideTheOneLayoutAreRefused)
{
    const Bytes stream{2, 5, 0, 0, 2, 7, 0, 1};
    struct Case
    {
        const char* what;
        BMPHeader header;
    };
    std::vector<Case> cases;
    // Each case starts from a fresh valid header and spoils one field, so a refusal can be traced
    // to that field.
    auto add = [&](const char* what, auto change) {
        BMPHeader header;
        change(header);
        cases.push_back({what, header});
    };
    add("uncompressed", [](BMPHeader& h) { h.compression = 0; });
    add("4-bit run-length", [](BMPHeader& h) { h.compression = 2; });
    add("4 bits per pixel", [](BMPHeader& h) { h.bitsPerPixel = 4; });
    add("24 bits per pixel", [](BMPHeader& h) { h.bitsPerPixel = 24; });
    add("a core header", [](BMPHeader& h) { h.infoHeaderSize = 12; });
    add("a version 5 header", [](BMPHeader& h) { h.infoHeaderSize = 124; });
    add("two planes", [](BMPHeader& h) { h.planes = 2; });
    add("another signature", [](BMPHeader& h) { h.signature = 'X'; });
    add("no width", [](BMPHeader& h) { h.width = 0; });
    add("no height", [](BMPHeader& h) { h.height = 0; });
    add("a file size too large", [](BMPHeader& h) { h.fileSizeError = 1; });
    add("a file size too small", [](BMPHeader& h) { h.fileSizeError = -1; });
    // The stream is 8 bytes long, so an error of 9 puts the data at 71 in a file of 70 bytes.
    add("data beyond the end", [](BMPHeader& h) { h.dataOffsetError = 9; });
    for (const Case& test : cases)
    {
        RefPointer<BitmapMask> mask = Make<BitmapMask>();
        EXPECT_FALSE(mask->LoadFromBMP(Write("bad.bmp", MakeBMP(stream, test.header)))) << test.what;
        // A refused file must leave the mask empty, not half filled from its header.
        EXPECT_EQ(mask->GetWidth(), 0.0f) << test.what;
        EXPECT_EQ(mask->Contains(Vector2(0, 0)), 0) << test.what;
    }

    // The data may start right at the end of the file: an empty stream.
    BMPHeader atTheEnd;
    // The offset becomes 62 + 8 = 70, exactly the file size, which is the last value accepted.
    atTheEnd.dataOffsetError = 8;
    RefPointer<BitmapMask> empty = Make<BitmapMask>();
    EXPECT_TRUE(empty->LoadFromBMP(Write("empty.bmp", MakeBMP(stream, atTheEnd))));
    EXPECT_EQ(empty->Contains(Vector2(0, 0)), 0);

    RefPointer<BitmapMask> mask = Make<BitmapMask>();
    const Bytes whole = MakeBMP(stream);
    // 57 bytes hold both headers, 54 bytes, but only part of the colour table, and the size field
    // still says 70.
    EXPECT_FALSE(mask->LoadFromBMP(Write("short.bmp", Bytes(whole.begin(), whole.begin() + 57))));
    Path missing;
    missing.SetFromElement(folder.Get());
    ASSERT_TRUE(missing.Append(String("missing.bmp")));
    EXPECT_FALSE(mask->LoadFromBMP(missing));
}

TEST_F(BitmapMaskTest, TheFactorySharesOneMaskPerFileWhateverTheLetterCase)
{
    const Bytes bytes = MakeBMP({2, 5, 0, 0, 2, 7, 0, 1});
    const Path lower = Write("mask.bmp", bytes);
    Path upper;
    upper.SetFromElement(folder.Get());
    ASSERT_TRUE(upper.Append(String("MASK.BMP")));
    // The same name in another folder is another file.
    BMPHeader wide;
    // The different width shows below that the third mask really came from this file.
    wide.width = 4;
    const Path elsewhere = Write("other/mask.bmp", MakeBMP({4, 3, 0, 1}, wide));

    RefPointer<BitmapMaskFactory> factory = Make<BitmapMaskFactory>();
    RefPointer<BitmapMask> first = factory->GetMask(lower);
    RefPointer<BitmapMask> second = factory->GetMask(upper);
    ASSERT_TRUE(first);
    // Both spellings must lead to the same object, not merely to equal masks.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetFactory(), factory.Get());
    RefPointer<BitmapMask> third = factory->GetMask(elsewhere);
    ASSERT_TRUE(third);
    EXPECT_NE(third.Get(), first.Get());
    EXPECT_EQ(third->GetWidth(), 4.0f);
    EXPECT_EQ(factory->GetCachedCount(), 2u);

    // Through the object factory, as the controls ask for masks.
    BitmapMask::LoadArgs args(lower);
    RefPointer<Object> made(factory->Create(&args));
    // Create must find the cached mask again instead of loading a second one.
    EXPECT_EQ(made.Get(), static_cast<Object*>(first.Get()));
    // This reference has to go too, or the mask would outlive the two releases that follow.
    made = nullptr;

    // The second pointer still holds the shared mask, so the count stays at 2. Once that goes as
    // well the entry disappears, which shows that the cache does not keep masks alive.
    first = nullptr;
    EXPECT_EQ(factory->GetCachedCount(), 2u);
    second = nullptr;
    EXPECT_EQ(factory->GetCachedCount(), 1u);

    // Ten zero bytes are shorter than the 14-byte file header. The failed load must not leave an
    // entry behind, so the count stays at 1.
    Path broken = Write("broken.bmp", Bytes(10, 0));
    EXPECT_FALSE(factory->GetMask(broken));
    EXPECT_EQ(factory->GetCachedCount(), 1u);

    // A factory that goes first leaves its masks without one.
    factory = nullptr;
    // The third mask is still held here, so its link to the factory must be cleared and not left
    // dangling.
    EXPECT_EQ(third->GetFactory(), nullptr);
}

} // namespace
} // namespace VARO
