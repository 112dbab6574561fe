/*
 * Checks reading, refusing and writing of BMP images in memory. BMPFile lays out a file byte by
 * byte, CodecFor puts those bytes behind a codec, and OwnedBitmap supplies pixels to decode into
 * or encode from. A codec works on the stream set by SetSource in both directions: decoding reads
 * the header from it, and encoding fills a stream that must already be large enough. Refusals are
 * also checked through the trace log, and written files are opened with an external program where
 * it is installed.
 */
#include "Base/Bitmap/BMPBitmapCodec.h"

#include "../TraceLogFixture.h"
#include "Base/ObjectFactory.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace VARO {
namespace {

// Builds BMP files field by field for the tests.
class BMPFile
{
public:
    // A negative height stands for a file whose rows are stored top-down. The colour count, masks,
    // palette and pixels start out empty or zero, and the chained setters fill them in.
    BMPFile(u32 headerBytes, s32 widthValue, s32 heightValue, u16 bitsValue, u32 compressionValue = 0)
        : headerSize(headerBytes), width(widthValue), height(heightValue), bits(bitsValue),
          compression(compressionValue)
    {
    }

    BMPFile& Masks(u32 red, u32 green, u32 blue, u32 alpha)
    {
        masks = {red, green, blue, alpha};
        return *this;
    }
    BMPFile& ColorsUsed(u32 count)
    {
        colorsUsed = count;
        return *this;
    }
    BMPFile& Palette(const std::vector<u8>& bytes)
    {
        palette = bytes;
        return *this;
    }
    BMPFile& Pixels(const std::vector<u8>& bytes)
    {
        pixels = bytes;
        return *this;
    }

    // Only the size field is changed by sizeError; the bytes themselves stay the same. A value of
    // -1 wraps in unsigned arithmetic and gives one less, as wanted.
    std::vector<u8> Bytes(s32 sizeError = 0) const
    {
        std::vector<u8> out;
        out.push_back('B');
        out.push_back('M');
        // The pixels follow the 14-byte file header, the info header and the palette directly.
        // With a 40-byte header and no palette the offset is 54.
        const u32 offset = 14 + headerSize + static_cast<u32>(palette.size());
        const u32 size = offset + static_cast<u32>(pixels.size());
        Put32(out, size + sizeError);
        Put32(out, 0);
        Put32(out, offset);
        Put32(out, headerSize);
        // The 12-byte core header has 16-bit dimensions and ends after the bit count, so
        // compression, colour count and masks are not written for it.
        if (headerSize == 12)
        {
            Put16(out, static_cast<u16>(width));
            Put16(out, static_cast<u16>(height));
            Put16(out, 1);
            Put16(out, bits);
        }
        else
        {
            Put32(out, static_cast<u32>(width));
            Put32(out, static_cast<u32>(height));
            Put16(out, 1);
            Put16(out, bits);
            Put32(out, compression);
            Put32(out, 0);
            Put32(out, 2835);
            Put32(out, 2835);
            Put32(out, colorsUsed);
            Put32(out, 0);
            // Masks are written only as far as the header reaches: none for 40 bytes, red, green
            // and blue for 52, and all four from 56 on.
            for (u32 i = 0; i < 4 && 40 + 4 * i < headerSize; ++i)
                Put32(out, masks[i]);
            // Longer headers, such as 108 or 124 bytes, are filled with zeros so that the palette
            // or the pixels start where the offset field says.
            while (out.size() < 14 + headerSize)
                out.push_back(0);
        }
        out.insert(out.end(), palette.begin(), palette.end());
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }

private:
    // Puts the low byte first, as BMP fields are little-endian, whatever the byte order of the
    // machine. Put32 builds on it by writing the low half before the high half.
    static void Put16(std::vector<u8>& out, u32 value)
    {
        out.push_back(static_cast<u8>(value));
        out.push_back(static_cast<u8>(value >> 8));
    }
    static void Put32(std::vector<u8>& out, u32 value)
    {
        Put16(out, value);
        Put16(out, value >> 16);
    }

