/*
 * Packs float arrays into textures and works out, for each index, the 16-bit coordinates of its
 * texel. The three creating methods work independently and in the same steps: drop the old result,
 * choose a size, copy the data into zeroed bytes, make the texture and fill the coordinates. When
 * the size is too large or memory runs out they stop early, leaving a null texture and no
 * coordinates. Coordinates given as fractions count in 1/16384ths of the texture's side.
 */
#include "Render/OpenGLRender/RoundEdgeDataTextureCreator.h"

#include "Base/ObjectFactory.h"
#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Render/OpenGLRender/Render.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <typeinfo>

namespace VARO {

namespace {

constexpr u32 kRGBFloat = 0x00000260u;
constexpr u32 kRGBAFloat = 0x40000880u;

// Gives 8 for 5, and 1 for 0 or 1. The loop runs in 64 bits because doubling a 32-bit value past
// 2^31 would wrap to 0 and never end; a result of 2^32 is cut to the largest u32.
u32 PowerOfTwoAtLeast(u64 value)
{
    u64 power = 1;
    while (power < value)
        power *= 2;
    return power > std::numeric_limits<u32>::max() ? std::numeric_limits<u32>::max()
                                                   : static_cast<u32>(power);
}

s16 Coordinate(u32 value)
{
    // Keeps the low 16 bits: fractions below 1 stay under 16384 and positive, while a whole column
    // of 40000 would come out as -25536.
    return static_cast<s16>(static_cast<u16>(value));
}

// Texel n's column and its row as a fraction of the height in 1/16384ths.
u32 FractionOfRows(u32 texel, const UIntVector2& size)
{
    // The integer division gives the row before anything becomes a float: texel 10 in a 4 by 8
    // texture is in row 2, so 2 / 8 * 16384 = 4096.
    return static_cast<u32>(static_cast<float>(texel / size.x) / static_cast<float>(size.y) * 16384.0f);
}

} // namespace

RoundEdgeDataTextureCreator::RoundEdgeDataTextureCreator(Render* owner) : render(owner) {}

u32 RoundEdgeDataTextureCreator::AlignSize(u32 wordCount)
{
    // Rounds the whole texels of four words up to full rows of the minimum width W, then turns
    // them back into words: 4W + 4 words are W + 1 texels, which become 2W texels or 8W words.
    const u64 texels = (static_cast<u64>(wordCount) / 4 + GetMinimumDataTextureWidth() - 1) /
                       GetMinimumDataTextureWidth() * GetMinimumDataTextureWidth();
    return static_cast<u32>(std::min<u64>(texels * 4, std::numeric_limits<u32>::max()));
}

UIntVector2 RoundEdgeDataTextureCreator::ComputeTextureSize(u32 texelCount, const UIntVector2& minimum,
                                                            u32 maximum)
{
    const u32 cap = std::max(1u, std::min(maximum, kMaximumSide));
    const u32 remainder = texelCount % cap != 0 ? 1 : 0;
    // The width comes from how many columns of full height are needed: with a cap of 4096 and a
    // minimum of 2 by 2, 5000 texels take 1 + 1 = 2 columns, then 2500 + 1 rows rounded up to
    // 4096.
    const u32 width = std::max(PowerOfTwoAtLeast(static_cast<u64>(texelCount / cap) + remainder), minimum.x);
    const u32 height =
        std::max(PowerOfTwoAtLeast(static_cast<u64>(texelCount / width) + remainder), minimum.y);
    if (width <= cap && height <= cap)
        return UIntVector2(width, height);
    const std::string line = "RoundEdgeDataTextureCreator: Tried to allocate texture of size " +
                             std::to_string(width) + " , " + std::to_string(height) +
                             " . Max texture size is " + std::to_string(cap);
    TraceVerbose(String(line.c_str()));
    failed = true;
    return UIntVector2(0, 0);
}

bool RoundEdgeDataTextureCreator::MakeRoom(const UIntVector2& size, u32 texelBytes, std::vector<u8>& bytes)
{
    const u64 total = static_cast<u64>(size.x) * size.y * texelBytes;
    if (total > std::numeric_limits<u32>::max())
        return false;
    try
    {
        // Zeroed bytes give defined values to the texels past the data.
        bytes.assign(total, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

RefPointer<Texture> RoundEdgeDataTextureCreator::MakeTexture(const UIntVector2& size, u32 format,
                                                             std::vector<u8>& bytes)
{
    Texture::CreateArgs2D args;
    args.wrap = 1;
    args.mipMode = 0;
    args.filter = 0;
    args.image.width = size.x;
    args.image.height = size.y;
    args.image.format = format;
    args.image.size = static_cast<u32>(bytes.size());
    args.image.rowBytes = static_cast<u32>(bytes.size() / size.y);
    args.image.pixels = bytes.data();
    return render->GetObjectFactory()->Make<Texture>(&args);
}

void RoundEdgeDataTextureCreator::CreateVertexTexture(const float* positions, const float* normals,
                                                      u32 vertexCount, const u32* indices, u32 indexCount)
{
    vertexTexels.Clear();
    vertexTexture = nullptr;
    const UIntVector2 size =
        ComputeTextureSize(static_cast<u32>(std::min<u64>(2ull * vertexCount, 0xFFFFFFFFu)),
                           UIntVector2(2, 2), static_cast<u32>(render->GetMaxTextureSize()));
    std::vector<u8> bytes;
    if (size.x == 0 || !MakeRoom(size, 12, bytes))
        return;
    for (u32 v = 0; v < vertexCount; ++v)
    {
        std::memcpy(bytes.data() + static_cast<u64>(v) * 24, positions + static_cast<u64>(v) * 3, 12);
        // Without normals the second texel of each pair stays zero.
        if (normals != nullptr)
            std::memcpy(bytes.data() + static_cast<u64>(v) * 24 + 12, normals + static_cast<u64>(v) * 3, 12);
    }
    vertexTexture = MakeTexture(size, kRGBFloat, bytes);
    vertexTexels.Resize(indexCount);
    for (u32 c = 0; c < indexCount; ++c)
    {
        // Vertex v's position is texel 2v and its normal the next one; the width is a power of two
        // of at least 2, so both share a row. Index 5 in a 4 by 8 texture gives texel 10: x is the
        // whole column 2, y is 2 * 16384 / 8 = 4096.
        const u64 texel = 2ull * indices[c];
        const u64 row = texel / size.x;
        vertexTexels[c].x = Coordinate(static_cast<u32>(texel % size.x));
        vertexTexels[c].y = Coordinate(static_cast<u32>((row << 14) / size.y));
    }
}

void RoundEdgeDataTextureCreator::CreateAverageNormalTexture(const float* vectors, u32 vectorCount,
                                                             const u32* vectorIndices, u32 indexCount)
{
    averageNormalTexels.Clear();
    averageNormalTexture = nullptr;
    const UIntVector2 size =
        ComputeTextureSize(vectorCount, UIntVector2(2, 2), static_cast<u32>(render->GetMaxTextureSize()));
    std::vector<u8> bytes;
    if (size.x == 0 || !MakeRoom(size, 12, bytes))
        return;
    if (vectorCount != 0)
        std::memcpy(bytes.data(), vectors, static_cast<u64>(vectorCount) * 12);
    averageNormalTexture = MakeTexture(size, kRGBFloat, bytes);
    averageNormalTexels.Resize(indexCount);
    for (u32 c = 0; c < indexCount; ++c)
    {
        const u32 texel = vectorIndices[c];
        const u32 column = texel % size.x;
        // Here x is a fraction too, unlike in the other two textures: column 3 of 4 gives 12288.
        averageNormalTexels[c].x =
            Coordinate(static_cast<u32>(static_cast<float>(column) / static_cast<float>(size.x) * 16384.0f));
        averageNormalTexels[c].y = Coordinate(FractionOfRows(texel, size));
    }
}

void RoundEdgeDataTextureCreator::CreateRoundEdgeDataTexture(const float* data, u32 dataCount,
                                                             const u32* dataIndices, u32 indexCount)
{
    roundEdgeDataTexels.Clear();
    roundEdgeDataTexture = nullptr;
    // A last, partly filled texel counts too, so that every word has room.
    const u32 texels = dataCount / 4 + (dataCount % 4 != 0 ? 1 : 0);
    const UIntVector2 size = ComputeTextureSize(texels, UIntVector2(GetMinimumDataTextureWidth(), 2),
                                                static_cast<u32>(render->GetMaxTextureSize()));
    std::vector<u8> bytes;
    if (size.x == 0 || !MakeRoom(size, 16, bytes))
        return;
    if (dataCount != 0)
        std::memcpy(bytes.data(), data, static_cast<u64>(dataCount) * 4);
    roundEdgeDataTexture = MakeTexture(size, kRGBAFloat, bytes);
    roundEdgeDataTexels.Resize(indexCount);
    for (u32 c = 0; c < indexCount; ++c)
    {
        // The indices count floats, four to a texel: index 22 lies in texel 5, and its place
        // within the texel is not kept.
        const u32 texel = dataIndices[c] / 4;
        roundEdgeDataTexels[c].x = Coordinate(texel % size.x);
        roundEdgeDataTexels[c].y = Coordinate(FractionOfRows(texel, size));
    }
}

} // namespace VARO
