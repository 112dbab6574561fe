#include "Render/OpenGLRender/ShadedMaterial.h"

#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"

#include <cmath>

namespace VARO {

namespace {

constexpr float kAlphaChangeThreshold = 1e-5f;

} // namespace

ShadedMaterial::ShadedMaterial(Render* render, Shader* materialShader, const MaterialColor& materialColors)
    : shader(materialShader), colors(materialColors), lastAlpha(render->GetAlpha())
{
    shader->SetMaterialColors(colors);
}

void ShadedMaterial::Unapply(Render* render)
{
    render->SetShader(nullptr);
}

void ShadedMaterial::ShadedApply(Render* render)
{
    const float alpha = render->GetAlpha();
    if (std::fabs(lastAlpha - alpha) >= kAlphaChangeThreshold)
    {
        lastAlpha = alpha;
        const Color& diffuse = colors.diffuse;
        shader->SetFloat4("DiffuseColor", diffuse.r, diffuse.g, diffuse.b, diffuse.a * alpha, false);
    }
    const Vector3 worldUp = Vector3(0.0f, 1.0f, 0.0f).GetRotated(render->GetViewMatrix());
    if (worldUp.x != lastWorldUp.x || worldUp.y != lastWorldUp.y || worldUp.z != lastWorldUp.z)
    {
        lastWorldUp = worldUp;
        shader->SetFloat3("WorldUp", worldUp.x, worldUp.y, worldUp.z, false);
    }
    render->SetShader(shader.Get());
}

void ShadedMaterial::SetTexelOffset(Render* render, u32 unit)
{
    Texture* texture = render->GetTexture(unit);
    if (!texture)
        return;
    const char* name = unit == 4 ? "vertexNormalTexelOffset" : "packedRedTexelOffset";
    shader->SetFloat(name, 1.0f / texture->GetStorageSize().x, false);
}

} // namespace VARO
