#pragma once

#include "Base/RefPointer.h"
#include "Render/OpenGLRender/GeometryAccum.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <string>
#include <unordered_map>

namespace VARO {

// Vertex buffers of batches that come out alike: a loaded model holds many copies of a part,
// each placed alike in a rigid element of its own, and every copy with the same neighbours
// covering it draws from one buffer instead of a copy of its own.
class SharedBatchBuffers
{
public:
    // What a batch's buffer is made of: the design geometry of its patches (pointers into
    // geometry the scene manager keeps), their ranges and placements, and the layout.
    static std::string KeyOf(const GeometryAccum::AccumulatedPatch& batch, bool textured, bool roundEdges);

    // Null when no buffer was kept for the key.
    RefPointer<VertexBuffer> Find(const std::string& key) const;
    void Keep(const std::string& key, const RefPointer<VertexBuffer>& buffer);
    // Drops the cache's hold; records still drawing from a buffer keep it.
    void Clear() { buffers.clear(); }

private:
    std::unordered_map<std::string, RefPointer<VertexBuffer>> buffers;
};

} // namespace VARO
