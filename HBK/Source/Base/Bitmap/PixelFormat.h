#pragma once

#include "Base/Types.h"

namespace VARO {

// One word describes a pixel layout: bits 0-7 bits per pixel, bits 8-15 the
// layout number among formats of equal depth, bit 30 alpha, bit 31 palette
// index. Zero is no format.
using PixelFormat = s32;

namespace PixelFormats {

constexpr PixelFormat Make(u32 word)
{
    return static_cast<PixelFormat>(word);
}

constexpr PixelFormat None = 0;
constexpr PixelFormat Index1 = Make(0x80000101u);
constexpr PixelFormat Index4 = Make(0x80000104u);
constexpr PixelFormat Index8 = Make(0x80000108u);
constexpr PixelFormat R5G6B5 = Make(0x110u);
constexpr PixelFormat X1R5G5B5 = Make(0x210u);
constexpr PixelFormat A1R5G5B5 = Make(0x40000310u);
constexpr PixelFormat X4R4G4B4 = Make(0x410u);
constexpr PixelFormat A4R4G4B4 = Make(0x40000510u);
constexpr PixelFormat R8G8B8 = Make(0x118u);
constexpr PixelFormat B8G8R8 = Make(0x218u);
constexpr PixelFormat X8R8G8B8 = Make(0x120u);
constexpr PixelFormat A8R8G8B8 = Make(0x40000220u);
constexpr PixelFormat R8G8B8X8 = Make(0x320u);
constexpr PixelFormat R8G8B8A8 = Make(0x40000420u);
constexpr PixelFormat B8G8R8X8 = Make(0x520u);
constexpr PixelFormat B8G8R8A8 = Make(0x40000620u);
constexpr PixelFormat X8B8G8R8 = Make(0x720u);
constexpr PixelFormat A8B8G8R8 = Make(0x40000820u);

// Pixel formats that are used only as conversion targets.
constexpr PixelFormat Index2 = Make(0x80000102u);

constexpr u32 BitsPerPixel(PixelFormat format)
{
    return static_cast<u32>(format) & 0xFFu;
}

constexpr bool HasAlpha(PixelFormat format)
{
    return (static_cast<u32>(format) & 0x40000000u) != 0;
}

constexpr bool IsIndexed(PixelFormat format)
{
    return (static_cast<u32>(format) & 0x80000000u) != 0;
}

// Palette entries of an index format: 2 to the power of its bits.
constexpr u32 PaletteSize(PixelFormat format)
{
    return IsIndexed(format) && BitsPerPixel(format) <= 8 ? 1u << BitsPerPixel(format) : 0u;
}

} // namespace PixelFormats

} // namespace VARO
