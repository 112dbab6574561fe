/*
 * Holds what the screen-space effects share: shader loading, render targets, the screen quad and
 * the passes that draw with them. Initialize makes the quad, Resize loads the shaders on first use
 * and makes the targets, BeginScene binds and clears the scene target, and a derived Render then
 * composes the picture. A screen pass runs between SetUpScreen and Restore, because the quad's
 * positions are in pixels and need the projection set there. When a target or the shaders cannot
 * be made, all targets are released, which by default also turns RedirectsScene off.
 */
#include "Render/OpenGLRender/PostProcessingEffect.h"

#include "Base/AString.h"
#include "Base/ObjectFactory.h"
#include "Base/TraceHook.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/SceneNormalsMaterial.h"
#include "Render/OpenGLRender/SceneNormalsRoundEdgeMaterial.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <cmath>
#include <typeinfo>

namespace VARO {

namespace {

constexpr u32 kQuadVertices = 4;
constexpr u32 kColorTargetFormat = 0x40000420u;
constexpr float kNormalsFlushValue = 0.02f;

// Answers null when there is no factory, so callers check one result for both a missing renderer
// and a failed creation.
template <class Wanted, class Args> RefPointer<Wanted> CreateThrough(ObjectFactory* factory, Args& args)
{
    if (!factory)
        return RefPointer<Wanted>();
    return factory->template Make<Wanted>(&args);
}

} // namespace

// The renderer and the shader directory are kept as plain pointers and must outlive the effect;
// only the round-edge directory is held by reference.
PostProcessingEffect::PostProcessingEffect(VARO::Render* effectRender, Directory* shaders, bool useRoundEdges,
                                           Directory* roundEdgeShaders)
    : render(effectRender), shaderDirectory(shaders), roundEdgeShaderDirectory(roundEdgeShaders),
      roundEdges(useRoundEdges)
{
}

PostProcessingEffect::~PostProcessingEffect() = default;

bool PostProcessingEffect::Initialize()
{
    VertexBuffer::CreateArgs args;
    args.vertexCount = kQuadVertices;
    args.indexCount = kQuadVertices;
    // Two coordinate sets of two components each: set 0 maps the picture, set 1 is filled by
    // SetRandomMapCoordinates.
    args.textureCoordinateComponents.Append(2);
    args.textureCoordinateComponents.Append(2);
    quad = CreateThrough<VertexBuffer>(render ? render->GetObjectFactory() : nullptr, args);
    if (!quad)
        return false;
    // As a strip, 0-1-2 and 1-2-3 make the two triangles. This relies on the corner order top
    // left, top right, bottom left, bottom right used by the position and coordinate setters.
    const u32 indices[kQuadVertices] = {0, 1, 2, 3};
    quad->SetIndices(indices, 0, kQuadVertices, 0);
    quad->SetPrimitiveType(VertexBuffer::kTriangleStrip);
    return true;
}

void PostProcessingEffect::Resize(const Vector2&, const Vector2& targetSize)
{
    // Leaves the quad unmapped; effects that draw with it override this and call MapQuad as well.
    MakeSceneTarget(targetSize);
}

void PostProcessingEffect::ReleaseRenderTargets()
{
    sceneTarget = nullptr;
}

void PostProcessingEffect::BeginScene(const Color& clearColor)
{
    // Needs a renderer and a scene target, so call it only while RedirectsScene is true.
    render->SetRenderTarget(sceneTarget.Get());
    render->SetClearColor(clearColor);
    render->Clear(VARO::Render::kClearColor | VARO::Render::kClearDepth | VARO::Render::kClearStencil);
}

bool PostProcessingEffect::PrepareShaders()
{
    if (!shadersTried)
    {
        // Set before loading, so that a failure is remembered and not repeated at every resize.
        // Calling LoadShaders directly does not change the remembered answer.
        shadersTried = true;
        shadersReady = LoadShaders();
    }
    return shadersReady;
}

bool PostProcessingEffect::HasShaderFiles() const
{
    // Only looks for the files and compiles nothing. An effect that lists no files passes.
    for (const ShaderFile& file : GetShaderFiles())
    {
        Directory* directory = file.fromRoundEdgeDirectory ? roundEdgeShaderDirectory.Get() : shaderDirectory;
        if (!directory || !directory->FileExists(String(file.name)))
            return false;
    }
    return true;
}

PostProcessingEffect::ShaderFile PostProcessingEffect::GetNormalsShaderFile() const
{
    return roundEdges ? ShaderFile{"RENormals.sh", true} : ShaderFile{"Normals.sh", false};
}

RefPointer<Shader> PostProcessingEffect::LoadShader(const String& fileName, Shader* current,
                                                    bool fromRoundEdgeDirectory)
{
    Directory* directory = fromRoundEdgeDirectory ? roundEdgeShaderDirectory.Get() : shaderDirectory;
    if (!directory || !render)
        return RefPointer<Shader>();
    Shader::LoadArgs args;
    args.path.SetFromElement(directory);
    args.reload = true;
    RefPointer<Shader> loaded;
    // A path that cannot be built ends like a failed load: the caller gets back the shader it
    // already had, or null if it had none.
    if (args.path.Append(fileName))
        loaded = CreateThrough<Shader>(render->GetObjectFactory(), args);
    return loaded ? loaded : RefPointer<Shader>(current);
}

void PostProcessingEffect::SetQuadPositions(const Rect& rect)
{
    // Whole pixels only: an edge at 10.7 moves to 10, and one at -0.5 moves to -1.
    const float left = std::floor(rect.min.x);
    const float top = std::floor(rect.min.y);
    const float right = std::floor(rect.max.x);
    const float bottom = std::floor(rect.max.y);
    const float positions[kQuadVertices * 3] = {left, top,    0.0f, right, top,    0.0f,
                                                left, bottom, 0.0f, right, bottom, 0.0f};
    if (quad)
        quad->SetPositions(positions, 0, kQuadVertices, 0);
}

void PostProcessingEffect::SetQuadTextureCoordinates(const Rect& rect)
{
    const float coordinates[kQuadVertices * 2] = {rect.min.x, rect.min.y, rect.max.x, rect.min.y,
                                                  rect.min.x, rect.max.y, rect.max.x, rect.max.y};
    if (quad)
        quad->SetTextureCoordinates(coordinates, 0);
}

RefPointer<Texture> PostProcessingEffect::MakeTarget(const Vector2& size, u32 format)
{
    Texture::RenderTargetCreateArgs2D args;
    args.format = format;
    args.depthBuffer = true;
    args.wrap = Texture::kWrapClampToEdge;
    args.alphaMode = 0;
    // Converting a negative float to an unsigned integer is undefined, so such sizes become 0.
    // Fractions are cut off: 640.9 gives 640.
    args.width = size.x > 0.0f ? static_cast<u32>(size.x) : 0;
    args.height = size.y > 0.0f ? static_cast<u32>(size.y) : 0;
    return CreateThrough<Texture>(render ? render->GetObjectFactory() : nullptr, args);
}

bool PostProcessingEffect::MakeSceneTarget(const Vector2& targetSize)
{
    // Shaders come first: without them the scene must not be redirected into a target that nothing
    // would compose.
    if (!PrepareShaders())
    {
        ReleaseRenderTargets();
        String line("PostProcessingEffect: ");
        line.Append(GetName());
        line.Append(String(" has no shaders and draws nothing"));
        Trace(line);
        return false;
    }
    sceneTarget = MakeTarget(targetSize, kColorTargetFormat);
    if (sceneTarget)
        return true;
    DropTargets("scene");
    return false;
}

void PostProcessingEffect::DropTargets(const char* what)
{
    // A virtual call, so the targets of the derived effect go too and not just the scene target.
    ReleaseRenderTargets();
    String line("PostProcessingEffect: ");
    line.Append(GetName());
    line.Append(String(" has no "));
    line.Append(String(what));
    line.Append(String(" target and draws nothing"));
    Trace(line);
}

void PostProcessingEffect::MapQuad(const Vector2& viewSize, const Vector2& storageSize)
{
    // Avoids dividing by zero; the quad keeps its earlier mapping.
    if (storageSize.x <= 0.0f || storageSize.y <= 0.0f)
        return;
    // The storage may be larger than the view, so only the used part is sampled, with v running
    // downwards from 1 at the top edge. A view of 800 by 600 in a storage of 1024 by 1024 gives u
    // from 0 to 0.78125 and v from 1 to 424 / 1024 = 0.4140625.
    SetQuadTextureCoordinates(
        Rect(0.0f, 1.0f, viewSize.x / storageSize.x, (storageSize.y - viewSize.y) / storageSize.y));
    SetQuadPositions(Rect(0.0f, 0.0f, viewSize.x, viewSize.y));
}

void PostProcessingEffect::SetRandomMapCoordinates()
{
    // Spreads the whole map once over the quad, whatever the view's size. The quad is used
    // unchecked, so Initialize must have succeeded.
    const float coordinates[kQuadVertices * 2] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    quad->SetTextureCoordinates(coordinates, 1);
}

RefPointer<Texture> PostProcessingEffect::LoadRandomVectorTexture()
{
    if (!shaderDirectory || !render)
        return RefPointer<Texture>();
    Texture::LoadArgs2D args;
    args.path.SetFromElement(shaderDirectory);
    args.create.alphaMode = 2;
    if (!args.path.Append(String("SSAOVectorTexture.png")))
        return RefPointer<Texture>();
    return CreateThrough<Texture>(render->GetObjectFactory(), args);
}

bool PostProcessingEffect::LoadNormalsShader(RefPointer<Shader>& normalsShader,
                                             RefPointer<Material>& normalsMaterial)
{
    const ShaderFile file = GetNormalsShaderFile();
    normalsShader = LoadShader(String(file.name), normalsShader.Get(), file.fromRoundEdgeDirectory);
    if (!normalsShader)
        return false;
    // The material is made anew even when a failed reload kept the old shader. When no shader is
    // there at all, the caller's material is left as it was.
    if (roundEdges)
        normalsMaterial = Make<SceneNormalsRoundEdgeMaterial>(render, normalsShader.Get());
    else
        normalsMaterial = Make<SceneNormalsMaterial>(render, normalsShader.Get());
    return true;
}

Texture* PostProcessingEffect::SceneDepthBuffer()
{
    return render->GetDepthBuffer(sceneTarget.Get());
}

PostProcessingEffect::SavedScreen PostProcessingEffect::SetUpScreen(Texture* texture)
{
    // Read before anything below changes them. The values follow the member order of SavedScreen:
    // scissor, viewport, projection, view.
    SavedScreen saved{render->GetScissor(), render->GetViewport(), render->GetProjectionMatrix(),
                      render->GetViewMatrix()};
    const Vector2 size = texture->GetSize();
    const Rect screen(0.0f, 0.0f, size.x, size.y);
    render->SetViewport(screen);
    render->SetScissor(screen);
    render->SetViewMatrix(Matrix3D());
    // One unit is one pixel of the texture, which is what the positions from MapQuad expect.
    Matrix3D orthographic;
    orthographic.SetOrthographic(screen, -1.0f, 1.0f);
    render->SetProjectionMatrix(orthographic);
    render->SetCullMode(VARO::Render::kCullNone);
    render->EnableDepthTest(false);
    return saved;
}

void PostProcessingEffect::Restore(const SavedScreen& saved)
{
    // Culling and depth testing are set to fixed values, not to what they were before SetUpScreen.
    // Blending stays as DrawQuadPass left it.
    render->SetCullMode(VARO::Render::kCullBack);
    render->EnableDepthTest(true);
    render->SetScissor(saved.scissor);
    render->SetViewport(saved.viewport);
    render->SetViewMatrix(saved.view);
    render->SetProjectionMatrix(saved.projection);
}

void PostProcessingEffect::DrawQuadPass(Shader* shader, std::initializer_list<Texture*> textures,
                                        bool blending)
{
    render->SetShader(shader);
    render->SetVertexBuffer(quad.Get());
    u32 unit = 0;
    // The place in the list is the texture unit, so the order must match the sampler numbers that
    // LoadShaders gave the shader.
    for (Texture* texture : textures)
        render->SetTexture(texture, unit++);
    render->EnableBlending(blending);
    render->DrawVertexBuffer();
    render->SetShader(nullptr);
    // Unbinds every unit used, last one first: after two textures, unit 1 and then unit 0. A
    // texture left bound could otherwise be read while a later pass renders into it.
    while (unit > 0)
        render->SetTexture(nullptr, --unit);
}

void PostProcessingEffect::DrawNormalsPass(Texture* normalsTarget, Material* normalsMaterial,
                                           RenderQueue* queue)
{
    // Shares the scene's depth buffer with the normals target, so the scene must already be drawn
    // when this pass runs.
    render->SetDepthBuffer(normalsTarget, SceneDepthBuffer());
    render->SetRenderTarget(normalsTarget);
    render->SetClearColor(Color(0.8f, 0.8f, 0.8f, 0.0f));
    // The scene's depth stays: the normals are drawn against it.
    render->Clear(VARO::Render::kClearColor | VARO::Render::kClearStencil);
    // Every queued object is drawn with the normals material. It has to be taken off again below,
    // or later drawing would show normals as well.
    render->SetOverrideMaterial(normalsMaterial);
    if (queue)
        queue->Draw(kNormalsFlushValue, false, false);
    render->SetOverrideMaterial(nullptr);
}

void PostProcessingEffect::SetDepthUniforms(Shader* shader, const Vector2& targetSize, float nearDistance,
                                            float farDistance)
{
    // Sets uniforms only; the shader must not be null, and the pass that uses them is drawn by the
    // caller.
    shader->SetFloat2(AString("screen_size"), targetSize.x, targetSize.y, false);
    shader->SetFloat(AString("near"), nearDistance, false);
    shader->SetFloat(AString("far"), farDistance, false);
}

} // namespace VARO
