/*
 * Packs a batch's layout flags, counts, geometry addresses and rounded placements into a byte
 * string, the key under which its vertex buffer is kept and found. Batches share a buffer only if
 * their keys agree byte for byte, so the order of their patches matters too.
 */
#include "KIVLib/BuildingView/SharedBatchBuffers.h"

#include <cmath>
#include <cstdint>

namespace VARO {

namespace {

// Copies the raw bytes, so it suits plain scalars; padding inside a struct could make equal values
// differ.
template <class T> void AppendBytes(std::string& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Placements closer than this (in centimetres, or as a rotation's component) count as one:
// the rigid-element frames of parts placed alike differ by rounding only.
constexpr double kPlacementStep = 1.0 / 65536.0;

// Stores whole steps: 0.5 and 0.500001 both become 32768, and -0 and 0 both become 0.
void AppendPlacement(std::string& key, const Matrix3D& transformation)
{
    for (float value : transformation.m)
        AppendBytes(key,
                    static_cast<std::int64_t>(std::llround(static_cast<double>(value) / kPlacementStep)));
}

} // namespace

std::string SharedBatchBuffers::KeyOf(const GeometryAccum::AccumulatedPatch& batch, bool textured,
                                      bool roundEdges)
{
    std::string key;
    // With 8-byte pointers and 4-byte counts a patch takes 56 + 12 + 128 = 196 bytes.
    key.reserve(16 + batch.patches.size() * 200);
    AppendBytes(key, textured);
    AppendBytes(key, roundEdges);
    AppendBytes(key, batch.vertexCount);
    AppendBytes(key, batch.indexCount);
    for (const GeometryAccum::Patch& patch : batch.patches)
    {
        // An emptied patch (an isolated view leaves it out) writes nothing.
        if (patch.vertexCount == 0 && patch.indexCount == 0)
            continue;
        // Addresses stand for the contents, so the geometry must stay unchanged and in place while
        // its key is kept; a reused address would match an old buffer.
        for (const void* pointer :
             {static_cast<const void*>(patch.positions), static_cast<const void*>(patch.normals),
              static_cast<const void*>(patch.textureCoordinates), static_cast<const void*>(patch.indices),
              static_cast<const void*>(patch.dataIndices), static_cast<const void*>(patch.vectorIndices),
              static_cast<const void*>(patch.geometry)})
            AppendBytes(key, pointer);
        AppendBytes(key, patch.vertexCount);
        AppendBytes(key, patch.indexCount);
        AppendBytes(key, patch.firstVertex);
        AppendPlacement(key, patch.transformation);
    }
    return key;
}

RefPointer<VertexBuffer> SharedBatchBuffers::Find(const std::string& key) const
{
    const auto found = buffers.find(key);
    return found != buffers.end() ? found->second : RefPointer<VertexBuffer>();
}

void SharedBatchBuffers::Keep(const std::string& key, const RefPointer<VertexBuffer>& buffer)
{
    // A buffer already kept under this key is replaced.
    buffers[key] = buffer;
}

} // namespace VARO
