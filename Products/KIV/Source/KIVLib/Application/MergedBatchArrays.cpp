/*
 * Makes room for one batch before it is written; an array that must grow is replaced by
 * uninitialised storage, so pointers fetched from the getters earlier may dangle afterwards.
 */
#include "KIVLib/Application/MergedBatchArrays.h"

namespace VARO {

void MergedBatchArrays::Prepare(u32 vertexCount, u32 indexCount, bool textured, bool roundEdges,
                                u32 vectorCount, u32 dataCount)
{
    positions.Reserve(vertexCount);
    normals.Reserve(vertexCount);
    indices.Reserve(indexCount);
    if (textured)
        coordinates.Reserve(vertexCount);
    if (roundEdges)
    {
        vectors.Reserve(vectorCount);
        data.Reserve(dataCount);
        dataIndices.Reserve(indexCount);
        vectorIndices.Reserve(indexCount);
    }
}

} // namespace VARO
