/*
 * Sets up what the occlusion effects share: the random vectors, the shader pair, the scene and
 * occlusion targets and the quad. Initialize handles what does not depend on size, while Resize
 * makes the targets for a given size and maps the quad only once none is missing. MakeExtraTargets
 * lets an effect add its own targets to that same check.
 */
#include "Render/OpenGLRender/ScreenSpaceOcclusionEffect.h"

#include "Base/AString.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

namespace {

constexpr u32 kScreenSpaceOcclusionEffectColorTargetFormat = 0x40000420u;
constexpr const char* kOcclusionBlurShader = "blur.sh";

} // namespace

bool ScreenSpaceOcclusionEffect::Initialize()
{
    if (!PostProcessingEffect::Initialize() || !HasShaderFiles())
        return false;
    randomVectorTexture = LoadRandomVectorTexture();
    if (!randomVectorTexture)
        return false;
    SetRandomMapCoordinates();
    return true;
}

BasicArray<PostProcessingEffect::ShaderFile>
ScreenSpaceOcclusionEffect::OcclusionShaderFiles(const char* occlusionFile)
{
    return {ShaderFile{occlusionFile, false}, ShaderFile{kOcclusionBlurShader, false}};
}

bool ScreenSpaceOcclusionEffect::LoadOcclusionShaders(const char* occlusionFile,
                                                      std::initializer_list<const char*> occlusionMaps)
{
    occlusionShader = LoadShader(String(occlusionFile), occlusionShader.Get(), false);
    if (!occlusionShader)
        return false;
    blurShader = LoadShader(String(kOcclusionBlurShader), blurShader.Get(), false);
    if (!blurShader)
    {
        // The occlusion shader has already loaded here; it is dropped so that it is not left
        // without the blur that follows it.
        occlusionShader = nullptr;
        return false;
    }
    s32 unit = 0;
    for (const char* map : occlusionMaps)
        occlusionShader->SetInt(AString(map), unit++, false);
    blurShader->SetInt(AString("ScreenMap"), 0, false);
    blurShader->SetInt(AString("SsaoMap"), 1, false);
    blurShader->SetInt(AString("DepthMap"), 2, false);
    return true;
}

void ScreenSpaceOcclusionEffect::Resize(const Vector2& viewSize, const Vector2& targetSize)
{
    if (!MakeSceneTarget(targetSize))
        return;
    occlusionTarget = MakeTarget(targetSize, kScreenSpaceOcclusionEffectColorTargetFormat);
    const char* missingExtra = MakeExtraTargets(targetSize);
    if (!occlusionTarget || missingExtra)
    {
        // When an extra target is missing as well, the occlusion target is the one named.
        DropTargets(occlusionTarget ? missingExtra : "occlusion");
        return;
    }
    // Mapped against the storage the target really has, not the size that was asked for.
    MapQuad(viewSize, occlusionTarget->GetStorageSize());
}

void ScreenSpaceOcclusionEffect::ReleaseRenderTargets()
{
    occlusionTarget = nullptr;
    sceneTarget = nullptr;
}

} // namespace VARO
