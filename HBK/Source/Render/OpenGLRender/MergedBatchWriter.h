#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/GeometryAccum.h"

#include <memory>

namespace VARO {

class VertexBuffer;

// Writes merged batches into their vertex buffers. A plain batch (positions, normals and
// indices) goes over in slices of a bounded size, so that no second copy of a large model's
// drawing data is ever held in process memory, each slice's indices counted from its first
// vertex (the base vertex the buffer is given), so that a buffer may keep them short; a batch with texture
// coordinates or round edges, whose arrays a buffer takes only whole, is written whole. The arrays are kept
// from batch to batch: building a model's meshes allocates only when a batch or slice is larger than any
// before.
class MergedBatchWriter
{
public:
    struct Layout
    {
        bool textured = false;
        bool roundEdges = false;
        u32 roundEdgeVectorCount = 0;
        u32 roundEdgeDataCount = 0;
    };

    // A slice of a plain batch holds at most this many vertices (a larger patch gets a slice
    // of its own).
    static constexpr u32 kSliceVertices = 1u << 16;

    explicit MergedBatchWriter(u32 verticesPerSlice = kSliceVertices);

    // Whether every slice of the batch, written with this layout, spans few enough vertices
    // for 16-bit indices (VertexBuffer::CreateArgs::shortIndices).
    [[nodiscard]] bool FitsShortIndices(const GeometryAccum::AccumulatedPatch& batch,
                                        const Layout& layout) const;

    // Writes the batch's patches into buffer, made for the batch's counts and layout. False
    // when the buffer refuses a part of it.
    [[nodiscard]] bool Write(GeometryAccum& accum, GeometryAccum::AccumulatedPatch& batch, const Layout& layout,
                             VertexBuffer& buffer);

private:
    template <class T> struct Grown
    {
        std::unique_ptr<T[]> data;
        u32 capacity = 0;

        T* Reserve(u32 count)
        {
            if (count > capacity || !data)
            {
                // At least one element, so that an empty array still has an address.
                capacity = count > capacity + capacity / 2 ? count : capacity + capacity / 2;
                capacity = capacity == 0 ? 1 : capacity;
                data = std::make_unique_for_overwrite<T[]>(capacity);
            }
            return data.get();
        }
    };

    bool WriteInSlices(GeometryAccum& accum, GeometryAccum::AccumulatedPatch& batch, VertexBuffer& buffer);
    bool WriteWhole(GeometryAccum& accum, GeometryAccum::AccumulatedPatch& batch, const Layout& layout,
                    VertexBuffer& buffer);
    // Indices of the slice count from its first vertex.
    GeometryAccum::WriteCursor StartSlice(u32 vertexCount, u32 indexCount);
    bool SendSlice(VertexBuffer& buffer, u32 firstVertex, u32 vertexCount, u32 firstIndex, u32 indexCount);

    u32 sliceVertices;
    Grown<Vector3> positions;
    Grown<Vector3> normals;
    Grown<Vector2> coordinates;
    Grown<u32> indices;
    Grown<Vector3> vectors;
    Grown<u32> data;
    Grown<u32> dataIndices;
    Grown<u32> vectorIndices;
};

} // namespace VARO
