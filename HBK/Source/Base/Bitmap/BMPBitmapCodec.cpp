/*
 * Reads and writes BMP images held in memory. ReadHeader validates the headers, picks a pixel
 * format, loads the palette and caches the result in header; Decode calls it when needed, expands
 * run-length data and passes the rows to a pixel converter. Encode goes the other way and writes
 * into the buffer of source, which must therefore be allocated beforehand with at least the size
 * GetEncodedSize gives. Both SetSource and Encode drop the cached header, since it describes data
 * that is being replaced.
 */
#include "Base/Bitmap/BMPBitmapCodec.h"

#include "Base/Bitmap/BitmapCodecFactoryHelper.h"
#include "Base/Bitmap/PixelConverter.h"
#include "Base/LittleEndian.h"
#include "Base/ObjectFactory.h"
#include "Base/RefusalTrace.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace VARO {

namespace {

constexpr u32 FileHeaderSize = 14;
constexpr u32 InfoHeaderSize = 40;
// Ends the longest accepted header at byte 138, so ReadHeader never needs to look further for its
// fields.
constexpr u32 LargestHeaderEnd = FileHeaderSize + 124;
// The 14-byte file header plus the 12-byte core header, the shortest pair accepted.
constexpr u32 SmallestFile = 26;
constexpr s32 WrittenResolution = 2795;

// Little-endian fields of the first bytes of the file; a field that does
// not lie wholly inside them reads as 0.
class HeaderBytes
{
public:
    HeaderBytes(const u8* bytes, u32 byteCount) : data(bytes), size(byteCount) {}

    u32 U16(u32 offset) const { return Fits(offset, 2) ? LittleEndian::Read16(data + offset) : 0; }
    u32 U32(u32 offset) const { return Fits(offset, 4) ? LittleEndian::Read32(data + offset) : 0; }
    s32 S32(u32 offset) const { return static_cast<s32>(U32(offset)); }

private:
    // Testing offset first keeps size - offset from wrapping. With 26 bytes, a 2-byte field at 24
    // fits, while a 4-byte field at 26 does not and reads as 0.
    bool Fits(u32 offset, u32 length) const { return offset <= size && length <= size - offset; }