    u32 headerSize;
    s32 width;
    s32 height;
    u16 bits;
    u32 compression;
    u32 colorsUsed = 0;
    std::vector<u32> masks = {0, 0, 0, 0};
    std::vector<u8> palette;
    std::vector<u8> pixels;
};

// Entry i has the value i in all three channels, so a decoded colour tells its index. Core headers
// need entries of 3 bytes, the longer ones 4, where the last byte is 0.
std::vector<u8> GreyPalette(u32 entries, u32 entrySize)
{
    std::vector<u8> bytes;
    for (u32 i = 0; i < entries; ++i)
    {
        for (u32 c = 0; c < 3; ++c)
            bytes.push_back(static_cast<u8>(i));
        if (entrySize == 4)
            bytes.push_back(0);
    }
    return bytes;
}

RefPointer<BMPBitmapCodec> CodecFor(const std::vector<u8>& bytes)
{
    RefPointer<BMPBitmapCodec> codec = Make<BMPBitmapCodec>();
    // The reference returned by CreateCopy ends with this statement, and callers often pass
    // temporary bytes. The tests therefore rely on the stream having its own copy and on the codec
    // holding its own reference.
    codec->SetSource(DataStream::CreateCopy(bytes.data(), static_cast<u32>(bytes.size())).Get());
    return codec;
}

// Gives null when the header is refused or holds no surface. The local header reference ends on
// return, so the pointer relies on the header cached in the codec: don't use it after the codec is
// gone or has a new source.
const BitmapCodec::Surface* FirstSurface(BitmapCodec& codec)
{
    RefPointer<BitmapCodec::Header> header = codec.ReadHeader();
    if (!header || header->surfaces.IsEmpty() || header->surfaces[0].IsEmpty())
        return nullptr;
    return &header->surfaces[0][0];
}

// Pixels owned by the test, top row first.
struct OwnedBitmap
{
    // Rows are rounded up to whole bytes but not padded to four as in a file: 3 pixels of 24 bits
    // take 9 bytes, 5 pixels of 4 bits take 3. The fill 0xEE marks bytes that a decode has not
    // touched.
    OwnedBitmap(u32 width, u32 height, PixelFormat format, u8 fill = 0xEE)
    {
        const u32 bits = PixelFormats::BitsPerPixel(format);
        rowBytes = (width * bits + 7) / 8;
        pixels.assign(static_cast<size_t>(rowBytes) * height, fill);
        colors.resize(PixelFormats::PaletteSize(format));
        bitmap.width = width;
        bitmap.height = height;
        bitmap.format = format;
        bitmap.pitch = static_cast<s32>(rowBytes);
        bitmap.data = pixels.data();
        bitmap.palette = colors.empty() ? nullptr : colors.data();
    }

    u8* Row(u32 y) { return pixels.data() + static_cast<size_t>(y) * rowBytes; }

