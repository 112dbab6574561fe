/*
 * Draws a nine-piece image as one vertex buffer of four by four points. Initialize must succeed
 * first, since it makes the buffer and its fixed indices. SetTextureOffset then fills in the
 * texture coordinates and SetSize the positions; they write separate data, so their order is free
 * and either can be repeated alone. Draw submits the buffer as it stands.
 */
#include "UI/StretchableImage.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/Render.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"

namespace VARO {

namespace {

// Two triangles per cell, cells row by row from the top-left.
constexpr u32 GridIndices[StretchableImage::IndexCount] = {
    0, 1,  4, 1, 5, 4,  1, 2,  5,  2, 6, 5,  2, 3,  6,  3, 7,  6,  4,  5,  8,  5,  9,  8,  5,  6,  9,
    6, 10, 9, 6, 7, 10, 7, 11, 10, 8, 9, 12, 9, 13, 12, 9, 10, 13, 10, 14, 13, 10, 11, 14, 11, 15, 14};

} // namespace

StretchableImage::StretchableImage() = default;

StretchableImage::~StretchableImage() = default;

bool StretchableImage::Initialize(Texture* skin, const Vector3& horizontal, const Vector3& vertical,
                                  ControlManager* manager)
{
    if (skin != texture.Get())
        texture = skin;
    horizontalBorders = horizontal;
    verticalBorders = vertical;
    ObjectFactory* factory = manager ? manager->GetObjectFactory() : nullptr;
    if (!factory)
        return false;
    VertexBuffer::CreateArgs args;
    args.vertexCount = VertexCount;
    args.indexCount = IndexCount;
    args.frameCount = 0;
    // The positions and texture coordinates are written again whenever the size or offset changes.
    args.dynamic = true;
    args.normals = false;
    args.colorFrameCount = 0;
    args.textureCoordinateComponents.Append(2);
    vertices = factory->Make<VertexBuffer>(&args);
    if (!vertices)
        return false;
    vertices->SetIndices(GridIndices, 0, IndexCount, 0);
    vertices->SetPrimitiveType(VertexBuffer::kTriangles);
    return true;
}

void StretchableImage::SetTextureOffset(const Vector2& topLeft)
{
    if (!vertices || !texture)
        return;
    const Vector2 storage = texture->GetStorageSize();
    if (storage.x <= 0.0f || storage.y <= 0.0f)
        return;
    const float& left = horizontalBorders.x;
    const float& centre = horizontalBorders.y;
    const float& top = verticalBorders.x;
    const float& middle = verticalBorders.y;
    // The three borders add up to cuts in texels. Borders of 4, 10 and 6 give 0, 4, 14 and 20;
    // from a left offset of 32 in a storage width of 64 the coordinates are 0.5, 0.5625, 0.71875
    // and 0.8125.
    const float columns[4] = {0.0f, left, left + centre, left + centre + horizontalBorders.z};
    const float rows[4] = {0.0f, top, top + middle, top + middle + verticalBorders.z};
    float coordinates[VertexCount * 2];
    for (u32 vertex = 0; vertex < VertexCount; ++vertex)
    {
        coordinates[vertex * 2] = (topLeft.x + columns[vertex % 4]) / storage.x;
        coordinates[vertex * 2 + 1] = (topLeft.y + rows[vertex / 4]) / storage.y;
    }
    vertices->SetTextureCoordinates(coordinates, 0);
}

void StretchableImage::SetSize(const Vector2& size)
{
    if (!vertices)
        return;
    // Only the outer borders count here, as the middle takes what is left. Borders of 4, 10 and 6
    // at width 100 give 0, 4, 94 and 100.
    const float columns[4] = {0.0f, horizontalBorders.x, size.x - horizontalBorders.z, size.x};
    const float rows[4] = {0.0f, verticalBorders.x, size.y - verticalBorders.z, size.y};
    float points[VertexCount * 3];
    for (u32 vertex = 0; vertex < VertexCount; ++vertex)
    {
        points[vertex * 3] = columns[vertex % 4];
        points[vertex * 3 + 1] = rows[vertex / 4];
        points[vertex * 3 + 2] = 0.0f;
    }
    vertices->SetPositions(points, 0, VertexCount, 0);
}

void StretchableImage::Draw(ControlRenderContext& context)
{
    Render* render = context.render;
    // Without a buffer or a texture nothing is drawn and the render state is left alone.
    if (!render || !vertices || !texture)
        return;
    render->EnableBlending(texture->GetAlphaMode() != 0);
    render->SetTexture(texture.Get(), 0);
    render->SetVertexBuffer(vertices.Get());
    render->DrawVertexBuffer();
}

} // namespace VARO
