#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/OpenGLVertexBuffer.h"
#include "Render/OpenGLRender/RoundEdgeDataTextureCreator.h"

#include <vector>

namespace VARO {

// A brick mesh with round-edge data, drawn by shaders that read positions,
// normals, average normals and round-edge data from three float textures
// (units 4, 5 and 6). Its one buffer object holds, per triangle corner, the
// texel coordinates into those textures and the corner's texture
// coordinates; corners are drawn un-indexed.
class OpenGLVertexBufferVBORoundEdge : public OpenGLVertexBuffer
{
public:
    static constexpr u32 kVertexTextureUnit = 4;
    static constexpr u32 kAverageNormalTextureUnit = 5;
    static constexpr u32 kRoundEdgeDataTextureUnit = 6;

    OpenGLVertexBufferVBORoundEdge(OpenGLRender* render, u32 vertexCount, u32 indexCount,
                                   u32 roundEdgeDataCount, u32 roundEdgeVectorCount, u32 colorFrameCount,
                                   bool dynamic);
    ~OpenGLVertexBufferVBORoundEdge() override;

    u32 GetRoundEdgeVectorCount() const override { return roundEdgeVectorCount; }
    u32 GetRoundEdgeDataCount() const override { return roundEdgeDataCount; }
    // Each copies to the start; false for more than was allocated.
    bool SetRoundEdgeVectors(const float* data, u32 count) override;
    bool SetRoundEdgeData(const float* data, u32 count) override;
    bool SetRoundEdgeVectorIndices(const u32* data, u32 count) override;
    bool SetRoundEdgeDataIndices(const u32* data, u32 count) override;
    float* GetRoundEdgeVectors() override;
    float* GetRoundEdgeData() override;
    u32* GetRoundEdgeVectorIndices() override;
    u32* GetRoundEdgeDataIndices() override;

    bool Allocate(bool normals, const BasicArray<u32>& textureCoordinateComponents, u32 frames) override;
    void Bind() override {}
    // Builds the textures and streams when needed (a dynamic buffer rebuilds
    // its vertex texture every time) and binds them on units 4, 5 and 6.
    void BindDataTextures() override;
    void UnbindDataTextures() override;
    void Draw() override;
    void Free() override;

    GLuint GetBufferName() const { return bufferName; }
    u32 GetAverageNormalTexelsOffset() const { return averageNormalTexelsOffset; }
    u32 GetRoundEdgeDataTexelsOffset() const { return roundEdgeDataTexelsOffset; }
    u32 GetTextureCoordinatesOffset(u32 set) const { return textureCoordinateOffsets[set]; }
    RoundEdgeDataTextureCreator* GetTextureCreator() const { return textureCreator.Get(); }

private:
    bool MakeTextures();
    void UploadTexels(u32 offset, const BasicArray<RoundEdgeDataTextureCreator::TexelCoordinates>& texels);
    void UploadTextureCoordinateSets();
    void BindTextures();

    RefPointer<RoundEdgeDataTextureCreator> textureCreator;
    std::vector<float> roundEdgeData;
    std::vector<float> roundEdgeVectors;
    u32 roundEdgeDataCount;
    u32 roundEdgeVectorCount;
    std::vector<u32> vectorIndices;
    std::vector<u32> dataIndices;
    GLuint bufferName = 0;
    u32 vertexTexelsOffset = 0;
    u32 averageNormalTexelsOffset = 0;
    u32 roundEdgeDataTexelsOffset = 0;
    BasicArray<u32> textureCoordinateOffsets;
};

} // namespace VARO