    u32 rowBytes;
    std::vector<u8> pixels;
    std::vector<Color> colors;
    // Its data and palette pointers lead into the vectors above. A copied OwnedBitmap would still
    // point at the vectors of the original, so hand out the bitmap and keep the owner alive.
    Bitmap bitmap;
};

TEST(BMPBitmapCodecTest, RefusesWrongSizeField)
{
    // One 24-bit pixel takes a padded row of 4 bytes, so the file has 14 + 40 + 4 = 58 bytes. A
    // size field of 59 or 57 is refused.
    const BMPFile file = BMPFile(40, 1, 1, 24).Pixels({1, 2, 3, 0});
    EXPECT_TRUE(CodecFor(file.Bytes())->ReadHeader());
    EXPECT_FALSE(CodecFor(file.Bytes(1))->ReadHeader());
    EXPECT_FALSE(CodecFor(file.Bytes(-1))->ReadHeader());
}

TEST(BMPBitmapCodecTest, CoreHeaderReadsThreeBytePalette)
{
    std::vector<u8> palette = GreyPalette(256, 3);
    // Byte 23 is the third byte of entry 7, its red, because entries are stored blue, green, red.
    // Reading four-byte entries or another channel order would miss the 200.
    palette[3 * 7 + 2] = 200;
    const std::vector<u8> bytes = BMPFile(12, 2, 1, 8).Palette(palette).Pixels({7, 1, 0, 0}).Bytes();
    RefPointer<BMPBitmapCodec> codec = CodecFor(bytes);
    RefPointer<BitmapCodec::Header> header = codec->ReadHeader();
    ASSERT_TRUE(header);
    // The codec reports the 12-byte core header as one of 40 bytes.
    EXPECT_EQ(static_cast<BMPBitmapCodec::BMPHeader*>(header.Get())->headerSize, 40u);
    ASSERT_EQ(codec->GetPalette().GetSize(), 256u);
    EXPECT_EQ(codec->GetPalette()[7],
              Color(static_cast<u8>(200), static_cast<u8>(7), static_cast<u8>(7), static_cast<u8>(255)));
    EXPECT_EQ(FirstSurface(*codec)->format, PixelFormats::Index8);
    // The file has 798 bytes; less 14, the real header size of 12 and 768 for the palette, 4
    // remain, which is the two-pixel row with its padding.
    EXPECT_EQ(FirstSurface(*codec)->dataSize, 4u);
}

TEST(BMPBitmapCodecTest, FormatsByHeaderAndMasks)
{
    struct Case
    {
        BMPFile file;
        PixelFormat format;
    };
    // A single 16-bit pixel still needs four bytes, since stored rows are padded to a multiple of
    // four.
    const std::vector<u8> pixel16(4, 0);
    const std::vector<u8> pixel32(4, 0);
    // With compression 0 the bit count alone decides: 16 gives X1R5G5B5 and 32 gives A8R8G8B8.
    // With compression 3 the masks must match a known format exactly, so an alpha mask of
    // 0x0F000000 gives None, as does a 40-byte header, which carries no masks here.
    const Case cases[] = {
        {BMPFile(40, 1, 1, 16, 3).Pixels(pixel16), PixelFormats::None},
        {BMPFile(56, 1, 1, 16, 3).Masks(0xF800, 0x07E0, 0x001F, 0).Pixels(pixel16), PixelFormats::R5G6B5},
        {BMPFile(56, 1, 1, 16, 3).Masks(0x7C00, 0x03E0, 0x001F, 0x8000).Pixels(pixel16),
         PixelFormats::A1R5G5B5},
        {BMPFile(52, 1, 1, 16, 3).Masks(0x0F00, 0x00F0, 0x000F, 0).Pixels(pixel16), PixelFormats::X4R4G4B4},
        {BMPFile(40, 1, 1, 16).Pixels(pixel16), PixelFormats::X1R5G5B5},
        {BMPFile(40, 1, 1, 32).Pixels(pixel32), PixelFormats::A8R8G8B8},
        {BMPFile(108, 1, 1, 32, 3).Masks(0xFF000000, 0x00FF0000, 0x0000FF00, 0xFF).Pixels(pixel32),
         PixelFormats::R8G8B8A8},
        {BMPFile(124, 1, 1, 32, 3).Masks(0x0000FF00, 0x00FF0000, 0xFF000000, 0).Pixels(pixel32),
         PixelFormats::B8G8R8X8},
        {BMPFile(56, 1, 1, 32, 3).Masks(0x00FF0000, 0x0000FF00, 0x000000FF, 0x0F000000).Pixels(pixel32),
         PixelFormats::None},
        {BMPFile(40, 1, 1, 24, 1).Pixels(pixel32), PixelFormats::None},
        {BMPFile(40, 1, 1, 2).Pixels(pixel32), PixelFormats::None},
    };
    for (const Case& c : cases)
    {
        RefPointer<BMPBitmapCodec> codec = CodecFor(c.file.Bytes());
        const BitmapCodec::Surface* surface = FirstSurface(*codec);
        // A refused header and a surface without a usable format both count as None here.
        const PixelFormat read = surface != nullptr ? surface->format : PixelFormats::None;
        EXPECT_EQ(read, c.format);
    }
}

// The file has 122 bytes, while the headers and a full palette come to 1078. The difference is
// negative, and the data size must come out as 0 and not wrap to a huge unsigned value.
TEST(BMPBitmapCodecTest, ColorsUsedShortensThePaletteNotTheDataSize)
{
    const std::vector<u8> bytes =
        BMPFile(40, 4, 1, 8).ColorsUsed(16).Palette(GreyPalette(16, 4)).Pixels({1, 2, 3, 15}).Bytes();
    RefPointer<BMPBitmapCodec> codec = CodecFor(bytes);
    const BitmapCodec::Surface* surface = FirstSurface(*codec);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(codec->GetPalette().GetSize(), 16u);
    // 14 + 40 + 64 + 4 bytes, less 14, 40 and a full 1024-byte palette.
    EXPECT_EQ(surface->dataSize, 0u);
}

TEST(BMPBitmapCodecTest, BottomUpImageFillsTheBottomOfATallerTarget)
{
    // Stored rows bottom-up: the first stored row is the image's last.
    std::vector<u8> rows;
    // Each pixel is stored row * 16 + column, so a decoded value tells which stored row and column
    // it came from.
    for (u8 stored = 0; stored < 4; ++stored)
        for (u8 x = 0; x < 4; ++x)
            rows.push_back(static_cast<u8>(stored * 16 + x));
    const std::vector<u8> bytes = BMPFile(40, 4, 4, 8).Palette(GreyPalette(256, 4)).Pixels(rows).Bytes();
    RefPointer<BMPBitmapCodec> codec = CodecFor(bytes);
    OwnedBitmap target(4, 8, PixelFormats::Index8);
    ASSERT_TRUE(codec->Decode(target.bitmap, nullptr));
    for (u32 y = 0; y < 4; ++y)
        EXPECT_EQ(target.Row(y)[0], 0xEE) << y;
    // Target row 7 holds stored row 0 and row 4 holds stored row 3. For y = 5 the expected value
    // in column 1 is 2 * 16 + 1 = 33.
    for (u32 y = 4; y < 8; ++y)
        EXPECT_EQ(target.Row(y)[1], (7 - y) * 16 + 1) << y;
    // The palette reaches the target too, and its colours are opaque although the fourth byte of
    // each stored entry is 0.
    EXPECT_EQ(target.colors[255],
              Color(static_cast<u8>(255), static_cast<u8>(255), static_cast<u8>(255), static_cast<u8>(255)));

    // A top-down file starts at the target's first row.
    const std::vector<u8> topDown = BMPFile(40, 4, -4, 8).Palette(GreyPalette(256, 4)).Pixels(rows).Bytes();
    OwnedBitmap second(4, 8, PixelFormats::Index8);
    ASSERT_TRUE(CodecFor(topDown)->Decode(second.bitmap, nullptr));
    EXPECT_EQ(second.Row(0)[2], 2);
    // Stored row 3, column 2 is 3 * 16 + 2 = 50. Row 4 lies below the four image rows and keeps
    // its fill.
    EXPECT_EQ(second.Row(3)[2], 50);
    EXPECT_EQ(second.Row(4)[2], 0xEE);
}

TEST(BMPBitmapCodecTest, RunLengthEightBit)
{
    // The codes are a run of three 5s, an end of line and an end of bitmap. The negative height
    // makes the first coded row the top one.
    const std::vector<u8> bytes = BMPFile(40, 4, -2, 8, 1)
                                      .Palette(GreyPalette(256, 4))
                                      .Pixels({0x03, 0x05, 0x00, 0x00, 0x00, 0x01})
                                      .Bytes();
    OwnedBitmap target(4, 2, PixelFormats::Index8);
    ASSERT_TRUE(CodecFor(bytes)->Decode(target.bitmap, nullptr));
    // Pixels that no code reaches come out as 0 and not as the target's fill of 0xEE, so the
    // decoder must clear them.
    EXPECT_EQ(target.pixels, (std::vector<u8>{5, 5, 5, 0, 0, 0, 0, 0}));
}

TEST(BMPBitmapCodecTest, RunLengthFourBitWithDeltaAndAbsoluteRuns)
{
    // Row 0: run of 3 alternating 1,2; end of line. Row 1: delta 1 right,
    // absolute run of 3 nibbles 7,8,9 (two data bytes, no padding); end of bitmap.
    const std::vector<u8> codes = {0x03, 0x12, 0x00, 0x00, 0x00, 0x02, 0x01,
                                   0x00, 0x00, 0x03, 0x78, 0x90, 0x00, 0x01};
    const std::vector<u8> bytes = BMPFile(40, 5, -2, 4, 2).Palette(GreyPalette(16, 4)).Pixels(codes).Bytes();
    // The file has 4-bit indices but the target takes one byte for each, so every decoded nibble
    // can be compared on its own. The pixel skipped by the delta reads 0.
    OwnedBitmap target(5, 2, PixelFormats::Index8);
    ASSERT_TRUE(CodecFor(bytes)->Decode(target.bitmap, nullptr));
    EXPECT_EQ(target.pixels, (std::vector<u8>{1, 2, 1, 0, 0, 0, 7, 8, 9, 0}));
}

// The refusal lines of the log file written since `from`, without their elapsed times.
std::vector<std::string> LinesSince(const std::string& log, size_t from)
{
    std::vector<std::string> lines;
    // The start is limited to the log's length because substr throws when it lies beyond the end.
    std::string rest = log.substr(std::min(from, log.size()));
    size_t start = 0;
    while (start < rest.size())
    {
        // The last line may lack a line break; it then runs to the end of the text, and the step
        // past it ends the loop.
        size_t end = rest.find('\n', start);
        if (end == std::string::npos)
            end = rest.size();
        std::string line = rest.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line such as "Elapsed(...) text" is cut down to "text". Lines without that prefix are
        // kept whole.
        const size_t text = line.find(") ");
        if (line.rfind("Elapsed(", 0) == 0 && text != std::string::npos)
            line = line.substr(text + 2);
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The trace goes to a file here: lines kept in memory would stay in the log
// that later tests of the trace read.
using BMPBitmapCodecTraceTest = TraceLogFixture;

TEST_F(BMPBitmapCodecTraceTest, HostileFilesAreRefusedOrClipped)
{
    const std::vector<u8> palette = GreyPalette(256, 4);
    std::vector<u8> twoPlanes = BMPFile(40, 1, 1, 24).Pixels({1, 2, 3, 0}).Bytes();
    // Byte 26 is the low byte of the plane count: 14 bytes of file header, then 4 each for header
    // size, width and height.
    twoPlanes[26] = 2;
    std::vector<u8> longHeader = BMPFile(40, 1, 1, 24).Pixels({1, 2, 3, 0}).Bytes();
    // Byte 14 begins the header size field. It now claims 124 bytes, so the header would end at
    // 138 in a file of 58.
    longHeader[14] = 124;
    // Each case breaks one rule, and its reason must appear in the log. A lowest possible height
    // has no positive counterpart in 32 bits. A palette of 4 entries gives 16 bytes where 8-bit
    // pixels call for 1024. An 8 x 8 image of 24 bits needs rows of 24 bytes, 192 in all, but gets
    // 3.
    const struct
    {
        const char* what;
        std::vector<u8> bytes;
        const char* reason;
    } cases[] = {
        {"too short for a header", {'B', 'M', 10, 0, 0, 0, 0, 0, 0, 0}, "shorter than its headers"},
        {"size field one too large", BMPFile(40, 1, 1, 24).Pixels({1, 2, 3, 0}).Bytes(1), "file size"},
        {"header of unknown size", BMPFile(64, 1, 1, 24).Pixels({1, 2, 3, 0}).Bytes(), "unknown size"},
        {"header beyond the data", longHeader, "info header runs past"},
        {"two planes", twoPlanes, "planes"},
        {"negative width", BMPFile(40, -4, 1, 24).Pixels(std::vector<u8>(12)).Bytes(), "width or height"},
        {"most negative height", BMPFile(40, 1, INT32_MIN, 24).Pixels(std::vector<u8>(4)).Bytes(),
         "width or height"},
        {"12 bits", BMPFile(40, 1, 1, 12).Pixels(std::vector<u8>(4)).Bytes(), "bit count"},
        {"run-length 24 bits", BMPFile(40, 1, 1, 24, 1).Pixels(std::vector<u8>(4)).Bytes(), "compression"},
        {"palette beyond the data",
         BMPFile(40, 1, 1, 8).Palette(GreyPalette(4, 4)).Pixels({0, 0, 0, 0}).Bytes(), "palette runs past"},
        {"no pixel data", BMPFile(124, 1, 1, 24).Pixels({}).Bytes(), "pixel data starts past"},
        {"rows shorter than the width needs", BMPFile(40, 8, 8, 24).Pixels({1, 2, 3}).Bytes(),
         "shorter than its rows"},
    };
    for (const auto& test : cases)
    {
        // The log grows from case to case, so its length beforehand separates the lines of this
        // decode from earlier ones.
        const size_t before = ReadLog().size();
        RefPointer<BMPBitmapCodec> codec = CodecFor(test.bytes);
        OwnedBitmap target(8, 8, PixelFormats::A8R8G8B8);
        EXPECT_FALSE(codec->Decode(target.bitmap, nullptr)) << test.what;
        const std::vector<std::string> lines = LinesSince(ReadLog(), before);
        // A refusal must write exactly one line, neither silent nor repeated. The check is fatal
        // because the first line is read next.
        ASSERT_EQ(lines.size(), 1u) << test.what << ": " << ReadLog().substr(before);
        EXPECT_EQ(lines[0].rfind("BMPBitmapCodec: Could not read \"\": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(test.reason), std::string::npos) << test.what << ": " << lines[0];
    }
    {
        // Other codecs probe the same data: what is not a bitmap file is no refusal.
        const size_t before = ReadLog().size();
        // The data does not begin with the letters B and M, so it is turned down without a line in
        // the log.
        const std::vector<u8> other(64, 'P');
        EXPECT_FALSE(CodecFor(other)->ReadHeader());
        EXPECT_TRUE(LinesSince(ReadLog(), before).empty()) << ReadLog().substr(before);
    }

    // Run-length codes that run past the row, the image and the data.
    const std::vector<u8> runaway = {0xFF, 0x01, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0xFE, 0x01};
    // The run of 255 ones is cut at the row's 3 pixels, the delta of 255 right and 255 down leaves
    // the image, and the literal run of 254 has a single byte left. Decoding still succeeds. The
    // height is positive, so the first coded row lands at the bottom.
    const std::vector<u8> bytes = BMPFile(40, 3, 2, 8, 1).Palette(palette).Pixels(runaway).Bytes();
    OwnedBitmap target(3, 2, PixelFormats::Index8);
    EXPECT_TRUE(CodecFor(bytes)->Decode(target.bitmap, nullptr));
    EXPECT_EQ(target.pixels, (std::vector<u8>{0, 0, 0, 1, 1, 1}));
}

TEST(BMPBitmapCodecTest, DecodeNeedsARoomyTargetAndAConversion)
{
    // Two pixels of 24 bits take 6 bytes, padded to 8, so the two rows need 16 bytes.
    const std::vector<u8> bytes = BMPFile(40, 2, 2, 24).Pixels(std::vector<u8>(16, 9)).Bytes();
    RefPointer<BMPBitmapCodec> codec = CodecFor(bytes);
    OwnedBitmap small(1, 2, PixelFormats::A8R8G8B8);
    EXPECT_FALSE(codec->Decode(small.bitmap, nullptr));
    // True-colour pixels cannot be turned into palette indices, so an indexed target is refused
    // even though its size fits.
    OwnedBitmap indexed(2, 2, PixelFormats::Index8);
    EXPECT_FALSE(codec->Decode(indexed.bitmap, nullptr));
    OwnedBitmap noData(2, 2, PixelFormats::A8R8G8B8);
    noData.bitmap.data = nullptr;
    EXPECT_FALSE(codec->Decode(noData.bitmap, nullptr));

    BasicArray<Bitmap> two;
    OwnedBitmap a(2, 2, PixelFormats::A8R8G8B8);
    OwnedBitmap b(2, 2, PixelFormats::A8R8G8B8);
    two.Append(a.bitmap);
    two.Append(b.bitmap);
    // The image has one surface, so an array of two bitmaps is refused before anything is written.
    // The array holds only descriptors; the pixels are still those of a and b, which is why
    // a.pixels shows the outcome.
    EXPECT_FALSE(codec->Decode(two, nullptr));
    EXPECT_EQ(a.pixels[0], 0xEE);
    BasicArray<Bitmap> one;
    one.Append(a.bitmap);
    EXPECT_TRUE(codec->Decode(one, nullptr));
    EXPECT_EQ(a.pixels[0], 9);
}

TEST(BMPBitmapCodecTest, HeaderIsCachedUntilTheSourceChanges)
{
    const std::vector<u8> first = BMPFile(40, 1, 1, 24).Pixels({1, 2, 3, 0}).Bytes();
    const std::vector<u8> second = BMPFile(40, 2, 1, 24).Pixels({1, 2, 3, 4, 5, 6, 0, 0}).Bytes();
    RefPointer<BMPBitmapCodec> codec = CodecFor(first);
    // This reference keeps the first header alive. Without it, a newly made header could land at
    // the same address and the comparison would prove nothing.
    RefPointer<BitmapCodec::Header> header = codec->ReadHeader();
    EXPECT_EQ(codec->ReadHeader().Get(), header.Get());
    codec->SetSource(DataStream::CreateCopy(second.data(), static_cast<u32>(second.size())).Get());
    // The new source must drop the cached header; otherwise the width would still be 1.
    EXPECT_EQ(FirstSurface(*codec)->width, 2u);
}

TEST(BMPBitmapCodecTest, EncodesTheSmallestTrueColourFile)
{
    OwnedBitmap bitmap(3, 1, PixelFormats::R8G8B8);
    for (u32 i = 0; i < 9; ++i)
        bitmap.pixels[i] = static_cast<u8>(i + 1);
    RefPointer<BMPBitmapCodec> codec = Make<BMPBitmapCodec>();
    // The estimate is an upper bound. Both figures equal four bytes for each pixel plus 1078 for
    // the headers and a full palette: 12 + 1078 = 1090 and 1024 + 1078 = 2102.
    EXPECT_EQ(codec->GetEncodedSize(bitmap.bitmap), 1090u);
    OwnedBitmap sixteen(16, 16, PixelFormats::R8G8B8);
    EXPECT_EQ(codec->GetEncodedSize(sixteen.bitmap), 2102u);

    // The exact size is 54 bytes of headers plus one row of 9 bytes padded to 12. The stream must
    // have its size before encoding, as the codec writes into it.
    RefPointer<DataStream> stream = DataStream::Create(66);
    codec->SetSource(stream.Get());
    ASSERT_TRUE(codec->Encode(bitmap.bitmap, nullptr));
    ASSERT_EQ(stream->GetSize(), 66u);
    const u8* out = stream->GetData();
    EXPECT_EQ(out[0], 'B');
    // Low bytes of the little-endian fields: file size at 2, pixel offset at 10, header size at 14
    // and bit count at 28.
    EXPECT_EQ(out[2], 66);
    EXPECT_EQ(out[10], 54);
    EXPECT_EQ(out[14], 40);
    EXPECT_EQ(out[28], 24);
    EXPECT_EQ(std::vector<u8>(out + 54, out + 66), (std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}));

    // A small palette image needs its palette allowance on top of the estimate.
    OwnedBitmap indexed(16, 16, PixelFormats::Index8);
    const u32 size = codec->GetEncodedSize(indexed.bitmap);
    EXPECT_EQ(size, 1024u + 16u * 16u + 1078u);
    RefPointer<DataStream> paletted = DataStream::Create(size);
    codec->SetSource(paletted.Get());
    EXPECT_TRUE(codec->Encode(indexed.bitmap, nullptr));
    // The stream is cut from the estimated 2358 bytes to the 1334 really written.
    EXPECT_EQ(paletted->GetSize(), 16u * 16u + 1078u);

    // One byte less than the file needs makes the encoder refuse, and the stream keeps its size.
    RefPointer<DataStream> tooSmall = DataStream::Create(65);
    codec->SetSource(tooSmall.Get());
    EXPECT_FALSE(codec->Encode(bitmap.bitmap, nullptr));
    EXPECT_EQ(tooSmall->GetSize(), 65u);
}

TEST(BMPBitmapCodecTest, EncodedFilesDecodeToTheSamePixels)
{
    OwnedBitmap indexed(5, 3, PixelFormats::Index4);
    // The cast keeps the low byte, so index 8 gives 296 - 256 = 40. The varied values show up
    // swapped rows or nibbles.
    for (u32 i = 0; i < indexed.pixels.size(); ++i)
        indexed.pixels[i] = static_cast<u8>(i * 37);
    for (u32 i = 0; i < 16; ++i)
        indexed.colors[i] = Color(static_cast<u8>(i * 16), static_cast<u8>(255 - i), static_cast<u8>(i),
                                  static_cast<u8>(255));
    RefPointer<BMPBitmapCodec> writer = Make<BMPBitmapCodec>();
    RefPointer<DataStream> stream = DataStream::Create(writer->GetEncodedSize(indexed.bitmap));
    writer->SetSource(stream.Get());
    ASSERT_TRUE(writer->Encode(indexed.bitmap, nullptr));

    RefPointer<BMPBitmapCodec> reader =
        CodecFor(std::vector<u8>(stream->GetData(), stream->GetData() + stream->GetSize()));
    OwnedBitmap back(5, 3, PixelFormats::Index4);
    ASSERT_TRUE(reader->Decode(back.bitmap, nullptr));
    for (u32 y = 0; y < 3; ++y)
        EXPECT_EQ(std::vector<u8>(back.Row(y), back.Row(y) + 2),
                  std::vector<u8>(indexed.Row(y), indexed.Row(y) + 2));
    // Five 4-bit pixels fill two and a half bytes. The low half of the third byte holds no pixel,
    // so only its high half is compared.
    EXPECT_EQ((back.Row(0)[2] & 0xF0), (indexed.Row(0)[2] & 0xF0));
    EXPECT_EQ(back.colors[5], indexed.colors[5]);
}

TEST(BMPBitmapCodecTest, FactoryProbesTheData)
{
    // A static local registers the codec once for the process, even when the test is repeated.
    static const bool registered = RegisterBMPBitmapCodec();
    ASSERT_TRUE(registered);
    RefPointer<ObjectFactory> factory = ObjectFactory::Get();

    const std::vector<u8> text = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p', ' ', 'a',
                                  't', ' ', 'a', 'l', 'l', ',', ' ', 's', 'o', 'r', 'r', 'y', '!'};
    // The factory hands the data to the codec, which rejects it for lacking the BMP signature, so
    // no object comes back.
    BitmapCodec::LoadArgs rejected(DataStream::CreateCopy(text.data(), static_cast<u32>(text.size())).Get());
    EXPECT_FALSE(factory->Make<BitmapCodec>(&rejected));

    const std::vector<u8> bytes = BMPFile(40, 1, 1, 24).Pixels({1, 2, 3, 0}).Bytes();
    BitmapCodec::LoadArgs accepted(
        DataStream::CreateCopy(bytes.data(), static_cast<u32>(bytes.size())).Get());
    RefPointer<BitmapCodec> reader = factory->Make<BitmapCodec>(&accepted);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetSource().Get(), accepted.source.Get());

    // Save arguments carry no data to probe. The codec comes back without a source, and reading a
    // header from it fails.
    BitmapCodec::SaveArgs save;
    RefPointer<BitmapCodec> writer = factory->Make<BitmapCodec>(&save);
    ASSERT_TRUE(writer);
    EXPECT_FALSE(writer->GetSource());
    EXPECT_FALSE(writer->ReadHeader());
}

// Files we write must open in other programs: ImageMagick's identify reports
// their size and depth.
class BMPIdentifyTest : public ::testing::Test
{
protected:
    // A skip or a failed assertion here keeps the test body from running, so Identify can use the
    // folder without checking it.
    void SetUp() override
    {
        if (std::system("command -v identify > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "ImageMagick's identify is not installed";
        folder.emplace("bmp");
        ASSERT_TRUE(folder->IsCreated());
    }

    // Writes the bitmap to a file and returns what identify prints. Failures come back as text, so
    // the caller's comparison fails and shows the cause.
    std::string Identify(const Bitmap& bitmap, const std::string& name)
    {
        RefPointer<BMPBitmapCodec> codec = Make<BMPBitmapCodec>();
        RefPointer<DataStream> stream = DataStream::Create(codec->GetEncodedSize(bitmap));
        codec->SetSource(stream.Get());
        if (!codec->Encode(bitmap, nullptr))
            return "encode failed";
        const std::string path = folder->Child(name);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before identify opens it. The size is read after encoding, when the stream has
        // its final length.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream->GetData()), stream->GetSize());
        const std::string command = "identify -format '%w %h %z %A' '" + path + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return "no pipe";
        char line[256] = {};
        const size_t read = fread(line, 1, sizeof(line) - 1, pipe);
        pclose(pipe);
        return std::string(line, read);
    }

    // Made only when identify is there to read the files.
    std::optional<Testing::TemporaryFolder> folder;
};

TEST_F(BMPIdentifyTest, WrittenFilesOpenWithTheirSizeAndDepth)
{
    struct Case
    {
        PixelFormat format;
        const char* expected;
    };
    // Width, height, bits per channel (per index for palettes) and whether
    // there is an alpha channel.
    const Case cases[] = {
        {PixelFormats::Index1, "13 7 1 False"}, {PixelFormats::Index4, "13 7 4 False"},
        {PixelFormats::Index8, "13 7 8 False"}, {PixelFormats::R5G6B5, "13 7 8 False"},
        {PixelFormats::R8G8B8, "13 7 8 False"}, {PixelFormats::A8R8G8B8, "13 7 8 True"},
    };
    for (const Case& c : cases)
    {
        // A width of 13 makes row padding necessary in every format listed except the 32-bit one:
        // 24-bit rows have 39 bytes and are padded to 40, 1-bit rows have 2 and are padded to 4.
        OwnedBitmap bitmap(13, 7, c.format, 0x5A);
        for (u32 i = 0; i < bitmap.colors.size(); ++i)
            bitmap.colors[i] = Color(static_cast<u8>(i), static_cast<u8>(i * 3), static_cast<u8>(255 - i),
                                     static_cast<u8>(255));
        EXPECT_EQ(Identify(bitmap.bitmap, "image.bmp"), c.expected) << std::hex << c.format;
    }
}

} // namespace
} // namespace VARO
