/*
 * Builds an open band round the y axis as a single triangle strip and, for a rotation handle,
 * pairs it with a material in a selectable mesh. The geometry is gathered in plain vectors first
 * and then copied into the vertex buffer. A null result from any step is passed on to the caller.
 */
#include "Base/ObjectFactory.h"
#include "KIVLib/BuildingView/KIVSceneGeometry.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/SelectableMesh.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <cmath>
#include <vector>

namespace VARO {

namespace {

constexpr float kFullTurn = 6.2831855f;

} // namespace

RefPointer<VertexBuffer> KIVSceneGeometry::CreateCircleMesh(Render* render, bool firstTextureHalf,
                                                            float height, u32 segments)
{
    // Zero segments would turn the divisions in the loop into 0/0 and the positions into NaN.
    if (!render || segments == 0)
        return nullptr;
    // One bottom and one top vertex per step, with the first pair placed again at the end to close
    // the ring. That last pair needs its own vertices because its v is 4 where the first has 0.
    // For example, 8 segments give 18 vertices and 18 indices.
    const u32 count = 2 * (segments + 1);
    VertexBuffer::CreateArgs args;
    args.vertexCount = count;
    args.indexCount = count;
    args.textureCoordinateComponents.Append(2);
    const RefPointer<VertexBuffer> ring = render->GetObjectFactory()->Make<VertexBuffer>(&args);
    if (!ring)
        return nullptr;
    ring->SetPrimitiveType(VertexBuffer::kTriangleStrip);

    std::vector<float> positions;
    std::vector<float> coordinates;
    std::vector<u32> indices;
    const float u0 = firstTextureHalf ? 0.0f : 0.5f;
    const float u1 = firstTextureHalf ? 0.5f : 1.0f;
    for (u32 k = 0; k <= segments; ++k)
    {
        // With 8 segments, k = 2 is a quarter turn: x is about 0, z is 1 and v is 1.
        const float angle = static_cast<float>(k) * kFullTurn / static_cast<float>(segments);
        // The texture goes four times round the ring.
        const float v = 4.0f * static_cast<float>(k) / static_cast<float>(segments);
        positions.insert(positions.end(), {std::cos(angle), -height / 2.0f, std::sin(angle)});
        positions.insert(positions.end(), {std::cos(angle), height / 2.0f, std::sin(angle)});
        coordinates.insert(coordinates.end(), {u0, v, u1, v});
    }
    // The vertices already lie in strip order, bottom and top by turns, so the indices just count
    // up.
    for (u32 index = 0; index < count; ++index)
        indices.push_back(index);
    if (!ring->SetPositions(positions.data(), 0, count, 0) ||
        !ring->SetTextureCoordinates(coordinates.data(), 0) || !ring->SetIndices(indices.data(), 0, count, 0))
        return nullptr;
    return ring;
}

RefPointer<SelectableMesh> KIVSceneGeometry::CreateRotationHandle(Render* render, Material* material,
                                                              bool firstTextureHalf, float height,
                                                              u32 segments)
{
    const RefPointer<VertexBuffer> ring = CreateCircleMesh(render, firstTextureHalf, height, segments);
    if (!ring)
        return nullptr;
    return Make<SelectableMesh>(material, ring.Get());
}

} // namespace VARO