    const u8* data;
    u32 size;
};

// Other codecs probe the same data, so only data that begins like a bitmap
// file is worth a refusal line.
bool BeginsLikeBitmap(const u8* data, u32 size)
{
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

// Returns null so that a caller can trace the reason and fail in one statement; RefusePixels does
// the same with false.
RefPointer<BitmapCodec::Header> RefuseHeader(const char* reason)
{
    TraceRefusal("BMPBitmapCodec", String(), reason);
    return nullptr;
}

bool RefusePixels(const char* reason)
{
    TraceRefusal("BMPBitmapCodec", String(), reason);
    return false;
}

// Size 12 is parsed separately in ReadHeader; the others match the field groups of ReadInfoHeader,
// so accepting another size means extending that method too.
bool IsKnownHeaderSize(u32 size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsKnownBitCount(u32 bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Rounds up to a multiple of 4, as BMP rows require: 5 becomes 8 and 8 stays 8. The sum is made in
// 64 bits so that adding 3 cannot wrap.
u32 AlignTo4(u64 bytes)
{
    return static_cast<u32>((bytes + 3) & ~static_cast<u64>(3));
}

// The bytes the pixels of a row occupy without padding: 3 pixels of 4 bits make 12 bits, hence 2
// bytes.
u32 PackedRowBytes(u32 width, u32 bits)
{
    return static_cast<u32>((static_cast<u64>(width) * bits + 7) / 8);
}

struct Masks
{
    u32 red;
    u32 green;
    u32 blue;
    u32 alpha;

    bool operator==(const Masks& other) const = default;
};

// Only an exact match of the bit count and all four masks counts, so an alpha mask of 0 selects
// the X variant and a nonzero one the A variant. Any other layout gives None, which ReadHeader
// refuses.
PixelFormat FormatFromMasks(u32 bits, const Masks& masks)
{
    struct Entry
    {
        u32 bits;
        Masks masks;
        PixelFormat format;
    };
    static const Entry entries[] = {
        {16, {0xF800, 0x07E0, 0x001F, 0}, PixelFormats::R5G6B5},
        {16, {0x7C00, 0x03E0, 0x001F, 0}, PixelFormats::X1R5G5B5},
        {16, {0x7C00, 0x03E0, 0x001F, 0x8000}, PixelFormats::A1R5G5B5},
        {16, {0x0F00, 0x00F0, 0x000F, 0}, PixelFormats::X4R4G4B4},
        {16, {0x0F00, 0x00F0, 0x000F, 0xF000}, PixelFormats::A4R4G4B4},
        {32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, PixelFormats::X8R8G8B8},
        {32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, PixelFormats::A8R8G8B8},
        {32, {0xFF000000, 0x00FF0000, 0x0000FF00, 0}, PixelFormats::R8G8B8X8},
        {32, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, PixelFormats::R8G8B8A8},
        {32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}, PixelFormats::X8B8G8R8},
        {32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, PixelFormats::A8B8G8R8},
        {32, {0x0000FF00, 0x00FF0000, 0xFF000000, 0}, PixelFormats::B8G8R8X8},
        {32, {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}, PixelFormats::B8G8R8A8},
    };
    for (const Entry& entry : entries)
    {
        if (entry.bits == bits && entry.masks == masks)
            return entry.format;
    }
    return PixelFormats::None;
}

// Pairs each bit count with the compressions it allows; None means refusal. Since RLE4 passes only
// with 4 bits and RLE8 only with 8, Decode can take the code width from the chosen format.
PixelFormat ChooseFormat(const BMPBitmapCodec::BMPHeader& h)
{
    const u32 bits = h.bitCount;
    const u32 compression = h.compression;
    switch (bits)
    {
    case 1:
        return compression == BMPBitmapCodec::CompressionNone ? PixelFormats::Index1 : PixelFormats::None;
    case 4:
        return compression == BMPBitmapCodec::CompressionNone ||
                       compression == BMPBitmapCodec::CompressionRLE4
                   ? PixelFormats::Index4
                   : PixelFormats::None;
    case 8:
        return compression == BMPBitmapCodec::CompressionNone ||
                       compression == BMPBitmapCodec::CompressionRLE8
                   ? PixelFormats::Index8
                   : PixelFormats::None;
    case 16:
    case 32:
        if (compression == BMPBitmapCodec::CompressionNone)
            return bits == 16 ? PixelFormats::X1R5G5B5 : PixelFormats::A8R8G8B8;
        if (compression == BMPBitmapCodec::CompressionBitFields)
            return FormatFromMasks(bits, Masks{h.redMask, h.greenMask, h.blueMask, h.alphaMask});
        return PixelFormats::None;
    case 24:
        return compression == BMPBitmapCodec::CompressionNone ? PixelFormats::R8G8B8 : PixelFormats::None;
    default:
        return PixelFormats::None;
    }
}

// Offsets count from the start of the file, so each is 14 more than the offset within the info
// header. The caller must set h.headerSize first, because it decides which of the later groups are
// read.
void ReadInfoHeader(const HeaderBytes& bytes, BMPBitmapCodec::BMPHeader& h)
{
    h.width = bytes.S32(18);
    h.height = bytes.S32(22);
    h.planes = static_cast<u16>(bytes.U16(26));
    h.bitCount = static_cast<u16>(bytes.U16(28));
    h.compression = bytes.U32(30);
    h.imageSize = bytes.U32(34);
    h.horizontalResolution = bytes.S32(38);
    h.verticalResolution = bytes.S32(42);
    h.colorsUsed = bytes.U32(46);
    h.colorsImportant = bytes.U32(50);
    // Each threshold is where a group ends: a 52-byte header stops at byte 66, just after the blue
    // mask at 62. Reading the group with a shorter header would take palette or pixel bytes for
    // masks.
    if (h.headerSize >= 52)
    {
        h.redMask = bytes.U32(54);
        h.greenMask = bytes.U32(58);
        h.blueMask = bytes.U32(62);
    }
    if (h.headerSize >= 56)
        h.alphaMask = bytes.U32(66);
    if (h.headerSize >= 108)
    {
        h.colorSpaceType = bytes.U32(70);
        // Nine values from byte 74 to byte 109, which is why the gamma fields begin at 110.
        for (u32 i = 0; i < 9; ++i)
            h.endpoints[i] = bytes.S32(74 + 4 * i);
        h.gammaRed = bytes.U32(110);
        h.gammaGreen = bytes.U32(114);
        h.gammaBlue = bytes.U32(118);
    }
    if (h.headerSize >= 124)
    {
        h.intent = bytes.U32(122);
        h.profileData = bytes.U32(126);
        h.profileSize = bytes.U32(130);
        h.reserved = bytes.U32(134);
    }
}

// Expands 4- or 8-bit run-length codes into index rows of `pitch` bytes.
// Writing stays inside width x height and reading inside the data; codes
// that would leave either are clipped.
class RunLengthExpander
{
public:
    // The target must hold pitch x height bytes, all zero: 4-bit pixels are merged in with OR, and
    // pixels the codes skip keep index 0.
    RunLengthExpander(const u8* bytes, u32 byteCount, u32 bitsPerPixel, u32 pixelWidth, u32 pixelHeight,
                      u32 rowPitch, u8* target)
        : data(bytes), size(byteCount), bits(bitsPerPixel), width(pixelWidth), height(pixelHeight),
          pitch(rowPitch), out(target)
    {
    }

    // Each step reads a pair of bytes. A nonzero first byte is a run: in 4-bit data 03 5A writes
    // 5, A, 5. After a zero first byte, 0 ends the row, 1 ends the image, 2 moves the position,
    // and 3 or more announces that many literal pixels.
    void Expand()
    {
        u32 pos = 0;
        // pos never exceeds size, so the subtraction cannot wrap; every branch below must keep it
        // that way.
        while (y < height && size - pos >= 2)
        {
            const u8 count = data[pos];
            const u8 code = data[pos + 1];
            pos += 2;
            if (count != 0)
            {
                for (u32 i = 0; i < count; ++i)
                    Put(bits == 8 ? code : (i % 2 == 0 ? code >> 4 : code & 0xF));
            }
            else if (code == 0)
            {
                NextRow();
            }
            else if (code == 1)
            {
                return;
            }
            else if (code == 2)
            {
                if (size - pos < 2)
                    return;
                // The column is held at width, and a row moved past height ends the loop, so a
                // jump cannot lead to a write outside the image.
                x = std::min<u64>(x + data[pos], width);
                y += data[pos + 1];
                pos += 2;
            }
            else
            {
                pos = Absolute(pos, code);
            }
        }
    }

private:
    // Copies literal indices and returns the position of the next code. Pixels whose bytes are
    // missing are left out rather than read past the end.
    u32 Absolute(u32 pos, u32 count)
    {
        const u32 bytes = bits == 8 ? count : (count + 1) / 2;
        const u32 available = std::min(bytes, size - pos);
        for (u32 i = 0; i < count; ++i)
        {
            const u32 byteIndex = bits == 8 ? i : i / 2;
            if (byteIndex >= available)
                break;
            const u8 value = data[pos + byteIndex];
            Put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0xF));
        }
        // Literal data is padded to an even length: 5 pixels of 4 bits take 3 bytes, and 4 are
        // skipped. If the padding would pass the end, returning size stops Expand.
        const u32 consumed = bytes + (bytes % 2);
        return consumed <= size - pos ? pos + consumed : size;
    }

    void NextRow()
    {
        x = 0;
        ++y;
    }

    // A run does not carry over into the next row: once x reaches width, further pixels are
    // dropped until a code moves the position. In 4-bit rows the even pixel takes the high half of
    // the byte.
    void Put(u32 index)
    {
        if (x < width && y < height)
        {
            u8* row = out + static_cast<size_t>(y) * pitch;
            if (bits == 8)
                row[x] = static_cast<u8>(index);
            else
                row[x / 2] |= static_cast<u8>(x % 2 == 0 ? index << 4 : index);
        }
        if (x < width)
            ++x;
    }

    const u8* data;
    u32 size;
    u32 bits;
    u32 width;
    u32 height;
    u32 pitch;
    u8* out;
    // 64 bits wide, so that adding run-length jumps cannot wrap before the comparison with width
    // and height.
    u64 x = 0;
    u64 y = 0;
};

// Describes the file Encode will write. The allowance is extra room demanded of the buffer but not
// part of the finished file.
struct EncodeLayout
{
    u32 rowBytes;
    u32 allowance;
    PixelFormat format;
    u32 bitCount;
};

// Picks the written layout from the bits per pixel, with rows padded to 4 bytes. There is no
// 16-bit output: such images are widened to 24 bits, so 5 pixels take 15 bytes, padded to 16. A
// bit count without a case returns false and leaves layout untouched.
bool ChooseEncodeLayout(u32 bits, u32 width, EncodeLayout& layout)
{
    switch (bits)
    {
    case 1:
        layout = {AlignTo4((static_cast<u64>(width) + 7) / 8), 8, PixelFormats::Index1, 1};
        return true;
    case 4:
        layout = {AlignTo4((static_cast<u64>(width) + 1) / 2), 64, PixelFormats::Index4, 4};
        return true;
    case 8:
        layout = {AlignTo4(width), 1024, PixelFormats::Index8, 8};
        return true;
    case 16:
    case 24:
        layout = {AlignTo4(static_cast<u64>(width) * 3), 0, PixelFormats::R8G8B8, 24};
        return true;
    case 32:
        layout = {static_cast<u32>(static_cast<u64>(width) * 4), 0, PixelFormats::A8R8G8B8, 32};
        return true;
    default:
        return false;
    }
}

// Also the offset of the pixel data in the written file, because the rows directly follow the
// palette of 4-byte entries.
u32 HeaderBytesFor(const EncodeLayout& layout)
{
    return FileHeaderSize + InfoHeaderSize + 4 * PixelFormats::PaletteSize(layout.format);
}

// What Encode asks of the buffer: the allowance, the rows and the headers.
u64 EncodeCapacity(const EncodeLayout& layout, u32 height)
{
    return layout.allowance + static_cast<u64>(layout.rowBytes) * height + HeaderBytesFor(layout);
}

// Out-of-range values are clamped first, since they would not fit a byte. The fraction is cut off,
// not rounded: 0.5 gives 127.5 and is stored as 127.
u8 ClampedChannelByte(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<u8>(static_cast<s32>(clamped * 255.0f));
}

} // namespace

