#pragma once

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace VARO {

class Render;

// Boxes that stand in for bricks seen too small for a stud, a hole or an edge of theirs to
// cover a pixel: a brick's triangles cost the renderer as much at that size as close up.
// Rigid elements whose boxes lie alike in their frames draw from one buffer, so that their
// copies go to the renderer together.
class CoarseBrickBoxes
{
public:
    struct Box
    {
        BoundingBox bounds;
        // From the box's space to the rigid element's frame.
        Matrix3D placement;
    };

    static constexpr u32 kVerticesPerBox = 24;
    static constexpr u32 kIndicesPerBox = 36;

    // The buffer that draws the boxes, made when no buffer was made for the same boxes
    // before; null when the render makes none.
    RefPointer<VertexBuffer> GetBuffer(Render& render, const std::vector<Box>& boxes);
    // A buffer of its own for the boxes, kept nowhere; null when the render makes none.
    static RefPointer<VertexBuffer> MakeBuffer(Render& render, const std::vector<Box>& boxes);
    // Drops the cache's hold; records still drawing from a buffer keep it.
    void Clear()
    {
        buffers.clear();
        boundsOfDesign.clear();
    }
    // The bounds kept for a design, or null.
    const BoundingBox* FindBounds(u32 designID) const;
    void KeepBounds(u32 designID, const BoundingBox& bounds) { boundsOfDesign[designID] = bounds; }

    // A box's six faces, four corners each with the face's normal, wound counter-clockwise
    // seen from outside; indices count from firstVertex.
    static void WriteBox(const Box& box, u32 firstVertex, float* positions, float* normals, u32* indices);

private:
    static std::string KeyOf(const std::vector<Box>& boxes);

    std::unordered_map<std::string, RefPointer<VertexBuffer>> buffers;
    std::unordered_map<u32, BoundingBox> boundsOfDesign;
};

} // namespace VARO
