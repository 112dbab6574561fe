#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

#include <memory>

namespace VARO {

// The arrays one merged batch is written into before they go to its vertex buffer,
// kept from batch to batch: building the meshes of a large model allocates only when a
// batch is larger than any before, instead of once per array per batch. A batch writes
// every element it hands on, so nothing is cleared between batches.
class MergedBatchArrays
{
public:
    // Makes room for a batch; the arrays a batch does not use keep what they have.
    void Prepare(u32 vertexCount, u32 indexCount, bool textured, bool roundEdges, u32 vectorCount,
                 u32 dataCount);

    Vector3* GetPositions() { return positions.data.get(); }
    Vector3* GetNormals() { return normals.data.get(); }
    Vector2* GetTextureCoordinates() { return coordinates.data.get(); }
    u32* GetIndices() { return indices.data.get(); }
    Vector3* GetRoundEdgeVectors() { return vectors.data.get(); }
    u32* GetRoundEdgeData() { return data.data.get(); }
    u32* GetDataIndices() { return dataIndices.data.get(); }
    u32* GetVectorIndices() { return vectorIndices.data.get(); }

private:
    template <class T> struct Grown
    {
        std::unique_ptr<T[]> data;
        u32 capacity = 0;

        void Reserve(u32 count)
        {
            if (count <= capacity && data)
                return;
            // At least one element, so that an empty array still has an address.
            capacity = count > capacity + capacity / 2 ? count : capacity + capacity / 2;
            capacity = capacity == 0 ? 1 : capacity;
            data = std::make_unique_for_overwrite<T[]>(capacity);
        }
    };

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
