#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/MaterialColor.h"
#include "Render/OpenGLRender/Shader.h"

namespace VARO {

class Render;

// Hands the drawing to a shader fed with the material's colours. The shader
// forgets its values once bound, so the diffuse colour is sent again whenever
// the renderer's alpha changes. The shader also learns its studio light in eye space
// ("LightUp", "KeyDirection", "FillDirection", "BouncedKeyDirection"), worked out from
// where the world's up axis points, so its lights can stay above the model.
class ShadedMaterial : public Material
{
public:
    ShadedMaterial(Render* render, Shader* materialShader, const MaterialColor& materialColors);

    bool IsOpaque() const override { return shader->IsOpaque(); }
    bool IsDecal() const override { return false; }
    bool IsOpaqueAtFullAlpha() const override { return writesDiffuseAlpha && colors.diffuse.a == 1.0f; }
    bool DrawsInstances() const override { return shader && shader->TakesInstancePlacements(); }
    // For a shader whose fragments take their alpha from "DiffuseColor" alone.
    void SetShaderWritesDiffuseAlpha(bool writes) { writesDiffuseAlpha = writes; }
    void Apply(Render* render) override { ShadedApply(render); }
    void Unapply(Render* render) override;

    Shader* GetShader() const { return shader.Get(); }
    const MaterialColor& GetColors() const { return colors; }

protected:
    void ShadedApply(Render* render);
    // Tells the shader the texel width of the data texture on the unit (4 or 6),
    // when one is bound there.
    void SetTexelOffset(Render* render, u32 unit);

    RefPointer<Shader> shader;
    MaterialColor colors;
    float lastAlpha;
    // Zero until the first Apply sends it.
    Vector3 lastWorldUp;
    bool writesDiffuseAlpha = false;
};

} // namespace VARO
