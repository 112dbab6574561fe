/*
 * Builds small line meshes for the view: coloured axes and a wire cube. Both functions lay out
 * positions, colours and index pairs, CreateLineBuffer puts them into a vertex buffer from the
 * render's object factory, and MeshOf joins the buffer to the material. A failure on the way shows
 * as a null buffer, which MeshOf passes on as a null mesh.
 */
#include "KIVLib/Application/AuxiliaryMeshes.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <typeinfo>
#include <vector>

namespace VARO {

namespace {

RefPointer<VertexBuffer> CreateLineBuffer(Render* render, const std::vector<float>& positions,
                                          const std::vector<Color>& colors, const std::vector<u32>& indices)
{
    if (!render)
        return nullptr;
    VertexBuffer::CreateArgs args;
    // The colours set the vertex count, so positions must hold three floats for each colour: six
    // colours go with 18 floats.
    args.vertexCount = static_cast<u32>(colors.size());
    args.indexCount = static_cast<u32>(indices.size());
    args.colorFrameCount = 1;
    Object* made = render->GetObjectFactory()->Create(typeid(VertexBuffer), &args);
    // Holds the object before the cast, so one of another type is still released when buffer comes
    // out null.
    RefPointer<Object> owner(made);
    RefPointer<VertexBuffer> buffer(dynamic_cast<VertexBuffer*>(made));
    if (!buffer)
        return nullptr;
    std::vector<float> colorData;
    for (const Color& color : colors)
        colorData.insert(colorData.end(), {color.r, color.g, color.b, color.a});
    buffer->SetPrimitiveType(VertexBuffer::kLines);
    if (!buffer->SetPositions(positions.data(), 0, args.vertexCount, 0) ||
        !buffer->SetColors(colorData.data(), 0, args.vertexCount, 0) ||
        !buffer->SetIndices(indices.data(), 0, args.indexCount, 0))
        return nullptr;
    return buffer;
}

RefPointer<SingleMesh> MeshOf(Material* material, const RefPointer<VertexBuffer>& buffer)
{
    if (!buffer)
        return nullptr;
    return RefPointer<SingleMesh>(new SingleMesh(material, buffer.Get()));
}

} // namespace

RefPointer<SingleMesh> CreateAxesMesh(Render* render, const Color& x, const Color& y, const Color& z,
                                      Material* material)
{
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const std::vector<Color> colors = {x, x, y, y, z, z};
    // Each pair of indices is one line. The origin appears three times because each axis needs it
    // in its own colour.
    const std::vector<u32> indices = {0, 1, 2, 3, 4, 5};
    return MeshOf(material, CreateLineBuffer(render, positions, colors, indices));
}

RefPointer<SingleMesh> CreateWireCubeMesh(Render* render, const Color& color, Material* material)
{
    std::vector<float> positions;
    // Corner 5 is binary 101 and lies at x = 1, y = 0, z = 1.
    for (u32 corner = 0; corner < 8; ++corner)
        positions.insert(positions.end(),
                         {float(corner & 1), float((corner >> 1) & 1), float((corner >> 2) & 1)});
    // Corners are numbered by their bits x, y, z; an edge joins corners one bit apart.
    const std::vector<u32> indices = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7};
    const std::vector<Color> colors(8, color);
    return MeshOf(material, CreateLineBuffer(render, positions, colors, indices));
}

} // namespace VARO
