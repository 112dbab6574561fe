/*
 * Builds one vertex buffer of plain placed boxes and reuses it when the same list of boxes comes
 * again. GetBuffer turns the list into a byte key and looks it up; on a miss, MakeBuffer sizes the
 * buffer, has WriteBox fill the arrays box by box, and uploads them.
 */
#include "KIVLib/BuildingView/CoarseBrickBoxes.h"

#include "Render/OpenGLRender/Render.h"

#include <cmath>
#include <cstdint>

namespace VARO {

namespace {

// Boxes placed closer than this (in centimetres, or as a rotation's component) count as one.
constexpr double kCoarseBoxStep = 1.0 / 65536.0;

void AppendCoarseBoxValue(std::string& key, float value)
{
    // Rounds to whole steps, so 1.5 becomes 98304 and 0.000005 becomes 0. Each value takes a fixed
    // eight bytes, so neighbouring values cannot run together in the key.
    const auto step = static_cast<std::int64_t>(std::llround(static_cast<double>(value) / kCoarseBoxStep));
    key.append(reinterpret_cast<const char*>(&step), sizeof(step));
}

struct CoarseBoxFace
{
    // Each face has its own normal, so corners are repeated per face: 24 vertices a box instead of
    // 8.
    Vector3 normal;
    // Corner numbers: bit 0 picks max x, bit 1 max y, bit 2 max z.
    u32 corners[4];
};

// Counter-clockwise seen from outside, as the brick meshes are.
const CoarseBoxFace kCoarseBoxFaces[6] = {
    {Vector3(-1.0f, 0.0f, 0.0f), {0, 4, 6, 2}}, {Vector3(1.0f, 0.0f, 0.0f), {1, 3, 7, 5}},
    {Vector3(0.0f, -1.0f, 0.0f), {0, 1, 5, 4}}, {Vector3(0.0f, 1.0f, 0.0f), {2, 6, 7, 3}},
    {Vector3(0.0f, 0.0f, -1.0f), {0, 2, 3, 1}}, {Vector3(0.0f, 0.0f, 1.0f), {4, 5, 7, 6}},
};

} // namespace

// The order of the boxes is part of the key: the same boxes listed differently get a buffer of
// their own.
std::string CoarseBrickBoxes::KeyOf(const std::vector<Box>& boxes)
{
    std::string key;
    key.reserve(boxes.size() * 22 * sizeof(std::int64_t));
    for (const Box& box : boxes)
    {
        for (const Vector3& corner : {box.bounds.min, box.bounds.max})
        {
            AppendCoarseBoxValue(key, corner.x);
            AppendCoarseBoxValue(key, corner.y);
            AppendCoarseBoxValue(key, corner.z);
        }
        for (float value : box.placement.m)
            AppendCoarseBoxValue(key, value);
    }
    return key;
}

void CoarseBrickBoxes::WriteBox(const Box& box, u32 firstVertex, float* positions, float* normals,
                                u32* indices)
{
    const Vector3& low = box.bounds.min;
    const Vector3& high = box.bounds.max;
    for (const CoarseBoxFace& face : kCoarseBoxFaces)
    {
        // Only rotated, because a direction must not take on the placement's translation.
        const Vector3 normal = face.normal.GetRotated(box.placement);
        for (u32 corner : face.corners)
        {
            // Corner 5 has bits 0 and 2 set: max x, min y, max z.
            const Vector3 local((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                                (corner & 4) ? high.z : low.z);
            const Vector3 placed = local * box.placement;
            *positions++ = placed.x;
            *positions++ = placed.y;
            *positions++ = placed.z;
            *normals++ = normal.x;
            *normals++ = normal.y;
            *normals++ = normal.z;
        }
        // Two triangles share the diagonal from 0 to 2 and keep the face's winding. The second
        // face of the first box gets 4, 5, 6, 4, 6, 7.
        for (u32 k : {0u, 1u, 2u, 0u, 2u, 3u})
            *indices++ = firstVertex + k;
        firstVertex += 4;
    }
}

const BoundingBox* CoarseBrickBoxes::FindBounds(u32 designID) const
{
    const auto found = boundsOfDesign.find(designID);
    return found != boundsOfDesign.end() ? &found->second : nullptr;
}

RefPointer<VertexBuffer> CoarseBrickBoxes::GetBuffer(Render& render, const std::vector<Box>& boxes)
{
    if (boxes.empty())
        return nullptr;
    std::string key = KeyOf(boxes);
    // On a hit render is not used at all; the buffer made earlier is returned.
    if (const auto found = buffers.find(key); found != buffers.end())
        return found->second;
    RefPointer<VertexBuffer> buffer = MakeBuffer(render, boxes);
    // A failed buffer is not remembered, so the next call tries again.
    if (buffer)
        buffers.emplace(std::move(key), buffer);
    return buffer;
}

RefPointer<VertexBuffer> CoarseBrickBoxes::MakeBuffer(Render& render, const std::vector<Box>& boxes)
{
    if (boxes.empty())
        return nullptr;
    const auto vertexCount = static_cast<u32>(boxes.size() * kVerticesPerBox);
    const auto indexCount = static_cast<u32>(boxes.size() * kIndicesPerBox);
    VertexBuffer::CreateArgs args;
    args.vertexCount = vertexCount;
    args.indexCount = indexCount;
    args.normals = true;
    args.clientCopy = false;
    // 16-bit indices reach vertex 65535. At 24 vertices a box, 2730 boxes (65520 vertices) still
    // fit and 2731 (65544) need wide indices.
    args.shortIndices = vertexCount <= 65536;
    ObjectFactory* factory = render.GetObjectFactory();
    RefPointer<VertexBuffer> buffer = factory ? factory->Make<VertexBuffer>(&args) : nullptr;
    if (!buffer)
        return nullptr;
    std::vector<float> positions(static_cast<size_t>(vertexCount) * 3);
    std::vector<float> normals(positions.size());
    std::vector<u32> indices(indexCount);
    // Each box writes its own stretch of the arrays: box 2 starts at vertex 48, which is float
    // 144.
    for (size_t n = 0; n < boxes.size(); ++n)
        WriteBox(boxes[n], static_cast<u32>(n * kVerticesPerBox), positions.data() + n * kVerticesPerBox * 3,
                 normals.data() + n * kVerticesPerBox * 3, indices.data() + n * kIndicesPerBox);
    // If one upload is refused the buffer is dropped, so GetBuffer does not store a half-filled
    // one.
    if (!buffer->SetPrimitiveType(VertexBuffer::kTriangles) ||
        !buffer->SetPositions(positions.data(), 0, vertexCount, 0) ||
        !buffer->SetNormals(normals.data(), 0, vertexCount) ||
        !buffer->SetIndices(indices.data(), 0, indexCount, 0))
        return nullptr;
    return buffer;
}

} // namespace VARO
