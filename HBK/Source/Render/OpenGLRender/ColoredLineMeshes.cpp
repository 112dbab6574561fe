/*
 * Builds small vertex-coloured shapes as vertex buffers and, on request, wraps them in a mesh with
 * a material. Each buffer function fills a Shape on the stack, and MakeVertexBuffer turns it into
 * a buffer through the renderer's factory. A missing renderer, factory or buffer travels up as
 * null, and the mesh functions pass it on instead of making a mesh around nothing.
 */
#include "Render/OpenGLRender/ColoredLineMeshes.h"

#include "Base/ObjectFactory.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <vector>

namespace VARO {

namespace {

// Positions hold three floats per vertex and colours one entry per vertex. The number of colours
// is taken as the vertex count, so the two lists must agree: 8 colours go with 24 floats.
struct Shape
{
    VertexBuffer::PrimitiveType primitive = VertexBuffer::kLines;
    std::vector<float> positions;
    std::vector<u32> indices;
    std::vector<Color> colours;
    bool dynamic = false;
};

RefPointer<VertexBuffer> MakeVertexBuffer(Render* render, const Shape& shape)
{
    ObjectFactory* factory = render ? render->GetObjectFactory() : nullptr;
    if (factory == nullptr)
        return nullptr;
    const u32 vertexCount = static_cast<u32>(shape.colours.size());
    VertexBuffer::CreateArgs args;
    args.vertexCount = vertexCount;
    args.indexCount = static_cast<u32>(shape.indices.size());
    args.colorFrameCount = 1;
    args.dynamic = shape.dynamic;
    const RefPointer<VertexBuffer> buffer = factory->Make<VertexBuffer>(&args);
    if (!buffer)
        return nullptr;
    // The buffer takes plain floats, so each colour is spread into four in the order r, g, b, a.
    std::vector<float> colours;
    for (const Color& colour : shape.colours)
        colours.insert(colours.end(), {colour.r, colour.g, colour.b, colour.a});
    buffer->SetPrimitiveType(shape.primitive);
    buffer->SetPositions(shape.positions.data(), 0, vertexCount, 0);
    buffer->SetIndices(shape.indices.data(), 0, args.indexCount, 0);
    buffer->SetColors(colours.data(), 0, vertexCount, 0);
    return buffer;
}

RefPointer<SingleMesh> MakeMesh(Material* material, const RefPointer<VertexBuffer>& buffer)
{
    // A null buffer gives a null mesh.
    return buffer ? Make<SingleMesh>(material, buffer.Get()) : nullptr;
}

} // namespace

RefPointer<VertexBuffer> CreateWireCubeVertexBuffer(Render* render, const Color& colour, bool dynamic)
{
    Shape cube;
    cube.primitive = VertexBuffer::kLines;
    // Vertices 0 to 3 are the corners at z = 0, and 4 to 7 the same corners at z = 1, so vertex n
    // + 4 lies straight across from vertex n.
    cube.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    // Pairs of indices form the 12 edges: four around the first square, four around the second and
    // four joining them.
    cube.indices = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    cube.colours.assign(8, colour);
    cube.dynamic = dynamic;
    return MakeVertexBuffer(render, cube);
}

RefPointer<VertexBuffer> CreateTriangleVertexBuffer(Render* render, const Color& colour)
{
    Shape triangle;
    triangle.primitive = VertexBuffer::kTriangleStrip;
    // The unit circle in the x-z plane at 0, 120 and 240 degrees.
    triangle.positions = {1.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.8660254f, -0.5f, 0.0f, -0.8660254f};
    // A strip of three indices is exactly one triangle.
    triangle.indices = {0, 1, 2};
    triangle.colours.assign(3, colour);
    return MakeVertexBuffer(render, triangle);
}

RefPointer<VertexBuffer> CreateAxesVertexBuffer(Render* render, const Color& x, const Color& y, const Color& z, bool dynamic)
{
    Shape axes;
    axes.primitive = VertexBuffer::kLines;
    // The origin appears three times because colours belong to vertices: sharing one origin would
    // blend each axis from a common colour instead of drawing it in its own.
    axes.positions = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    axes.indices = {0, 1, 2, 3, 4, 5};
    axes.colours = {x, x, y, y, z, z};
    axes.dynamic = dynamic;
    return MakeVertexBuffer(render, axes);
}

RefPointer<SingleMesh> CreateWireCubeMesh(Render* render, const Color& colour, Material* material, bool dynamic)
{
    return MakeMesh(material, CreateWireCubeVertexBuffer(render, colour, dynamic));
}

RefPointer<SingleMesh> CreateTriangleMesh(Render* render, const Color& colour, Material* material)
{
    return MakeMesh(material, CreateTriangleVertexBuffer(render, colour));
}

RefPointer<SingleMesh> CreateAxesMesh(Render* render, const Color& x, const Color& y, const Color& z, Material* material,
                           bool dynamic)
{
    return MakeMesh(material, CreateAxesVertexBuffer(render, x, y, z, dynamic));
}

} // namespace VARO
