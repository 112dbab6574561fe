#pragma once

#include "Render/OpenGLRender/OpenGLDispatch.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <cstdint>
#include <vector>

namespace VARO {

class OpenGLRender;

// A vertex buffer in client memory, drawn with OpenGL vertex arrays. The other
// kinds keep the same client copy and mirror it into OpenGL objects; a buffer
// object made without a client copy keeps its data in OpenGL alone.
class OpenGLVertexBuffer : public VertexBuffer
{
public:
    OpenGLVertexBuffer(OpenGLRender* render, u32 vertexCount, u32 indexCount, u32 colorFrameCount, bool dynamic);
    ~OpenGLVertexBuffer() override;
    OpenGLVertexBuffer(const OpenGLVertexBuffer&) = delete;
    OpenGLVertexBuffer& operator=(const OpenGLVertexBuffer&) = delete;

    void FinalRelease() override;

    u32 GetVertexCount() const override { return vertexCountInUse; }
    bool SetVertexCount(u32 count) override;
    u32 GetMaxVertexCount() const override { return allocatedVertexCount; }
    u32 GetIndexCount() const override { return indexCountInUse; }
    bool SetIndexCount(u32 count) override;
    u32 GetMaxIndexCount() const override { return allocatedIndexCount; }
    u32 GetRoundEdgeVectorCount() const override { return 0; }
    u32 GetRoundEdgeDataCount() const override { return 0; }
    u32 GetFrameCount() const override { return frameCount; }

    bool SetPositions(const float* data, u32 first, u32 count, u32 frame) override;
    bool SetPositions(const void* data, u32 first, u32 count, u32 frame, bool nativeByteOrder) override;
    bool SetNormals(const float* data, u32 first, u32 count) override;
    bool SetNormals(const void* data, bool nativeByteOrder) override;
    bool SetRoundEdgeVectors(const float*, u32) override { return false; }
    bool SetRoundEdgeData(const float*, u32) override { return false; }
    bool SetRoundEdgeVectorIndices(const u32*, u32) override { return false; }
    bool SetRoundEdgeDataIndices(const u32*, u32) override { return false; }
    bool SetColors(const float* data, u32 first, u32 count, u32 frame) override;
    u32 GetTextureCoordinateSetCount() const override { return static_cast<u32>(textureCoordinateSets.size()); }
    bool SetTextureCoordinates(const float* data, u32 set) override;
    bool SetTextureCoordinates(const void* data, u32 set, bool nativeByteOrder) override;
    bool SetIndices(const u32* data, u32 first, u32 count, u32 baseVertex) override;

    float* GetPositions(u32& stride, u32 frame) override;
    float* GetNormals(u32& stride) override;
    float* GetRoundEdgeVectors() override { return nullptr; }
    float* GetRoundEdgeData() override { return nullptr; }
    u32* GetRoundEdgeVectorIndices() override { return nullptr; }
    u32* GetRoundEdgeDataIndices() override { return nullptr; }
    float* GetTextureCoordinates(u32& stride, u32 set) override;
    float* GetColors(u32& stride) override;
    u32* GetIndices() override;
    bool SetPrimitiveType(PrimitiveType type) override;

    bool Allocate(bool normals, const BasicArray<u32>& textureCoordinateComponents, u32 frames) override;
    void Bind() override;
    void BindDataTextures() override {}
    void UnbindDataTextures() override {}
    void Draw() override;
    void Free() override;

    GLenum GetPrimitive() const { return primitive; }

protected:
    // A byte offset into the bound buffer object, in the pointer form the array calls take.
    static const void* BufferOffset(u64 offset)
    {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset));
    }

    struct TextureCoordinateSet
    {
        std::vector<float> values;
        u32 components = 2;
    };

    // Whether `count` items from `first` lie within `allocated`.
    static bool IsRangeInside(u32 first, u32 count, u32 allocated);
    // Copies 32-bit words, reversing the bytes of each unless they are in this machine's order.
    static void CopyWords(float* destination, const void* source, u64 wordCount, bool nativeByteOrder);
    bool HasNormals() const { return normalsAllocated; }
    bool HasColors() const { return colorsAllocated; }
    bool HasClientCopy() const { return keepsClientCopy; }
    const OpenGLDispatch& GL() const;

    // What each setter accepts, whether or not a client copy receives it.
    bool AcceptsPositions(const void* data, u32 first, u32 count, u32 frame) const;
    bool AcceptsNormals(const void* data, u32 first, u32 count) const;
    bool AcceptsColors(const void* data, u32 first, u32 count, u32 frame) const;
    bool AcceptsTextureCoordinates(const void* data, u32 set) const;
    bool AcceptsIndices(const u32* data, u32 first, u32 count, u32 baseVertex) const;

    OpenGLRender* render;
    u32 vertexCountInUse;
    u32 allocatedVertexCount;
    u32 colorFrameCount;
    u32 indexCountInUse;
    u32 allocatedIndexCount;
    u32 frameCount = 0;
    std::vector<float> positionValues;
    std::vector<float> normalValues;
    std::vector<float> colorValues;
    std::vector<TextureCoordinateSet> textureCoordinateSets;
    std::vector<u32> indexValues;
    bool dynamic;
    GLenum primitive = GL_TRIANGLES;
    bool normalsAllocated = false;
    bool colorsAllocated = false;
    // Only a buffer drawn from OpenGL objects may go without; Allocate then makes the
    // layout but no arrays.
    bool keepsClientCopy = true;
};

} // namespace VARO
