/*
 * Holds debug points, lines and triangles in keyed sections and queues each as a small coloured
 * mesh. The adding calls store their values in a shape through AddRequest; BuildShape turns them
 * into a vertex buffer, at once on the main thread and otherwise in the next Render. Removal
 * follows the same split: erased at once on the main thread, otherwise marked and erased by
 * Render. One lock guards the sections and shapes, and references into them are good only while it
 * is held and the vectors do not change.
 */
#include "Render/OpenGLRender/RenderVisualDebugger.h"

#include "Base/Geometry/Matrix3D.h"
#include "Base/ObjectFactory.h"
#include "Base/Thread.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <algorithm>

namespace VARO {

namespace {

struct DebugGeometry
{
    VertexBuffer::PrimitiveType primitive = VertexBuffer::kLines;
    std::vector<Vector3> positions;
    std::vector<u32> indices;
};

// The marker reaches s from the centre along each axis: at the origin with s = 0.5 the first line
// runs from (0.5, 0.5, 0) to (-0.5, -0.5, 0).
DebugGeometry PointMarker(const Vector3& p, float s)
{
    // Two crosses, one in the x-y plane and one in the x-z plane.
    DebugGeometry marker;
    marker.positions = {p + Vector3(s, s, 0),  p + Vector3(-s, -s, 0), p + Vector3(s, -s, 0),  p + Vector3(-s, s, 0),
                        p + Vector3(s, 0, s),  p + Vector3(-s, 0, -s), p + Vector3(s, 0, -s),  p + Vector3(-s, 0, s)};
    marker.indices = {0, 1, 2, 3, 4, 5, 6, 7};
    return marker;
}

DebugGeometry LineSegment(const Vector3& from, const Vector3& to)
{
    return {VertexBuffer::kLines, {from, to}, {0, 1}};
}

// Three vertices are enough for the closed strip, because the last index returns to vertex 0.
DebugGeometry TriangleOutline(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return {VertexBuffer::kLineStrip, {a, b, c}, {0, 1, 2, 0}};
}

// Null when the renderer cannot make the buffer.
RefPointer<VertexBuffer> MakeDebugBuffer(Render* render, const DebugGeometry& geometry, const Color& color)
{
    ObjectFactory* factory = render ? render->GetObjectFactory() : nullptr;
    if (factory == nullptr)
        return nullptr;
    VertexBuffer::CreateArgs args;
    args.vertexCount = static_cast<u32>(geometry.positions.size());
    args.indexCount = static_cast<u32>(geometry.indices.size());
    args.frameCount = 0;
    args.dynamic = false;
    args.normals = false;
    args.colorFrameCount = 1;
    const RefPointer<VertexBuffer> buffer = factory->Make<VertexBuffer>(&args);
    if (!buffer)
        return nullptr;
    std::vector<float> positions;
    std::vector<float> colors;
    for (const Vector3& position : geometry.positions)
    {
        positions.insert(positions.end(), {position.x, position.y, position.z});
        colors.insert(colors.end(), {color.r, color.g, color.b, color.a});
    }
    buffer->SetPrimitiveType(geometry.primitive);
    buffer->SetPositions(positions.data(), 0, args.vertexCount, 0);
    buffer->SetColors(colors.data(), 0, args.vertexCount, 0);
    buffer->SetIndices(geometry.indices.data(), 0, args.indexCount, 0);
    return buffer;
}

} // namespace

RenderVisualDebugger::RenderVisualDebugger(VARO::Render* renderer, Material* material)
    : shapeRender(renderer), shapeMaterial(material)
{
}

RenderVisualDebugger::~RenderVisualDebugger() = default;

RenderVisualDebugger::Section* RenderVisualDebugger::FindSection(u32 key)
{
    for (Section& section : sections)
        if (section.key == key)
            return &section;
    return nullptr;
}

// An id of 0 asks for a new one, one above the highest in the section: ids 2 and 5 give 6, an
// empty section gives 1. An unknown nonzero id is created as given. Shapes marked for removal
// still count until Render erases them, and an erased highest id can be handed out again.
RenderVisualDebugger::VDBShape& RenderVisualDebugger::FindOrCreateShape(u32 key, u32 id)
{
    Section* section = FindSection(key);
    if (section == nullptr)
    {
        sections.push_back(Section{key, {}});
        section = &sections.back();
    }
    Shapes& shapes = section->shapes;
    if (id != 0)
    {
        for (VDBShape& shape : shapes)
            if (shape.id == id)
                return shape;
    }
    else
    {
        for (const VDBShape& shape : shapes)
            id = std::max(id, shape.id);
        ++id;
    }
    VDBShape created;
    created.id = id;
    shapes.push_back(created);
    return shapes.back();
}

u32 RenderVisualDebugger::AddRequest(u32 section, u32 id, u32 kind, const VDBShape& values)
{
    std::lock_guard<std::recursive_mutex> guard(shapesLock);
    VDBShape& shape = FindOrCreateShape(section, id);
    // The newest request replaces a pending one, even a removal, so a shape added again before the
    // next Render survives. Off the main thread the old mesh stays in place until then.
    shape.pending = kind;
    shape.a = values.a;
    shape.b = values.b;
    shape.c = values.c;
    shape.color = values.color;
    shape.size = values.size;
    if (Thread::IsMainThread())
        BuildShape(shape);
    return shape.id;
}

u32 RenderVisualDebugger::AddPoint(u32 section, u32 id, const Vector3& position, const Color& color, float size)
{
    VDBShape values;
    values.a = position;
    values.color = color;
    values.size = size;
    return AddRequest(section, id, VDBShape::kBuildPoint, values);
}

u32 RenderVisualDebugger::AddLine(u32 section, u32 id, const Vector3& from, const Vector3& to, const Color& color)
{
    VDBShape values;
    values.a = from;
    values.b = to;
    values.color = color;
    return AddRequest(section, id, VDBShape::kBuildLine, values);
}

u32 RenderVisualDebugger::AddTriangle(u32 section, u32 id, const Vector3& a, const Vector3& b, const Vector3& c,
                                      const Color& color)
{
    VDBShape values;
    values.a = a;
    values.b = b;
    values.c = c;
    values.color = color;
    return AddRequest(section, id, VDBShape::kBuildTriangle, values);
}

void RenderVisualDebugger::BuildShape(VDBShape& shape)
{
    DebugGeometry geometry;
    Material* material = shapeMaterial.Get();
    switch (shape.pending)
    {
    case VDBShape::kBuildPoint:
        geometry = PointMarker(shape.a, shape.size);
        break;
    case VDBShape::kBuildLine:
        geometry = LineSegment(shape.a, shape.b);
        break;
    case VDBShape::kBuildTriangle:
        geometry = TriangleOutline(shape.a, shape.b, shape.c);
        // The outline is drawn without the shared material; points and lines use it.
        material = nullptr;
        break;
    // Nothing pending, or only a removal: the mesh stays as it is, which lets Render call this for
    // every shape each frame.
    default:
        return;
    }
    // Cleared before the buffer is tried, so a failed build is not repeated every frame but waits
    // for a new request.
    shape.pending = VDBShape::kNothing;
    // A buffer the renderer cannot make leaves the shape undrawn rather than showing stale geometry.
    const RefPointer<VertexBuffer> buffer = MakeDebugBuffer(shapeRender.Get(), geometry, shape.color);
    shape.mesh = buffer ? Make<SingleMesh>(material, buffer.Get()) : nullptr;
}

void RenderVisualDebugger::RemoveShape(u32 key, u32 id)
{
    std::lock_guard<std::recursive_mutex> guard(shapesLock);
    Section* section = FindSection(key);
    if (section == nullptr)
        return;
    Shapes& shapes = section->shapes;
    const auto found = std::find_if(shapes.begin(), shapes.end(), [id](const VDBShape& shape) { return shape.id == id; });
    if (found == shapes.end())
        return;
    // Erasing can drop the last reference to a mesh and its buffer, so other threads leave that to
    // Render.
    if (Thread::IsMainThread())
        shapes.erase(found);
    else
        found->pending = VDBShape::kRemove;
}

u32 RenderVisualDebugger::CreateShapeId(u32 section)
{
    std::lock_guard<std::recursive_mutex> guard(shapesLock);
    // The empty shape stays in the section to hold the id, so the next call gets a different one.
    return FindOrCreateShape(section, 0).id;
}

void RenderVisualDebugger::ClearSection(u32 key)
{
    std::lock_guard<std::recursive_mutex> guard(shapesLock);
    Section* section = FindSection(key);
    if (section == nullptr)
        return;
    if (Thread::IsMainThread())
    {
        // The section itself stays, empty, and its new ids start at 1 again.
        section->shapes.clear();
        return;
    }
    for (VDBShape& shape : section->shapes)
        shape.pending = VDBShape::kRemove;
}

void RenderVisualDebugger::ClearAll()
{
    std::lock_guard<std::recursive_mutex> guard(shapesLock);
    // ClearSection takes the lock again, which needs the recursive mutex; it leaves the list of
    // sections alone, so the loop stays valid.
    for (Section& section : sections)
        ClearSection(section.key);
}

u32 RenderVisualDebugger::SetShapeMesh(u32 section, u32 id, SingleMesh* mesh)
{
    std::lock_guard<std::recursive_mutex> guard(shapesLock);
    VDBShape& shape = FindOrCreateShape(section, id);
    shape.mesh = mesh;
    // Drops a waiting build or removal, which would otherwise replace or erase the mesh just set.
    shape.pending = VDBShape::kNothing;
    return shape.id;
}

void RenderVisualDebugger::Render(RenderQueue* queue, const Matrix3D& world)
{
    std::lock_guard<std::recursive_mutex> guard(shapesLock);
    for (Section& section : sections)
    {
        Shapes& shapes = section.shapes;
        std::erase_if(shapes, [](const VDBShape& shape) { return shape.pending == VDBShape::kRemove; });
        for (VDBShape& shape : shapes)
        {
            // Requests are built even when there is no queue to draw them.
            BuildShape(shape);
            if (shape.mesh && queue)
                queue->Add(shape.mesh.Get(), world, 0.0f, 0, 1.0f);
        }
    }
}

} // namespace VARO
