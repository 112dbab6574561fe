/*
 * Draws a floor grid from two meshes, coloured lines and a textured plane, which are cached
 * between frames. Render finds the eye's height from the view matrix, rebuilds both meshes when
 * something changed or the eye passed through the floor, updates the distance at which lines fade,
 * and queues what exists. Initialize has to run first, because it makes the two plane materials,
 * one for each side of the floor.
 */
#include "Render/OpenGLRender/RenderGrid.h"

#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Render/OpenGLRender/GridMaterial.h"
#include "Render/OpenGLRender/GridTexturedSemitransparentMaterial.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/TexturedMaterial.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Directory.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace VARO {

namespace {

constexpr u32 kAssetsFolder = 9;
// The plane's depth in the queue, behind the lines' 0.
constexpr float kPlaneDepth = 1.0f;
// Lines fade out before neighbouring lines come closer on screen than this (pixels).
constexpr float kSmallestLineGap = 5.0f;
// The fade starts at this share of its end.
constexpr float kFadeStartShare = 0.45f;
constexpr const char* kFadeShaderName = "Shaders/Grid.sh";
// The lines' fade needs the eye's height above the floor; an eye on the floor sees
// the rows as if from just above it.
constexpr float kLowestEyeHeight = 0.5f;

// The nearer whole number, an exact half upwards; never negative.
u32 RoundToCells(float size)
{
    // 2.5 gives 3 and 2.4 gives 2. A negative or NaN size fails the comparison below and gives 0,
    // which keeps it out of the unsigned conversion.
    const float rounded = std::floor(size + 0.5f);
    return rounded > 0.0f ? static_cast<u32>(rounded) : 0;
}

RefPointer<VertexBuffer> MakeBuffer(Render* render, VertexBuffer::CreateArgs& args)
{
    return render->GetObjectFactory()->Make<VertexBuffer>(&args);
}

MaterialColor WhiteUnshiny()
{
    MaterialColor colors;
    colors.diffuse = colors.ambient = colors.specular = colors.emissive = Color::White();
    colors.shininess = 0.0f;
    return colors;
}

} // namespace

// The line material exists from construction on, so LoadFadeShader can attach a shader to it and
// lines can be built whether or not that shader loads.
RenderGrid::RenderGrid() : lineMaterial(new GridMaterial()) {}

RenderGrid::~RenderGrid() = default;

Material* RenderGrid::GetPlaneMaterialAbove() const
{
    return planeMaterialAbove.Get();
}

Material* RenderGrid::GetPlaneMaterialBelow() const
{
    return planeMaterialBelow.Get();
}

bool RenderGrid::Initialize(VARO::Render* render)
{
    RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(kAssetsFolder, true);
    if (!assets)
        return false;
    Texture::LoadArgs2D args;
    // Mipmapped, so the tile's thin lines blend into one tone with distance rather than speckle.
    args.create.mipMode = 1;
    args.path.SetFromElement(assets.Get());
    if (!args.path.Append(String(kTextureName)))
        return false;
    const RefPointer<Texture> texture = render->GetObjectFactory()->Make<Texture>(&args);
    if (!texture)
        return false;
    LoadFadeShader(render, assets.Get());
    const MaterialColor colors = WhiteUnshiny();
    planeMaterialAbove = Make<TexturedMaterial>(colors, texture.Get());
    planeMaterialBelow = Make<GridTexturedSemitransparentMaterial>(colors, texture.Get());
    return planeMaterialBelow != nullptr;
}

void RenderGrid::LoadFadeShader(VARO::Render* render, Directory* assets)
{
    // Without shaders (or the file) the lines simply do not fade.
    if (!render->SupportsShaders())
        return;
    Shader::LoadArgs args;
    args.path.SetFromElement(assets);
    if (!args.path.Append(String(kFadeShaderName)))
        return;
    const RefPointer<Shader> shader = render->GetObjectFactory()->Make<Shader>(&args);
    if (!shader)
        return;
    lineMaterial->SetFadeShader(shader.Get());
}

// The floor is never drawn above 0: a height of 2 is drawn at 0, while -1.5 stays -1.5.
float RenderGrid::GetDrawnHeight() const
{
    return height < 0.0f ? height : 0.0f;
}

