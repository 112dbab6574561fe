#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/UIntVector2.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/Texture.h"

#include <vector>

namespace VARO {

class Render;

// Packs a round-edge mesh into three float textures for the round-edge
// shaders (positions and normals, average normals, round-edge data words)
// and gives each triangle corner two 16-bit texel coordinates into each. A
// texture that would not fit the card sets the failed flag; nothing is made
// after that.
class RoundEdgeDataTextureCreator : public Object
{
public:
    // Texel coordinates of one corner.
    struct TexelCoordinates
    {
        s16 x = 0;
        s16 y = 0;
    };

    static constexpr u32 kMaximumSide = 16384;

    explicit RoundEdgeDataTextureCreator(Render* render);

    // Position of vertex v at texel 2v, its normal at 2v + 1.
    void CreateVertexTexture(const float* positions, const float* normals, u32 vertexCount,
                             const u32* indices, u32 indexCount);
    void CreateAverageNormalTexture(const float* vectors, u32 vectorCount, const u32* vectorIndices,
                                    u32 indexCount);
    // Four words to a texel.
    void CreateRoundEdgeDataTexture(const float* data, u32 dataCount, const u32* dataIndices, u32 indexCount);

    // The power-of-two size that holds the texels with the width as small as
    // the height allows; (0, 0) with the failed flag set (and a verbose trace
    // line) when a side would exceed min(maximum, 16384).
    UIntVector2 ComputeTextureSize(u32 texelCount, const UIntVector2& minimum, u32 maximum);

    Texture* GetVertexTexture() const { return failed ? nullptr : vertexTexture.Get(); }
    Texture* GetAverageNormalTexture() const { return failed ? nullptr : averageNormalTexture.Get(); }
    Texture* GetRoundEdgeDataTexture() const { return failed ? nullptr : roundEdgeDataTexture.Get(); }
    const BasicArray<TexelCoordinates>& GetVertexTexelCoordinates() const { return vertexTexels; }
    const BasicArray<TexelCoordinates>& GetAverageNormalTexelCoordinates() const
    {
        return averageNormalTexels;
    }
    const BasicArray<TexelCoordinates>& GetRoundEdgeDataTexelCoordinates() const
    {
        return roundEdgeDataTexels;
    }
    bool HasFailed() const { return failed; }

    static u32 GetMinimumDataTextureWidth() { return 64; }
    // The word count rounded up to whole rows of the narrowest data texture.
    static u32 AlignSize(u32 wordCount);

private:
    // A clamped, nearest-filtered float texture of w x h texels of the given
    // format holding `bytes` (which has w x h texels' room); null when the
    // factory refuses it.
    RefPointer<Texture> MakeTexture(const UIntVector2& size, u32 format, std::vector<u8>& bytes);
    // Room for w x h texels of the given size, zeroed; false when it cannot be had.
    static bool MakeRoom(const UIntVector2& size, u32 texelBytes, std::vector<u8>& bytes);

    Render* render;
    RefPointer<Texture> vertexTexture;
    RefPointer<Texture> roundEdgeDataTexture;
    RefPointer<Texture> averageNormalTexture;
    BasicArray<TexelCoordinates> vertexTexels;
    BasicArray<TexelCoordinates> roundEdgeDataTexels;
    BasicArray<TexelCoordinates> averageNormalTexels;
    bool failed = false;
};

} // namespace VARO
