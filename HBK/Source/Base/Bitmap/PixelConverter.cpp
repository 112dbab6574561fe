/*
 * Picks a conversion routine for a pair of pixel formats and holds the routines themselves. Index
 * sources are copied, repacked to wider indices or looked up in a table of ready-packed colours.
 * Direct sources are copied when the formats match; otherwise each pixel is split into four 8-bit
 * channels and packed again, with error diffusion when 24 or 32 bits shrink to 16. A key colour
 * turns transparent only if the target has alpha. The routines trust the choice made by
 * SelectPixelConverter and do not test the depths again.
 */
#include "Base/Bitmap/PixelConverter.h"

#include <cstring>
#include <vector>

namespace VARO {

namespace {

using Info = PixelFormatInfo;

constexpr u32 ColorChannels = 3;

// Truncates rather than rounds: 0.5 gives 127.5 and so 127. Values are expected between 0 and 1.
u8 ChannelByte(float value)
{
    return static_cast<u8>(static_cast<s32>(value * 255.0f));
}

const u8* SourceRow(const PixelSource& source, u32 y)
{
    // The signed cast matters: a negative pitch multiplied directly by the unsigned y would become
    // a large positive offset.
    return source.rows + static_cast<std::ptrdiff_t>(source.pitch) * y;
}

u8* TargetRow(const PixelTarget& target, u32 y)
{
    return target.rows + static_cast<std::ptrdiff_t>(target.pitch) * y;
}

u32 Read16(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8);
}

void Write16(u8* p, u32 value)
{
    p[0] = static_cast<u8>(value);
    p[1] = static_cast<u8>(value >> 8);
}

void Write24(u8* p, u32 value)
{
    p[0] = static_cast<u8>(value);
    p[1] = static_cast<u8>(value >> 8);
    p[2] = static_cast<u8>(value >> 16);
}

void Write32(u8* p, u32 value)
{
    Write24(p, value);
    p[3] = static_cast<u8>(value >> 24);
}

// Shifts of 31 and more drop the channel entirely.
u32 Place(u32 value, u32 shift)
{
    // C++ leaves shifts of a 32-bit value by 32 or more undefined, so these give 0; a shift of 31
    // still keeps the lowest bit.
    return shift >= 32 ? 0 : value << shift;
}

// Drops the low bits the format cannot hold, then moves the rest into place. With a loss of 3 and
// a shift of 11, 200 becomes 25 and then 0xC800.
u32 Narrow(u32 value, const Info& info, u32 channel)
{
    return Place(value >> info.loss[channel], info.shift[channel]);
}

// The inverse of Narrow, by lookup: the masked and shifted bits index a table of 8-bit values. A
// channel without a table reads as 255, so a missing alpha counts as opaque.
u32 Widen(u32 pixel, const Info& info, u32 channel)
{
    return info.table[channel] != nullptr
               ? info.table[channel][(pixel & info.mask[channel]) >> info.shift[channel]]
               : 255u;
}

// The leftmost pixel sits in the highest bits. At 4 bits, x = 3 is the low half of byte 1; at 1
// bit, x = 5 is bit 2 of byte 0. Other depths are read as whole bytes.
u32 IndexAt(const u8* row, u32 x, u32 bits)
{
    switch (bits)
    {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 0x1u;
    case 4:
        return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu;
    default:
        return row[x];
    }
}

// Changes one pixel and keeps its neighbours in the same byte. At 2 bits, x = 5 gives four pixels
// per byte, byte 1, shift 4 and mask 0x30. The depth must divide 8.
void SetIndexAt(u8* row, u32 x, u32 bits, u32 index)
{
    const u32 perByte = 8 / bits;
    const u32 shift = (perByte - 1 - x % perByte) * bits;
    const u8 mask = static_cast<u8>(((1u << bits) - 1) << shift);
    u8& byte = row[x / perByte];
    byte = static_cast<u8>((byte & ~mask) | ((index << shift) & mask));
}

// An index beyond the palette, or a missing palette, gives opaque black instead of a read out of
// bounds.
Color PaletteColor(const Info& info, u32 index)
{
    if (info.palette != nullptr && index < info.paletteSize)
        return info.palette[index];
    return Color(0.0f, 0.0f, 0.0f, 1.0f);
}

// Rounds up to whole bytes: 9 pixels of 1 bit need 2. The 64-bit product cannot overflow for wide
// rows.
u32 RowBytes(u32 width, u32 bits)
{
    return static_cast<u32>((static_cast<u64>(width) * bits + 7) / 8);
}

bool CopyRows(u32 width, u32 height, const PixelSource& source, const PixelTarget& target)
{
    const u32 bytes = RowBytes(width, source.info.GetBits());
    // Only pixel bytes are copied, so padding between target rows stays as it was; memmove allows
    // a row to overlap its own copy.
    for (u32 y = 0; y < height; ++y)
        std::memmove(TargetRow(target, y), SourceRow(source, y), bytes);
    return true;
}

bool UseKey(const PixelSource& source, const PixelTarget& target)
{
    return source.hasKey && target.info.HasAlpha();
}

// The channel must be below 3 and counts red, green, blue, the order in which the channel loops
// run.
u32 KeyByte(const PixelSource& source, u32 channel)
{
    const float values[3] = {source.key.r, source.key.g, source.key.b};
    return ChannelByte(values[channel]);
}

// Index sources ---------------------------------------------------------

bool RepackIndices(u32 width, u32 height, const PixelSource& source, const PixelTarget& target)
{
    const u32 sourceBits = source.info.GetBits();
    const u32 targetBits = target.info.GetBits();
    for (u32 y = 0; y < height; ++y)
    {
        const u8* in = SourceRow(source, y);
        u8* out = TargetRow(target, y);
        for (u32 x = 0; x < width; ++x)
            SetIndexAt(out, x, targetBits, IndexAt(in, x, sourceBits));
    }
    return true;
}

// One entry per possible index: the palette colour packed into the target.
std::vector<u32> BuildPaletteTable(const PixelSource& source, const PixelTarget& target)
{
    // Sized by depth, not by palette length, so whatever IndexAt returns is a valid entry: 16 for
    // 4 bits, 256 for 8.
    const u32 entries = 1u << source.info.GetBits();
    const Info& out = target.info;
    const bool narrow = out.GetBits() == 16;
    std::vector<u32> table(entries);
    for (u32 i = 0; i < entries; ++i)
    {
        const Color color = PaletteColor(source.info, i);
        const u32 channels[4] = {ChannelByte(color.r), ChannelByte(color.g), ChannelByte(color.b),
                                 ChannelByte(color.a)};
        const bool transparent = UseKey(source, target) && color.EqualsRGB(source.key);
        u32 value = 0;
        for (u32 c = 0; c < 4; ++c)
        {
            // Skipping alpha leaves its bits zero, while the key entry keeps its colour.
            if (c == Info::Alpha && transparent)
                continue;
            value |= narrow ? Narrow(channels[c] & 0xFFFF, out, c) : Place(channels[c], out.shift[c]);
        }
        table[i] = value;
    }
    return table;
}

bool IndicesToDirect(u32 width, u32 height, const PixelSource& source, const PixelTarget& target)
{
    // Colour packing and the key test run once per palette entry, leaving one lookup per pixel.
    const std::vector<u32> table = BuildPaletteTable(source, target);
    const u32 sourceBits = source.info.GetBits();
    const u32 targetBytes = target.info.GetBits() / 8;
    for (u32 y = 0; y < height; ++y)
    {
        const u8* in = SourceRow(source, y);
        u8* out = TargetRow(target, y);
        for (u32 x = 0; x < width; ++x, out += targetBytes)
        {
            const u32 value = table[IndexAt(in, x, sourceBits)];
            if (targetBytes == 2)
                Write16(out, value);
            else if (targetBytes == 3)
                Write24(out, value);
            else
                Write32(out, value);
        }
    }
    return true;
}

// Direct sources --------------------------------------------------------

// The red, green, blue and alpha of one source pixel as 8-bit values, and
// whether its colour is the key.
struct SourcePixel
{
    u32 channel[4];
    bool isKey;
};

// Brings the key down to the source's own precision so that it can be compared with raw pixel
// bits. With a loss of 3, keys of 200 and 207 both become 25 and match the same pixels.
u32 NarrowedKey16(const PixelSource& source)
{
    u32 key = 0;
    for (u32 c = 0; c < ColorChannels; ++c)
        key |= Narrow(KeyByte(source, c), source.info, c);
    return key;
}

SourcePixel ReadPixel16(const PixelSource& source, const u8* p, u32 narrowedKey)
{
    const Info& in = source.info;
    const u32 pixel = Read16(p);
    SourcePixel result{};
    for (u32 c = 0; c < 4; ++c)
        result.channel[c] = Widen(pixel, in, c);
    // Alpha and spare bits are left out of the comparison, so a pixel matches the key whatever its
    // alpha.
    const u32 colorMask = in.mask[Info::Red] | in.mask[Info::Green] | in.mask[Info::Blue];
    result.isKey = source.hasKey && (pixel & colorMask) == narrowedKey;
    return result;
}

SourcePixel ReadPixelBytes(const PixelSource& source, const u8* p)
{
    const Info& in = source.info;
    SourcePixel result{};
    for (u32 c = 0; c < ColorChannels; ++c)
        result.channel[c] = p[in.byteIndex[c]];
    // A 24-bit pixel has no fourth byte, and reading one would run into the next pixel, so alpha
    // is read only at 32 bits.
    result.channel[Info::Alpha] = in.GetBits() == 32 && in.HasAlpha() ? p[in.byteIndex[Info::Alpha]] : 255u;
    result.isKey = source.hasKey && result.channel[0] == KeyByte(source, 0) &&
                   result.channel[1] == KeyByte(source, 1) && result.channel[2] == KeyByte(source, 2);
    return result;
}

// The key wins over the source's own alpha; a source without alpha counts as opaque.
u32 AlphaFor(const SourcePixel& pixel, const PixelSource& source, const PixelTarget& target)
{
    if (UseKey(source, target) && pixel.isKey)
        return 0;
    return source.info.HasAlpha() ? pixel.channel[Info::Alpha] : 255u;
}

void WritePixel(u8* out, const SourcePixel& pixel, u32 alpha, const PixelTarget& target)
{
    const Info& info = target.info;
    const u32 bits = info.GetBits();
    if (bits == 16)
    {
        u32 value = 0;
        for (u32 c = 0; c < ColorChannels; ++c)
            value |= Narrow(pixel.channel[c], info, c);
        value |= Narrow(alpha, info, Info::Alpha);
        Write16(out, value);
    }
    else if (bits == 24)
    {
        // Alpha has no place in three bytes and is dropped.
        for (u32 c = 0; c < ColorChannels; ++c)
            out[info.byteIndex[c]] = static_cast<u8>(pixel.channel[c]);
    }
    else
    {
        u32 value = 0;
        for (u32 c = 0; c < ColorChannels; ++c)
            value |= Place(pixel.channel[c], info.shift[c]);
        // A 32-bit target without alpha still gets alpha's value in its spare byte.
        value |= Place(alpha, info.shift[Info::Alpha]);
        Write32(out, value);
    }
}

bool ConvertDirect(u32 width, u32 height, const PixelSource& source, const PixelTarget& target)
{
    const u32 sourceBytes = source.info.GetBits() / 8;
    const u32 targetBytes = target.info.GetBits() / 8;
    // Needed only by ReadPixel16; worked out once because the key is the same for all pixels.
    const u32 narrowedKey = sourceBytes == 2 ? NarrowedKey16(source) : 0;
    for (u32 y = 0; y < height; ++y)
    {
        const u8* in = SourceRow(source, y);
        u8* out = TargetRow(target, y);
        for (u32 x = 0; x < width; ++x, in += sourceBytes, out += targetBytes)
        {
            const SourcePixel pixel =
                sourceBytes == 2 ? ReadPixel16(source, in, narrowedKey) : ReadPixelBytes(source, in);
            WritePixel(out, pixel, AlphaFor(pixel, source, target), target);
        }
    }
    return true;
}

// Same format with a key: key pixels lose their alpha bits, others stay.
bool ClearKeyAlpha(u32 width, u32 height, const PixelSource& source, const PixelTarget& target)
{
    const u32 bytes = source.info.GetBits() / 8;
    const u32 narrowedKey = bytes == 2 ? NarrowedKey16(source) : 0;
    const u32 alphaMask = target.info.mask[Info::Alpha];
    for (u32 y = 0; y < height; ++y)
    {
        const u8* in = SourceRow(source, y);
        u8* out = TargetRow(target, y);
        // Copying the row first leaves only key pixels to patch. This also works in place, since
        // clearing alpha does not alter the colour bits that the key test reads.
        std::memmove(out, in, static_cast<size_t>(width) * bytes);
        for (u32 x = 0; x < width; ++x, in += bytes, out += bytes)
        {
            if (bytes == 2)
            {
                if (ReadPixel16(source, in, narrowedKey).isKey)
                    Write16(out, Read16(out) & ~alphaMask);
            }
            else if (ReadPixelBytes(source, in).isKey)
            {
                out[target.info.byteIndex[Info::Alpha]] = 0;
            }
        }
    }
    return true;
}

bool SameFormat(const PixelSource& source, const PixelTarget& target)
{
    return source.info.format == target.info.format;
}

bool Convert16Or32To16Or32(u32 width, u32 height, const PixelSource& source, const PixelTarget& target)
{
    if (SameFormat(source, target))
    {
        // A plain copy would leave key pixels opaque, so a usable key needs the per-pixel pass
        // even between equal formats.
        if (UseKey(source, target))
            return ClearKeyAlpha(width, height, source, target);
        return CopyRows(width, height, source, target);
    }
    return ConvertDirect(width, height, source, target);
}

bool Convert24To24(u32 width, u32 height, const PixelSource& source, const PixelTarget& target)
{
    if (SameFormat(source, target))
        return CopyRows(width, height, source, target);
    return ConvertDirect(width, height, source, target);
}

// Error-diffusion dithering of 24- and 32-bit colour into 16 bits, rows
// taken alternately left to right and right to left.
class Ditherer
{
public:
    // Keeps references, so source and target must outlive the object. The two extra error entries
    // let Row use indices 0 to width + 1 without edge tests.
    Ditherer(u32 pixelWidth, const PixelSource& pixelSource, const PixelTarget& pixelTarget)
        : width(pixelWidth), source(pixelSource), target(pixelTarget),
          errors((static_cast<size_t>(pixelWidth) + 2) * ColorChannels, 0)
    {
        for (u32 c = 0; c < ColorChannels; ++c)
            keyPixel |= Narrow(KeyByte(source, c), target.info, c);
        bothAlpha = source.info.HasAlpha() && target.info.HasAlpha();
    }