void RenderGrid::Render(VARO::Render* render, u32 queueId)
{
    RenderQueue* queue = render->GetRenderQueue(queueId);
    Matrix3D eye;
    // The inverse of the view matrix places the eye in the world, so its translation is the eye's
    // position.
    eye.Invert(render->GetViewMatrix());
    const float eyeHeight = eye.GetTranslation().y;

    // True once the eye is strictly on the other side from where it was at the last rebuild,
    // because the plane's material and winding depend on the side. With the floor at 0 and a last
    // height of 3, an eye at 0 changes nothing yet, and one at -1 triggers the rebuild.
    const bool crossed =
        (height > lastEyeHeight && eyeHeight > height) || (lastEyeHeight > height && height > eyeHeight);
    if (dirty || stepChanged || crossed)
        Rebuild(render, eyeHeight);
    // Runs on every call, unlike the rebuild, since the fade also depends on the projection and
    // the viewport.
    UpdateLineFade(render, eyeHeight);

    if (!queue)
        return;
    // An eye exactly at the floor's height counts as below, the same choice Rebuild makes for the
    // material.
    const s32 layer = eyeHeight > height ? kLayerAbove : kLayerBelow;
    const Matrix3D identity;
    if (lineMesh)
        queue->AddTransparent(lineMesh.Get(), identity, 0.0f, layer, 1.0f);
    // Neither writes depth: the plane counts as farther so that it is drawn first and the
    // lines show on top of it.
    if (planeMesh)
        queue->AddTransparent(planeMesh.Get(), identity, kPlaneDepth, layer, 1.0f);
}

void RenderGrid::Rebuild(VARO::Render* render, float eyeHeight)
{
    // Dropped before building, so that a buffer that cannot be made, or a plane left out on
    // purpose, leaves null for Render to skip instead of the old geometry.
    lineMesh = nullptr;
    planeMesh = nullptr;
    // Far away the plane is left out and only the thinned lines remain.
    if (step < 2)
    {
        Material* planeMaterial = eyeHeight > height ? static_cast<Material*>(planeMaterialAbove.Get())
                                                     : static_cast<Material*>(planeMaterialBelow.Get());
        UpdatePlaneMesh(render, eyeHeight, planeMaterial, area);
    }
    UpdateLineMesh(render, lineColor, lineMaterial.Get(), area, step);
    // Cleared even if a buffer could not be made, so a failure is not repeated on each frame.
    dirty = false;
    stepChanged = false;
    lastEyeHeight = eyeHeight;
}

void RenderGrid::UpdateLineFade(VARO::Render* render, float eyeHeight)
{
    // A row d away from an eye h above the floor lies spacing · pixels · h / d² pixels
    // from the next row on screen, pixels being the projection's scale at distance 1.
    const float spacing = static_cast<float>(step) * lineUnit * 4.0f;
    const float above = std::max(std::fabs(eyeHeight - GetDrawnHeight()), kLowestEyeHeight);
    // Element 5 is the projection's vertical scale, and half the viewport height turns it into
    // pixels: a scale of 1 and a height of 1000 give 500. The absolute value allows for a
    // rectangle with negative height.
    const float pixels =
        render->GetProjectionMatrix().m[5] * std::fabs(render->GetViewport().GetHeight()) * 0.5f;
    // This is the row formula above solved for d at the smallest allowed gap. With spacing 4,
    // pixels 500 and the eye 2 above, 4 · 500 · 2 / 5 is 800, so the fade ends at about 28.3 and
    // starts at about 12.7.
    const float end = std::sqrt(spacing * pixels * above / kSmallestLineGap);
    // Written as a negated comparison so that NaN, from the root of a negative number, is caught
    // along with 0, which an empty viewport gives.
    if (!(end > 0.0f) || !std::isfinite(end))
    {
        lineMaterial->SetFade(0.0f, 0.0f);
        return;
    }
    lineMaterial->SetFade(kFadeStartShare * end, end);
}

void RenderGrid::UpdateLineMesh(VARO::Render* render, const Color& color, Material* material,
                                const Rect& cells, u32 lineStep)
{
    RefPointer<VertexBuffer> buffer = CreateLineVertexBuffer(render, color, cells, lineStep);
    if (buffer)
        lineMesh = Make<SingleMesh>(material, buffer.Get());
}

void RenderGrid::UpdatePlaneMesh(VARO::Render* render, float eyeHeight, Material* material, const Rect& cells)
{
    RefPointer<VertexBuffer> buffer = CreatePlaneVertexBuffer(render, eyeHeight, cells);
    if (buffer)
        planeMesh = Make<SingleMesh>(material, buffer.Get());
}

