/*
 * Builds every smaller level of an image by averaging the level above it. The constructor first
 * works out all level sizes, allocates one block for them and then fills it from the largest level
 * down, so each level is finished before it serves as a source. HalveInto picks the sample type
 * for the component, and Halve takes a quick path for exact 2x2 blocks or else sums the span of
 * rows and columns each pixel covers. The sample types decide how sums are held and how means are
 * rounded.
 */
#include "Render/OpenGLRender/MipmapChain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace VARO {

namespace {

// Splits the half into a sign bit, 5 exponent bits and 10 mantissa bits. Exponent 0 means steps of
// 2^-24 without the implied leading bit; otherwise 1024 restores that bit, so 0x3C00 (exponent 15,
// mantissa 0) gives 1024 * 2^-10 = 1. The sign is applied last, which keeps negative zero.
double HalfToDouble(u16 bits)
{
    const int exponent = (bits >> 10) & 0x1F;
    const int mantissa = bits & 0x3FF;
    double magnitude = 0.0;
    if (exponent == 0)
        magnitude = std::ldexp(mantissa, -24);
    else if (exponent == 0x1F)
        magnitude = mantissa == 0 ? std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::quiet_NaN();
    else
        magnitude = std::ldexp(mantissa + 1024, exponent - 25);
    return (bits & 0x8000u) != 0 ? -magnitude : magnitude;
}

// Rounds to the nearest half float, ties to even, as the conversions of the
// drivers do; too large becomes infinity.
u16 DoubleToHalf(double value)
{
    if (std::isnan(value))
        return 0x7E00u;
    const u16 sign = std::signbit(value) ? 0x8000u : 0u;
    const double magnitude = std::fabs(value);
    if (std::isinf(magnitude))
        return sign | 0x7C00u;
    // Below the smallest normal the steps are even; rounding up may reach it.
    if (magnitude < 0x1p-14)
        return sign | static_cast<u16>(std::nearbyint(magnitude * 0x1p24));
    // The fraction lies in [0.5, 1), so scaling by 2048 gives 1024 to 2048, the 11 significant
    // bits of a half. For 1.0 the fraction is 0.5 and the exponent 1, which makes mantissa 1024
    // and biased 15, stored as 0x3C00.
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    int mantissa = static_cast<int>(std::nearbyint(fraction * 2048.0));
    int biased = exponent - 1 + 15;
    // Rounding up can carry into the next power of two: 1.9999 scales to about 2047.9, rounds to
    // 2048 and becomes 2.0.
    if (mantissa == 2048)
    {
        mantissa = 1024;
        ++biased;
    }
    // Tested after the carry, because rounding alone can overflow: 65520 scales to 2047.5, rounds
    // to 2048 and raises biased from 30 to 31, so it becomes infinity.
    if (biased >= 0x1F)
        return sign | 0x7C00u;
    return static_cast<u16>(sign | (biased << 10) | (mantissa - 1024));
}

// A pixel covers at most 3x3 source pixels, so a sum stays within 9 * 255. Adding half the count
// rounds to nearest with halves going up: a sum of 10 over 4 pixels gives 12 / 4 = 3.
struct ByteSamples
{
    using Sum = u32;
    static constexpr u32 kSize = 1;
    static Sum Read(const u8* at) { return *at; }
    static void Write(u8* at, Sum sum, u32 count) { *at = static_cast<u8>((sum + count / 2) / count); }
};

// Copies the bytes because the address need not be aligned for Value, and reading through a cast
// pointer would break the aliasing rules.
template <class Value>
Value Load(const u8* at)
{
    Value value{};
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class Value>
void Store(u8* at, Value value)
{
    std::memcpy(at, &value, sizeof value);
}

// A double holds the sum of nine finite halves exactly, so nothing is rounded until the mean is
// taken.
struct HalfFloatSamples
{
    using Sum = double;
    static constexpr u32 kSize = 2;
    static Sum Read(const u8* at) { return HalfToDouble(Load<u16>(at)); }
    static void Write(u8* at, Sum sum, u32 count) { Store(at, DoubleToHalf(sum / count)); }
};

struct FloatSamples
{
    using Sum = double;
    static constexpr u32 kSize = 4;
    static Sum Read(const u8* at) { return Load<float>(at); }
    static void Write(u8* at, Sum sum, u32 count) { Store(at, static_cast<float>(sum / count)); }
};

u32 ComponentSize(MipmapChain::Component component)
{
    switch (component)
    {
    case MipmapChain::Component::kHalfFloat:
        return HalfFloatSamples::kSize;
    case MipmapChain::Component::kFloat:
        return FloatSamples::kSize;
    default:
        return ByteSamples::kSize;
    }
}

// The first and last source row (or column) that a pixel of the smaller side covers.
struct CoveredSpan
{
    u32 first;
    u32 last;
};

// The last pixel reaches to the end of the source: from side 5 to side 2, pixel 0 covers 0 to 1
// and pixel 1 covers 2 to 4. A side that is already 1 gives the span 0 to 0.
CoveredSpan Covered(u32 index, u32 sourceSide, u32 side)
{
    const u32 first = std::min(index * 2, sourceSide - 1);
    const u32 last = index + 1 == side ? sourceSide - 1 : first + 1;
    return {first, last};
}

// Where both sides halve exactly, as they do for power-of-two storage until
// a side reaches 1, every pixel covers a 2x2 block: a loop without spans.
template <class Samples>
void HalveBlocks(const BitmapData& source, const BitmapData& target, u32 components)
{
    const std::size_t pixelBytes = static_cast<std::size_t>(components) * Samples::kSize;
    for (u32 y = 0; y < target.height; ++y)
    {
        // Row starts are computed from rowBytes on both sides, so padding at the end of a source
        // row is stepped over.
        const u8* top = source.pixels + static_cast<std::size_t>(source.rowBytes) * y * 2;
        const u8* bottom = top + source.rowBytes;
        u8* written = target.pixels + static_cast<std::size_t>(target.rowBytes) * y;
        for (u32 x = 0; x < target.width; ++x, top += pixelBytes * 2, bottom += pixelBytes * 2)
            for (std::size_t at = 0; at < pixelBytes; at += Samples::kSize, written += Samples::kSize)
            {
                // Adding pixelBytes reaches the same component of the pixel to the right, so
                // components never mix.
                const typename Samples::Sum sum = Samples::Read(top + at) + Samples::Read(top + at + pixelBytes) +
                                                  Samples::Read(bottom + at) +
                                                  Samples::Read(bottom + at + pixelBytes);
                Samples::Write(written, sum, 4);
            }
    }
}

template <class Samples>
void Halve(const BitmapData& source, const BitmapData& target, u32 components)
{
    // Both sides must be exactly double. A 1-wide source fails this, since its target is also 1
    // wide, and goes through the spans.
    if (source.width == target.width * 2 && source.height == target.height * 2)
    {
        HalveBlocks<Samples>(source, target, components);
        return;
    }
    const std::size_t pixelBytes = static_cast<std::size_t>(components) * Samples::kSize;
    std::vector<typename Samples::Sum> sums(components);
    for (u32 y = 0; y < target.height; ++y)
    {
        const CoveredSpan rows = Covered(y, source.height, target.height);
        u8* written = target.pixels + static_cast<std::size_t>(target.rowBytes) * y;
        for (u32 x = 0; x < target.width; ++x, written += pixelBytes)
        {
            const CoveredSpan columns = Covered(x, source.width, target.width);
            std::fill(sums.begin(), sums.end(), typename Samples::Sum{});
            for (u32 row = rows.first; row <= rows.last; ++row)
            {
                const u8* line = source.pixels + static_cast<std::size_t>(source.rowBytes) * row;
                for (u32 column = columns.first; column <= columns.last; ++column)
                    for (u32 component = 0; component < components; ++component)
                        sums[component] += Samples::Read(line + pixelBytes * column + Samples::kSize * component);
            }
            // The count varies with the spans: 4 for an ordinary block, 6 where one side takes an
            // extra line, 9 at a corner where both do, and 2 or 3 once a side has reached 1.
            const u32 count = (rows.last - rows.first + 1) * (columns.last - columns.first + 1);
            for (u32 component = 0; component < components; ++component)
                Samples::Write(written + Samples::kSize * component, sums[component], count);
        }
    }
}

void HalveInto(const BitmapData& source, const BitmapData& target, u32 bytesPerPixel,
               MipmapChain::Component component)
{
    // Converts bytes to components, so 8 bytes per pixel of half floats make 4.
    const u32 components = bytesPerPixel / ComponentSize(component);
    switch (component)
    {
    case MipmapChain::Component::kHalfFloat:
        Halve<HalfFloatSamples>(source, target, components);
        break;
    case MipmapChain::Component::kFloat:
        Halve<FloatSamples>(source, target, components);
        break;
    default:
        Halve<ByteSamples>(source, target, components);
        break;
    }
}

} // namespace

MipmapChain::MipmapChain(const BitmapData& image, u32 bytesPerPixel, Component component)
{
    // An empty image gets no levels; a side of 0 would make sourceSide - 1 wrap around in Covered.
    if (image.width == 0 || image.height == 0)
        return;
    std::size_t totalBytes = 0;
    // Runs until both sides are 1, so a 5x3 image gives 2x1 and then 1x1.
    for (u32 width = image.width, height = image.height; width > 1 || height > 1;)
    {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        BitmapData level;
        level.width = width;
        level.height = height;
        level.format = image.format;
        level.rowBytes = width * bytesPerPixel;
        level.size = level.rowBytes * height;
        levels.push_back(level);
        totalBytes += level.size;
    }
    // Sized once, before any level takes a pointer into it, because growing it later could move
    // the pixels.
    storage.resize(totalBytes);
    std::size_t offset = 0;
    const BitmapData* above = &image;
    for (BitmapData& level : levels)
    {
        level.pixels = storage.data() + offset;
        offset += level.size;
        HalveInto(*above, level, bytesPerPixel, component);
        // The pointer refers to an element of levels, so nothing may be added to that vector
        // during this loop.
        above = &level;
    }
}

} // namespace VARO
