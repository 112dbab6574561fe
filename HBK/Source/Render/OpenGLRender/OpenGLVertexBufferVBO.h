#pragma once

#include "Base/BasicArray.h"
#include "Render/OpenGLRender/OpenGLVertexBuffer.h"

#include <functional>
#include <map>

namespace VARO {

// A vertex buffer whose frame 0 is mirrored into two OpenGL buffer objects, one
// for the vertex data (positions, normals, colours and texture coordinates one
// block after another; normals as signed shorts) and one for the indices. Each
// setter uploads the range it changed. Made without a client copy, it uploads
// straight from the caller's data and the get operations answer null.
class OpenGLVertexBufferVBO : public OpenGLVertexBuffer
{
public:
    OpenGLVertexBufferVBO(OpenGLRender* render, u32 vertexCount, u32 indexCount, u32 colorFrameCount, bool dynamic);
    ~OpenGLVertexBufferVBO() override;

    // Before Allocate only. A buffer with more than one frame keeps its copy anyway:
    // only frame 0 lives in OpenGL.
    void SetClientCopy(bool keep) { keepsClientCopy = keep; }
    // Before Allocate only, for a buffer without a client copy: indices are kept in 16
    // bits, counted from the base vertex that SetIndices names, and each range that one
    // SetIndices call writes is drawn on its own from its base vertex on. Half the room
    // of a large model's indices.
    void SetShortIndices(bool keepShort) { shortIndices = keepShort; }

    bool SetPositions(const void* data, u32 first, u32 count, u32 frame, bool nativeByteOrder) override;
    bool SetNormals(const float* data, u32 first, u32 count) override;
    bool SetNormals(const void* data, bool nativeByteOrder) override;
    bool SetColors(const float* data, u32 first, u32 count, u32 frame) override;
    bool SetTextureCoordinates(const void* data, u32 set, bool nativeByteOrder) override;
    bool SetIndices(const u32* data, u32 first, u32 count, u32 baseVertex) override;

    bool Allocate(bool normals, const BasicArray<u32>& textureCoordinateComponents, u32 frames) override;
    void Bind() override {}
    void Draw() override;
    bool CanDrawInstances() const override { return true; }
    void DrawInstances(u32 instances) override;
    void Free() override;

    GLuint GetVertexBufferName() const { return vertexBufferName; }
    GLuint GetIndexBufferName() const { return indexBufferName; }
    u32 GetNormalsOffset() const { return normalsOffset; }
    u32 GetColorsOffset() const { return colorsOffset; }
    u32 GetTextureCoordinatesOffset(u32 set) const { return textureCoordinateOffsets[set]; }

    using OpenGLVertexBuffer::SetPositions;
    using OpenGLVertexBuffer::SetTextureCoordinates;

private:
    // Block offsets; the total size of the vertex buffer object.
    u64 LayOut();
    bool CreateBufferObject(GLenum target, GLuint& name, u64 size);
    // Copies a range of the client copy into a buffer object; false when OpenGL fails.
    bool Upload(GLenum target, GLuint name, u64 offset, u64 size, const void* source);
    // Uploads wordCount 32-bit words from the caller's data, in this machine's byte order.
    bool UploadWords(u64 offset, u64 wordCount, const void* source, bool nativeByteOrder);
    // Uploads the float normals of count vertices from first on as signed shorts.
    bool UploadNormals(u32 first, u32 count, const void* source, bool nativeByteOrder);
    static GLshort PackNormalComponent(float value);
    bool SetShortIndexRange(const u32* data, u32 first, u32 count, u32 baseVertex);
    // Client states on or off for the arrays this buffer has.
    void EnableArrays() const;
    // Every array pointer set to start at the given vertex.
    void PointArraysAt(u32 firstVertex) const;
    void DisableArrays() const;
    // One draw call per stretch of indices: its index type, count and byte offset.
    using DrawCall = std::function<void(GLenum type, u32 count, u64 offset)>;
    // Binds and points the arrays, makes the calls, unbinds.
    void DrawIndexed(const DrawCall& draw) const;
    void DrawShortIndexRanges(const DrawCall& draw) const;

    // A range of 16-bit indices and the vertex they count from.
    struct ShortIndexRange
    {
        u32 count = 0;
        u32 baseVertex = 0;
    };

    // Normals are kept as three normalized signed shorts: a third of the floats' room,
    // exact to 1/32767, which no lighting shows.
    static constexpr u64 kNormalBytes = 6;

    GLuint vertexBufferName = 0;
    GLuint indexBufferName = 0;
    u32 normalsOffset = 0;
    u32 colorsOffset = 0;
    BasicArray<u32> textureCoordinateOffsets;
    bool shortIndices = false;
    // By first index; ranges do not overlap.
    std::map<u32, ShortIndexRange> shortIndexRanges;
};

} // namespace VARO
