#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/ObjectFactoryArgs.h"
#include "Base/Types.h"

namespace VARO {

// The geometry of one drawable thing, kept in client memory (so it can be read
// back, unless made without a client copy) and drawn through OpenGL. Made by the renderer's object factory
// from CreateArgs. Setters refuse (false) a range outside what was allocated.
class VertexBuffer : public virtual Object
{
public:
    enum PrimitiveType
    {
        kPoints = 0,
        kLines = 1,
        kLineStrip = 2,
        kTriangles = 3,
        kTriangleStrip = 4,
        kTriangleFan = 5,
    };

    class CreateArgs : public ObjectFactoryArgs
    {
    public:
        u32 vertexCount = 0;
        u32 indexCount = 0;
        // Position frames; 0 is taken as 1.
        u32 frameCount = 0;
        // Contents change often: kept out of buffer objects.
        bool dynamic = false;
        bool normals = false;
        // RGBA colour frames; 0 means no colours.
        u32 colorFrameCount = 0;
        // One entry per texture-coordinate set: its float components.
        BasicArray<u32> textureCoordinateComponents;
        // False where nothing reads the data back: a buffer drawn from OpenGL buffer
        // objects then keeps no copy in process memory, and its get operations answer
        // null. Buffers drawn from client arrays keep theirs regardless.
        bool clientCopy = true;
        // Without a client copy only: indices are kept in 16 bits where the buffer can. Each
        // range that one SetIndices call writes then counts from its base vertex and reaches
        // at most 65,535 vertices beyond it.
        bool shortIndices = false;
    };

    class CreateArgsRoundEdge : public CreateArgs
    {
    public:
        u32 roundEdgeDataCount = 0;
        u32 roundEdgeVectorCount = 0;
    };

    virtual u32 GetVertexCount() const = 0;
    virtual bool SetVertexCount(u32 count) = 0;
    virtual u32 GetMaxVertexCount() const = 0;
    virtual u32 GetIndexCount() const = 0;
    // The number of indices Draw draws.
    virtual bool SetIndexCount(u32 count) = 0;
    virtual u32 GetMaxIndexCount() const = 0;
    virtual u32 GetRoundEdgeVectorCount() const = 0;
    virtual u32 GetRoundEdgeDataCount() const = 0;
    virtual u32 GetFrameCount() const = 0;

    virtual bool SetPositions(const float* data, u32 first, u32 count, u32 frame) = 0;
    // Each 32-bit word is byte-swapped while copied unless nativeByteOrder.
    virtual bool SetPositions(const void* data, u32 first, u32 count, u32 frame, bool nativeByteOrder) = 0;
    virtual bool SetNormals(const float* data, u32 first, u32 count) = 0;
    // The normals of every vertex in use.
    virtual bool SetNormals(const void* data, bool nativeByteOrder) = 0;
    virtual bool SetRoundEdgeVectors(const float* data, u32 count) = 0;
    virtual bool SetRoundEdgeData(const float* data, u32 count) = 0;
    virtual bool SetRoundEdgeVectorIndices(const u32* data, u32 count) = 0;
    virtual bool SetRoundEdgeDataIndices(const u32* data, u32 count) = 0;
    virtual bool SetColors(const float* data, u32 first, u32 count, u32 frame) = 0;
    virtual u32 GetTextureCoordinateSetCount() const = 0;
    // The coordinates of every vertex in use.
    virtual bool SetTextureCoordinates(const float* data, u32 set) = 0;
    virtual bool SetTextureCoordinates(const void* data, u32 set, bool nativeByteOrder) = 0;
    // Adds baseVertex to each index copied.
    virtual bool SetIndices(const u32* data, u32 first, u32 count, u32 baseVertex) = 0;

    // The getters point into the client copy; null for a frame or set that does not exist.
    virtual float* GetPositions(u32& stride, u32 frame) = 0;
    virtual float* GetNormals(u32& stride) = 0;
    virtual float* GetRoundEdgeVectors() = 0;
    virtual float* GetRoundEdgeData() = 0;
    virtual u32* GetRoundEdgeVectorIndices() = 0;
    virtual u32* GetRoundEdgeDataIndices() = 0;
    virtual float* GetTextureCoordinates(u32& stride, u32 set) = 0;
    virtual float* GetColors(u32& stride) = 0;
    virtual u32* GetIndices() = 0;
    virtual bool SetPrimitiveType(PrimitiveType type) = 0;

    virtual bool Allocate(bool normals, const BasicArray<u32>& textureCoordinateComponents, u32 frameCount) = 0;
    // Prepares OpenGL to draw this buffer.
    virtual void Bind() = 0;
    virtual void BindDataTextures() = 0;
    virtual void UnbindDataTextures() = 0;
    // Draws the indices in use.
    virtual void Draw() = 0;
    virtual bool CanDrawInstances() const { return false; }
    // Draws this many copies in one call, each placed by the instance attributes the
    // caller points at; only where CanDrawInstances.
    virtual void DrawInstances(u32) {}
    // Releases the arrays and OpenGL objects; may run again.
    virtual void Free() = 0;
};

} // namespace VARO