RefPointer<VertexBuffer> RenderGrid::CreateLineVertexBuffer(VARO::Render* render, const Color& color,
                                                            const Rect& cells, u32 lineStep) const
{
    // The step is a divisor below, so 0 is treated as 1.
    if (lineStep == 0)
        lineStep = 1;
    const u32 width = RoundToCells(cells.GetWidth());
    const u32 depth = RoundToCells(cells.GetHeight());
    // One more line than there are whole steps, to close the last one. A depth of 20 with step 4
    // gives 6 rows, a width of 10 gives 3 columns, and with two ends per line that makes 18
    // vertices.
    const u32 rows = depth / lineStep + 1;
    const u32 columns = width / lineStep + 1;
    const u32 count = 2 * (rows + columns);
    const float y = GetDrawnHeight();
    const float spacing = static_cast<float>(lineStep) * lineUnit * 4.0f;

    VertexBuffer::CreateArgs args;
    args.vertexCount = count;
    args.indexCount = count;
    args.frameCount = 0;
    args.dynamic = dynamicBuffers;
    args.normals = false;
    args.colorFrameCount = 1;
    RefPointer<VertexBuffer> buffer = MakeBuffer(render, args);
    if (!buffer)
        return buffer;
    buffer->SetPrimitiveType(VertexBuffer::kLines);

    const float left = cells.min.x * kCellSize;
    const float right = cells.max.x * kCellSize;
    // The rectangle's y axis is the world's z axis.
    const float near = cells.min.y * kCellSize;
    const float far = cells.max.y * kCellSize;
    std::vector<float> positions;
    positions.reserve(static_cast<std::size_t>(count) * 3);
    const auto add = [&positions](float px, float py, float pz) {
        positions.push_back(px);
        positions.push_back(py);
        positions.push_back(pz);
    };
    // Rows run along x and columns along z. Both ends of a line are added together because the
    // line primitive takes vertices in pairs.
    float z = near;
    for (u32 row = 0; row < rows; ++row, z += spacing)
    {
        add(left, y, z);
        add(right, y, z);
    }
    float x = left;
    for (u32 column = 0; column < columns; ++column, x += spacing)
    {
        add(x, y, near);
        add(x, y, far);
    }
    buffer->SetPositions(positions.data(), 0, count, 0);

    // No two lines share a vertex, so the indices simply count up, and each vertex carries the
    // same colour.
    std::vector<float> colors;
    colors.reserve(static_cast<std::size_t>(count) * 4);
    std::vector<u32> indices(count);
    for (u32 index = 0; index < count; ++index)
    {
        colors.insert(colors.end(), {color.r, color.g, color.b, color.a});
        indices[index] = index;
    }
    buffer->SetColors(colors.data(), 0, count, 0);
    buffer->SetIndices(indices.data(), 0, count, 0);
    return buffer;
}

RefPointer<VertexBuffer> RenderGrid::CreatePlaneVertexBuffer(VARO::Render* render, float eyeHeight,
                                                             const Rect& cells) const
{
    // The rounded sizes serve only the texture repeat; the corners below use the rectangle as it
    // is.
    const float width = static_cast<float>(RoundToCells(cells.GetWidth()));
    const float depth = static_cast<float>(RoundToCells(cells.GetHeight()));
    const float y = GetDrawnHeight();

    VertexBuffer::CreateArgs args;
    args.vertexCount = 4;
    args.indexCount = 4;
    args.frameCount = 0;
    args.dynamic = dynamicBuffers;
    args.normals = false;
    args.colorFrameCount = 0;
    args.textureCoordinateComponents.Append(2);
    RefPointer<VertexBuffer> buffer = MakeBuffer(render, args);
    if (!buffer)
        return buffer;
    buffer->SetPrimitiveType(VertexBuffer::kTriangleStrip);

    const float x0 = cells.min.x * kCellSize;
    const float x1 = cells.max.x * kCellSize;
    const float z0 = cells.min.y * kCellSize;
    const float z1 = cells.max.y * kCellSize;
    // The strip's winding turns with the eye's side, so it always faces the eye.
    const float above[] = {x1, y, z1, x1, y, z0, x0, y, z0, x0, y, z1};
    // The same corners with x0 and x1 exchanged, which reverses the winding.
    const float below[] = {x0, y, z1, x0, y, z0, x1, y, z0, x1, y, z1};
    buffer->SetPositions(eyeHeight > height ? above : below, 0, 4, 0);
    // The tile repeats twice per cell.
    const float coordinates[] = {2.0f * width, 2.0f * depth, 2.0f * width, 0.0f,
                                 0.0f,         0.0f,         0.0f,         2.0f * depth};
    buffer->SetTextureCoordinates(coordinates, 0);
    // The corners are stored going round the rectangle, but a strip needs them in zigzag. This
    // order gives the triangles 0, 1, 3 and 1, 3, 2, which together fill it; 0, 1, 2, 3 would
    // overlap and leave a gap.
    const u32 indices[] = {0, 1, 3, 2};
    buffer->SetIndices(indices, 0, 4, 0);
    return buffer;
}

} // namespace VARO