    // Call for y = 0, 1, 2 and so on without gaps: the errors left by one row feed the next, and
    // the parity of y sets the direction.
    void Row(u32 y)
    {
        const bool leftToRight = y % 2 == 0;
        const u8* in = SourceRow(source, y);
        u8* out = TargetRow(target, y);
        const u32 sourceBytes = source.info.GetBits() / 8;
        for (u32 i = 0; i < width; ++i)
        {
            const u32 x = leftToRight ? i : width - 1 - i;
            const u32 own = x + 1;
            // The entry ahead still holds the earlier value when it is read, because this row
            // writes it only at a later pixel.
            const u32 ahead = leftToRight ? x + 2 : x;
            const SourcePixel pixel = ReadPixelBytes(source, in + static_cast<size_t>(x) * sourceBytes);
            Write16(out + static_cast<size_t>(x) * 2, Pixel(pixel, own, ahead));
        }
        const u32 beyond = leftToRight ? width + 1 : 0;
        for (u32 c = 0; c < ColorChannels; ++c)
            Entry(beyond, c) = pending[c];
    }

private:
    s32& Entry(u32 index, u32 channel)
    {
        return errors[static_cast<size_t>(index) * ColorChannels + channel];
    }

    u32 Pixel(const SourcePixel& pixel, u32 own, u32 ahead)
    {
        const Info& info = target.info;
        // A key pixel is stored as the exact narrowed key with zero alpha bits. It takes no error
        // and clears the carry, so dithering cannot shift its colour. This applies even when the
        // target has no alpha.
        if (pixel.isKey)
        {
            for (u32 c = 0; c < ColorChannels; ++c)
            {
                Entry(own, c) = 0;
                carry[c] = 0;
            }
            return keyPixel;
        }
        u32 value16 = 0;
        for (u32 c = 0; c < ColorChannels; ++c)
        {
            // Errors are held in sixteenths; adding 8 rounds the division. They are never
            // negative, so only the upper end needs a limit: 256 with a loss of 3 would become 32
            // and spill out of a 5-bit channel.
            s32 value = static_cast<s32>(pixel.channel[c]) + ((carry[c] + Entry(ahead, c) + 8) >> 4);
            if (value > 255)
                value = 255;
            value16 |= Narrow(static_cast<u32>(value), info, c);
            // The error is the part that Narrow cuts off: 203 with a loss of 3 is stored as 25,
            // meaning 200, and leaves 3.
            const s32 error = value & ((1 << info.loss[c]) - 1);
            // The weights 3, 5, 1 and 7 add up to 16. The order of these lines matters, since each
            // uses the old value of the next. From zero, an error of 3 stores 9, with 15 pending
            // and 21 carried; a following error of 2 stores 6 + 15 = 21 and leaves 13 pending.
            Entry(own, c) = 3 * error + pending[c];
            pending[c] = 5 * error + previous[c];
            carry[c] = 7 * error;
            previous[c] = error;
        }
        // Alpha is narrowed but not dithered.
        const u32 alpha = bothAlpha ? pixel.channel[Info::Alpha] : 255u;
        return value16 | Narrow(alpha, info, Info::Alpha);
    }

