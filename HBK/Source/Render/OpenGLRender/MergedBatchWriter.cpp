/*
 * Gathers the patches of a batch in reusable arrays and passes these to a vertex buffer. Write
 * picks the path by layout: a plain batch is cut at patch borders into slices, each filled and
 * sent before the next one overwrites the arrays, while a textured or round-edged batch is filled
 * once and sent array by array. Both paths start a cursor with StartSlice and let the accumulator
 * write each patch through it.
 */
#include "Render/OpenGLRender/MergedBatchWriter.h"

#include "Render/OpenGLRender/VertexBuffer.h"

namespace VARO {

// A limit of 0 is raised to 1, which gives every patch with vertices a slice of its own.
MergedBatchWriter::MergedBatchWriter(u32 verticesPerSlice) : sliceVertices(verticesPerSlice == 0 ? 1 : verticesPerSlice) {}

bool MergedBatchWriter::FitsShortIndices(const GeometryAccum::AccumulatedPatch& batch,
                                         const Layout& layout) const
{
    // A slice of 65536 vertices still fits, as its indices run from 0 to 65535. Textured and
    // round-edged batches are turned down whatever their size, because their indices count through
    // the whole batch rather than from a slice's start.
    constexpr u32 shortReach = 1u << 16;
    if (layout.textured || layout.roundEdges || sliceVertices > shortReach)
        return false;
    // A patch larger than a slice makes a slice of its own.
    for (const GeometryAccum::Patch& patch : batch.patches)
        if (patch.vertexCount > shortReach)
            return false;
    return true;
}

bool MergedBatchWriter::Write(GeometryAccum& accum, GeometryAccum::AccumulatedPatch& batch, const Layout& layout,
                              VertexBuffer& buffer)
{
    buffer.SetPrimitiveType(VertexBuffer::kTriangles);
    if (layout.textured || layout.roundEdges)
        return WriteWhole(accum, batch, layout, buffer);
    return WriteInSlices(accum, batch, buffer);
}

// Returns at the first slice the buffer refuses, with the earlier slices already handed over. A
// batch without patches sends nothing and succeeds.
bool MergedBatchWriter::WriteInSlices(GeometryAccum& accum, GeometryAccum::AccumulatedPatch& batch,
                                      VertexBuffer& buffer)
{
    const u32 stamp = accum.NextId();
    const size_t patchCount = batch.patches.size();
    u32 firstVertex = 0;
    u32 firstIndex = 0;
    size_t next = 0;
    while (next < patchCount)
    {
        // The patches of this slice: at least one, then as many as fit.
        size_t end = next;
        u32 vertexCount = 0;
        u32 indexCount = 0;
        // The first patch is taken before the limit is tested, so the outer loop always moves on,
        // even past an oversized patch. With a limit of 65536, patches of 40000, 20000 and 10000
        // vertices give one slice of 60000 and one of 10000, since 70000 would not fit.
        do
        {
            vertexCount += batch.patches[end].vertexCount;
            indexCount += batch.patches[end].indexCount;
            ++end;
        } while (end < patchCount && vertexCount + batch.patches[end].vertexCount <= sliceVertices);

        GeometryAccum::WriteCursor cursor = StartSlice(vertexCount, indexCount);
        for (size_t k = next; k < end; ++k)
            accum.Write(batch.patches[k], cursor, stamp);
        // Must come before the next StartSlice, which hands out the same arrays again.
        if (!SendSlice(buffer, firstVertex, vertexCount, firstIndex, indexCount))
            return false;
        firstVertex += vertexCount;
        firstIndex += indexCount;
        next = end;
    }
    return true;
}

// Reserve doesn't carry old contents over when it grows, so a slice must be written from its
// beginning. Setting verticesWritten to 0 makes the indices start afresh with it.
GeometryAccum::WriteCursor MergedBatchWriter::StartSlice(u32 vertexCount, u32 indexCount)
{
    GeometryAccum::WriteCursor cursor;
    cursor.position = positions.Reserve(vertexCount);
    cursor.normal = normals.Reserve(vertexCount);
    cursor.index = indices.Reserve(indexCount);
    cursor.verticesWritten = 0;
    return cursor;
}

bool MergedBatchWriter::SendSlice(VertexBuffer& buffer, u32 firstVertex, u32 vertexCount, u32 firstIndex,
                                  u32 indexCount)
{
    // The indices are relative to the slice, so firstVertex goes along as their base. Nothing more
    // is sent once a call fails.
    return buffer.SetPositions(&positions.data[0].x, firstVertex, vertexCount, 0) &&
           buffer.SetNormals(&normals.data[0].x, firstVertex, vertexCount) &&
           (indexCount == 0 || buffer.SetIndices(indices.data.get(), firstIndex, indexCount, firstVertex));
}

bool MergedBatchWriter::WriteWhole(GeometryAccum& accum, GeometryAccum::AccumulatedPatch& batch, const Layout& layout,
                                   VertexBuffer& buffer)
{
    const u32 vertexCount = batch.vertexCount;
    const u32 indexCount = batch.indexCount;
    GeometryAccum::WriteCursor cursor = StartSlice(vertexCount, indexCount);
    if (layout.textured)
        cursor.textureCoordinate = coordinates.Reserve(vertexCount);
    if (layout.roundEdges)
    {
        // These two sizes come from the layout, whereas the two index arrays run parallel to the
        // triangle indices and take the batch's index count.
        cursor.roundEdgeData = data.Reserve(layout.roundEdgeDataCount);
        cursor.roundEdgeVector = vectors.Reserve(layout.roundEdgeVectorCount);
        cursor.dataIndex = dataIndices.Reserve(indexCount);
        cursor.vectorIndex = vectorIndices.Reserve(indexCount);
    }
    const u32 stamp = accum.NextId();
    for (const GeometryAccum::Patch& patch : batch.patches)
        accum.Write(patch, cursor, stamp);

    // Normals are skipped if the positions are refused, but the later groups put their call ahead
    // of written, so they are still sent after a failure and the result remembers it.
    bool written = buffer.SetPositions(&positions.data[0].x, 0, vertexCount, 0) &&
                   buffer.SetNormals(&normals.data[0].x, 0, vertexCount);
    if (layout.roundEdges)
    {
        // The round-edge words travel as the bits of floats into the data texture.
        if (layout.roundEdgeDataCount != 0)
            written = buffer.SetRoundEdgeData(reinterpret_cast<const float*>(data.data.get()),
                                              layout.roundEdgeDataCount) &&
                      written;
        if (layout.roundEdgeVectorCount != 0)
            written = buffer.SetRoundEdgeVectors(&vectors.data[0].x, layout.roundEdgeVectorCount) && written;
        // Both arrays hold one element per triangle index, so a batch without indices has neither
        // to send.
        if (indexCount != 0)
            written = buffer.SetRoundEdgeDataIndices(dataIndices.data.get(), indexCount) &&
                      buffer.SetRoundEdgeVectorIndices(vectorIndices.data.get(), indexCount) && written;
    }
    if (layout.textured)
        written = buffer.SetTextureCoordinates(&coordinates.data[0].x, 0) && written;
    if (indexCount != 0)
        written = buffer.SetIndices(indices.data.get(), 0, indexCount, 0) && written;
    return written;
}

} // namespace VARO
