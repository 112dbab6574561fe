#pragma once

#include "Base/RefPointer.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Shader.h"

namespace VARO {

// The grid lines: unlit, so they take their colour from their vertices. With a fade
// shader they fade out between two distances ahead of the eye: one-pixel lines packed
// closer than a few pixels would break into speckles and moiré.
class GridMaterial : public Material
{
public:
    bool IsOpaque() const override { return true; }
    bool IsDecal() const override { return false; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;

    // The shader that fades the lines ("Shaders/Grid.sh"); without one they never fade.
    void SetFadeShader(Shader* shader) { fadeShader = shader; }
    Shader* GetFadeShader() const { return fadeShader.Get(); }
    // Distances ahead of the eye; no fade while end is 0.
    void SetFade(float start, float end);
    float GetFadeStart() const { return fadeStart; }
    float GetFadeEnd() const { return fadeEnd; }

private:
    bool Fades() const { return fadeShader && fadeEnd > 0.0f; }

    RefPointer<Shader> fadeShader;
    float fadeStart = 0.0f;
    float fadeEnd = 0.0f;
};

} // namespace VARO