// ReadHeader returns a cached header without looking at the data, so it has to go before the new
// source is set.
void BMPBitmapCodec::SetSource(DataStream* newSource)
{
    header = nullptr;
    BitmapCodec::SetSource(newSource);
}

// A missing source or data without the BM mark gives null without a trace; later failures are
// traced. The header member is assigned only at the end, so a refused file is never cached.
RefPointer<BitmapCodec::Header> BMPBitmapCodec::ReadHeader()
{
    if (header)
        return RefPointer<Header>(header.Get());
    if (!source || source->GetData() == nullptr || source->GetSize() == 0)
        return nullptr;
    const u8* data = source->GetData();
    const u32 size = source->GetSize();
    if (!BeginsLikeBitmap(data, size))
        return nullptr;
    // Limits field reads to the headers; the checks against the whole data below still use size.
    const u32 available = std::min(size, LargestHeaderEnd);
    if (available < SmallestFile)
        return RefuseHeader("the file is shorter than its headers");
    const HeaderBytes bytes(data, available);

    RefPointer<BMPHeader> read = Make<BMPHeader>();
    read->signature = static_cast<u16>(bytes.U16(0));
    read->fileSize = bytes.U32(2);
    read->reserved1 = static_cast<u16>(bytes.U16(6));
    read->reserved2 = static_cast<u16>(bytes.U16(8));
    read->pixelDataOffset = bytes.U32(10);
    const u32 headerSizeInFile = bytes.U32(14);
    // Equality matters beyond this check: Decode computes its row pitch from fileSize and relies
    // on it not exceeding the real data.
    if (read->fileSize != size)
        return RefuseHeader("the file size in the header is not the size of the data");
    // The header must lie inside the data before anything else is trusted.
    if (!IsKnownHeaderSize(headerSizeInFile))
        return RefuseHeader("the info header has an unknown size");
    // The subtraction cannot wrap, as size is at least 26 here.
    if (headerSizeInFile > size - FileHeaderSize)
        return RefuseHeader("the info header runs past the end of the data");
    const bool coreHeader = headerSizeInFile == 12;
    if (coreHeader)
    {
        // The short header is presented as a 40-byte one. Positions in the file must therefore use
        // headerSizeInFile and not this field.
        read->headerSize = InfoHeaderSize;
        read->width = static_cast<s32>(bytes.U16(18));
        read->height = static_cast<s32>(bytes.U16(20));
        read->planes = static_cast<u16>(bytes.U16(22));
        read->bitCount = static_cast<u16>(bytes.U16(24));
    }
    else
    {
        read->headerSize = headerSizeInFile;
        ReadInfoHeader(bytes, *read);
    }
    const u32 bits = read->bitCount;
    if (read->planes != 1)
        return RefuseHeader("the image has more or fewer planes than one");
    // A negative height is valid and means rows stored top-down. INT32_MIN is refused because
    // negating it below would overflow.
    if (read->width <= 0 || read->height == 0 || read->height == INT32_MIN)
        return RefuseHeader("the width or height is out of range");
    if (!IsKnownBitCount(bits))
        return RefuseHeader("the bit count is not one of 1, 4, 8, 16, 24 or 32");
    const PixelFormat format = ChooseFormat(*read);
    if (format == PixelFormats::None)
        return RefuseHeader("the compression or channel masks do not suit the bit count");

    u32 paletteBytes = 0;
    if (bits <= 8)
    {
        const u32 fullPalette = 1u << bits;
        const u32 entrySize = coreHeader ? 3 : 4;
        // The core header has no colour count and stores 3-byte entries; elsewhere a count of 0
        // means the full palette, such as 256 entries for 8 bits.
        u32 entries = coreHeader || read->colorsUsed == 0 ? fullPalette : read->colorsUsed;
        // More entries than indices can reach are never read.
        entries = std::min(entries, fullPalette);
        const u32 paletteStart = FileHeaderSize + headerSizeInFile;
        // Earlier checks place paletteStart within the data, so the subtraction is sound and the
        // loop below reads only existing bytes.
        if (static_cast<u64>(entries) * entrySize > size - paletteStart)
            return RefuseHeader("the palette runs past the end of the data");
        palette.Clear();
        palette.Reserve(entries);
        for (u32 i = 0; i < entries; ++i)
        {
            const u8* entry = data + paletteStart + i * entrySize;
            // Entries are stored blue, green, red. Any fourth byte is ignored and the colour is
            // made opaque.
            palette.Append(Color(entry[2], entry[1], entry[0], static_cast<u8>(255)));
        }
        paletteBytes = entrySize * fullPalette;
    }

    Surface surface;
    surface.width = static_cast<u32>(read->width);
    surface.height = static_cast<u32>(read->height < 0 ? -read->height : read->height);
    surface.format = format;
    const u64 overhead = static_cast<u64>(FileHeaderSize) + headerSizeInFile + paletteBytes;
    // Falls to 0 instead of wrapping when the overhead reaches the file size.
    surface.dataSize = read->fileSize > overhead ? static_cast<u32>(read->fileSize - overhead) : 0;
    BasicArray<Surface> surfaces;
    surfaces.Append(surface);
    read->surfaces.Append(surfaces);
    header = read;
    return RefPointer<Header>(header.Get());
}

