#pragma once

#include "Render/OpenGLRender/PostProcessingEffect.h"

#include <initializer_list>

namespace VARO {

// What the ambient and the directional occlusion share: an occlusion pass into its
// own target from the scene, a random-vector map and the depth, then a blur that lays
// the occlusion over the scene.
class ScreenSpaceOcclusionEffect : public PostProcessingEffect
{
public:
    using PostProcessingEffect::PostProcessingEffect;

    bool Initialize() override;
    void Resize(const Vector2& viewSize, const Vector2& targetSize) override;
    void ReleaseRenderTargets() override;

    Shader* GetOcclusionShader() const { return occlusionShader.Get(); }
    Shader* GetBlurShader() const { return blurShader.Get(); }
    Texture* GetRandomVectorTexture() const { return randomVectorTexture.Get(); }
    Texture* GetOcclusionTarget() const { return occlusionTarget.Get(); }

protected:
    // The occlusion shader's file and the blur's.
    static BasicArray<ShaderFile> OcclusionShaderFiles(const char* occlusionFile);
    // Loads the occlusion shader from `occlusionFile` and the blur; the occlusion
    // shader's `occlusionMaps` take texture units 0, 1, … in order. A failed load
    // keeps neither new shader.
    bool LoadOcclusionShaders(const char* occlusionFile, std::initializer_list<const char*> occlusionMaps);
    // The targets an effect needs beside the scene and the occlusion target; answers
    // the name of the one that could not be made, or null.
    virtual const char* MakeExtraTargets(const Vector2& /*targetSize*/) { return nullptr; }

    RefPointer<Shader> blurShader;
    RefPointer<Shader> occlusionShader;
    RefPointer<Texture> randomVectorTexture;
    RefPointer<Texture> occlusionTarget;
};

} // namespace VARO