    u32 width;
    const PixelSource& source;
    const PixelTarget& target;
    // One row of weighted error sums, three per entry, read and rewritten in place.
    std::vector<s32> errors;
    s32 carry[ColorChannels] = {};
    s32 pending[ColorChannels] = {};
    s32 previous[ColorChannels] = {};
    u32 keyPixel = 0;
    bool bothAlpha = false;
};

bool Dither(u32 width, u32 height, const PixelSource& source, const PixelTarget& target)
{
    Ditherer ditherer(width, source, target);
    for (u32 y = 0; y < height; ++y)
        ditherer.Row(y);
    return true;
}

bool IsPackedIndexDepth(u32 bits)
{
    return bits == 1 || bits == 4 || bits == 8;
}

// Equal depths copy the indices without looking at the palette. Going to fewer index bits gives
// null, as the values might not fit.
PixelConverter SelectForIndexSource(u32 sourceBits, u32 targetBits)
{
    if (sourceBits == targetBits)
        return &CopyRows;
    if (sourceBits == 1 && (targetBits == 2 || targetBits == 4 || targetBits == 8))
        return &RepackIndices;
    if (sourceBits == 4 && targetBits == 8)
        return &RepackIndices;
    if (targetBits == 16 || targetBits == 24 || targetBits == 32)
        return &IndicesToDirect;
    return nullptr;
}

} // namespace