// Converts the image into memory supplied by the caller, which may be larger than the image but
// not smaller. With a key, the colour is handed to the converter through the source description.
bool BMPBitmapCodec::Decode(Bitmap& target, const Color* key)
{
    if (target.data == nullptr || target.pitch == 0 || target.format == PixelFormats::None)
        return false;
    if (!source || source->GetData() == nullptr || source->GetSize() == 0)
        return false;
    if (!header && !ReadHeader())
        return false;
    const Surface& surface = header->surfaces[0][0];
    const u32 width = surface.width;
    const u32 height = surface.height;
    if (width > target.width || height > target.height)
        return false;

    const u8* data = source->GetData();
    const u32 size = source->GetSize();
    const u32 offset = header->pixelDataOffset;
    if (offset >= size)
        return RefusePixels("the pixel data starts past the end of the data");
    const u32 bits = PixelFormats::BitsPerPixel(surface.format);
    const u8* rows = data + offset;
    // The pitch comes from the data, so row padding is included: two rows of 3 pixels at 24 bits
    // fill 24 bytes and give 12. This takes everything after the offset to be rows.
    u32 pitch = (header->fileSize - offset) / height;

    std::vector<u8> expanded;
    const bool runLength = header->compression == CompressionRLE8 || header->compression == CompressionRLE4;
    if (runLength)
    {
        // Expanded rows carry no padding, so the packed width replaces the pitch derived above,
        // which means nothing for compressed data.
        pitch = PackedRowBytes(width, bits);
        const u64 bytes = static_cast<u64>(pitch) * height;
        if (bytes > 0xFFFFFFFFu)
            return RefusePixels("the run-length image is too large to expand");
        // The zero fill is required by RunLengthExpander. The vector must also outlive the
        // conversion, because rows points into it afterwards.
        expanded.assign(static_cast<size_t>(bytes), 0);
        RunLengthExpander(rows, size - offset, bits, width, height, pitch, expanded.data()).Expand();
        rows = expanded.data();
    }
    else if (pitch < PackedRowBytes(width, bits))
    {
        // Fewer bytes than the rows need: refused rather than read past the end.
        return RefusePixels("the pixel data is shorter than its rows");
    }

    PixelSource from;
    from.info = DescribePixelFormat(surface.format, palette.GetData(), palette.GetSize());
    from.hasKey = key != nullptr;
    if (key != nullptr)
        from.key = *key;
    from.rows = rows;
    from.pitch = static_cast<s32>(pitch);

    PixelTarget to;
    const bool targetIndexed = PixelFormats::IsIndexed(target.format);
    to.info = DescribePixelFormat(target.format, targetIndexed ? palette.GetData() : nullptr,
                                  targetIndexed ? palette.GetSize() : 0);
    // A positive height means the first stored row is the bottom one, so the target is walked from
    // its last row upwards with a negated pitch.
    const bool bottomUp = header->height > 0;
    to.rows = bottomUp ? target.data + static_cast<std::ptrdiff_t>(target.pitch) * (target.height - 1)
                       : target.data;
    to.pitch = bottomUp ? -target.pitch : target.pitch;

    const PixelConverter convert = SelectPixelConverter(from.info, to.info);
    if (convert == nullptr)
        return false;
    convert(width, height, from, to);

    if (targetIndexed && target.palette != nullptr)
    {
        // Copies no more entries than the target format can address or the file supplied.
        const u32 count = std::min(palette.GetSize(), PixelFormats::PaletteSize(target.format));
        std::copy(palette.begin(), palette.begin() + count, target.palette);
    }
    return true;
}

// The result is the buffer size Encode will demand, not the final file size. For a 1 x 1 image of
// 8 bits the estimate is 4 + 1078 = 1082, but Encode wants 1024 + 4 + 1078 = 2106, so the larger
// number is returned.
u32 BMPBitmapCodec::GetEncodedSize(const Bitmap& bitmap)
{
    const u32 estimate = bitmap.width * bitmap.height * 4 + 1078;
    // Small palette images need more than the estimate: Encode also asks
    // for the palette allowance, so a buffer of this size must pass it.
    EncodeLayout layout;
    if (!ChooseEncodeLayout(PixelFormats::BitsPerPixel(bitmap.format), bitmap.width, layout))
        return estimate;
    const u64 needed = EncodeCapacity(layout, bitmap.height);
    return needed > estimate && needed <= 0xFFFFFFFFu ? static_cast<u32>(needed) : estimate;
}

// Uses source as the output buffer: its current size is the capacity, and on success it is reduced
// to the length of the file. The checks and the converter choice come before the first write, so a
// false result leaves the bytes unchanged.
bool BMPBitmapCodec::Encode(const Bitmap& bitmap, const EncodeOptions*)
{
    if (bitmap.data == nullptr || bitmap.pitch == 0 || bitmap.format == PixelFormats::None)
        return false;
    if (!source || source->GetData() == nullptr || source->GetSize() == 0)
        return false;
    if (bitmap.width == 0 || bitmap.height == 0)
        return false;
    EncodeLayout layout;
    if (!ChooseEncodeLayout(PixelFormats::BitsPerPixel(bitmap.format), bitmap.width, layout))
        return false;
    const bool indexed = PixelFormats::IsIndexed(layout.format);
    const u32 paletteEntries = PixelFormats::PaletteSize(layout.format);
    const u32 headerBytes = HeaderBytesFor(layout);
    const u64 total = headerBytes + static_cast<u64>(layout.rowBytes) * bitmap.height;
    // The comparison includes the allowance, so a buffer that could just hold the file may still
    // be refused.
    if (EncodeCapacity(layout, bitmap.height) > source->GetSize())
        return false;
    // The buffer is about to be overwritten, so a header read from its old content would no longer
    // match.
    header = nullptr;

    PixelSource from;
    from.info =
        DescribePixelFormat(bitmap.format, bitmap.palette, bitmap.palette != nullptr ? paletteEntries : 0);
    // BMP rows go bottom-up: start at the last row and walk towards the first.
    from.rows = bitmap.data + static_cast<std::ptrdiff_t>(bitmap.pitch) * (bitmap.height - 1);
    from.pitch = -bitmap.pitch;
    PixelTarget to;
    to.info = DescribePixelFormat(layout.format, nullptr, 0);
    const PixelConverter convert = SelectPixelConverter(from.info, to.info);
    if (convert == nullptr)
        return false;

    u8* out = source->GetData();
    // Zeroing first supplies every field not written below, among them the compression, and also
    // the row padding and the palette when the bitmap has none.
    std::memset(out, 0, static_cast<size_t>(total));
    to.rows = out + headerBytes;
    to.pitch = static_cast<s32>(layout.rowBytes);
    convert(bitmap.width, bitmap.height, from, to);

    out[0] = 'B';
    out[1] = 'M';
    LittleEndian::Write32(out + 2, static_cast<u32>(total));
    LittleEndian::Write32(out + 10, headerBytes);
    LittleEndian::Write32(out + 14, InfoHeaderSize);
    LittleEndian::Write32(out + 18, bitmap.width);
    // Written as a positive height, which matches the bottom-up order of the rows above.
    LittleEndian::Write32(out + 22, bitmap.height);
    LittleEndian::Write16(out + 26, 1);
    LittleEndian::Write16(out + 28, layout.bitCount);
    LittleEndian::Write32(out + 38, static_cast<u32>(WrittenResolution));
    LittleEndian::Write32(out + 42, static_cast<u32>(WrittenResolution));
    LittleEndian::Write32(out + 46, paletteEntries);
    // The bitmap palette must hold paletteEntries colours. They are stored blue, green, red,
    // alpha, though ReadHeader does not read the alpha back.
    if (indexed && bitmap.palette != nullptr)
    {
        u8* entry = out + FileHeaderSize + InfoHeaderSize;
        for (u32 i = 0; i < paletteEntries; ++i, entry += 4)
        {
            const Color& color = bitmap.palette[i];
            entry[0] = ClampedChannelByte(color.b);
            entry[1] = ClampedChannelByte(color.g);
            entry[2] = ClampedChannelByte(color.r);
            entry[3] = ClampedChannelByte(color.a);
        }
    }
    source->SetSize(static_cast<u32>(total));
    return true;
}

// Registers the codec's factory helper under its own type and the BitmapCodec type. Without an
// object factory it returns false and registers nothing.
bool RegisterBMPBitmapCodec()
{
    RefPointer<ObjectFactory> factory = ObjectFactory::Get();
    return factory &&
           factory->Register(typeid(BMPBitmapCodec), Make<BitmapCodecFactoryHelper<BMPBitmapCodec>>(),
                             typeid(BitmapCodec));
}

} // namespace VARO