PixelConverter SelectPixelConverter(const PixelFormatInfo& source, const PixelFormatInfo& target)
{
    const u32 sourceBits = source.GetBits();
    const u32 targetBits = target.GetBits();
    // A 2-bit index source fails this test and gets null from the next one, which also turns away
    // index targets for direct colour.
    if (IsPackedIndexDepth(sourceBits) && PixelFormats::IsIndexed(source.format))
        return SelectForIndexSource(sourceBits, targetBits);
    if (PixelFormats::IsIndexed(source.format) || PixelFormats::IsIndexed(target.format))
        return nullptr;
    switch (sourceBits)
    {
    case 16:
        return targetBits == 16 || targetBits == 32 ? &Convert16Or32To16Or32
               : targetBits == 24                   ? &ConvertDirect
                                                    : nullptr;
    case 24:
        // Dithering is used where 8-bit channels lose bits; 16-bit sources going to another 16-bit
        // layout are simply truncated.
        return targetBits == 16   ? &Dither
               : targetBits == 24 ? &Convert24To24
               : targetBits == 32 ? &ConvertDirect
                                  : nullptr;
    case 32:
        return targetBits == 16   ? &Dither
               : targetBits == 24 ? &ConvertDirect
               : targetBits == 32 ? &Convert16Or32To16Or32
                                  : nullptr;
    default:
        return nullptr;
    }
}

} // namespace VARO
