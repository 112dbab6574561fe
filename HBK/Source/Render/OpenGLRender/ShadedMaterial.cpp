#include "Render/OpenGLRender/ShadedMaterial.h"

#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"

#include <cmath>

namespace VARO {

namespace {

constexpr float kAlphaChangeThreshold = 1e-5f;

// The brick shaders' studio light in eye space, from where the world's up points there: the
// lights follow the camera around the model but keep above it.
struct StudioLightDirections
{
    Vector3 up;
    Vector3 key;
    Vector3 fill;
    // The key mirrored in the floor.
    Vector3 bouncedKey;
};

Vector3 NormalizedStudioVector(Vector3 vector)
{
    return vector.Normalize();
}

StudioLightDirections MakeStudioLightDirections(const Vector3& worldUp)
{
    StudioLightDirections light;
    light.up = Dot(worldUp, worldUp) > 0.25f ? NormalizedStudioVector(worldUp) : Vector3(0.0f, 1.0f, 0.0f);
    const Vector3& up = light.up;
    // The level direction from the model towards the camera; looking straight down, the
    // bottom of the screen is the side nearest the camera.
    Vector3 level = Vector3(0.0f, 0.0f, 1.0f) - up * up.z;
    if (Dot(level, level) < 1.0e-4f)
        level = Vector3(0.0f, -1.0f, 0.0f) - up * up.y;
    const Vector3 toward = NormalizedStudioVector(level);
    const Vector3 right = Cross(up, toward);
    light.key = NormalizedStudioVector(up * 0.80f + toward * 0.50f - right * 0.50f);
    light.fill = NormalizedStudioVector(up * 0.10f + toward * 0.80f + right * 0.50f);
    light.bouncedKey = light.key - up * (2.0f * Dot(light.key, up));
    return light;
}

void SendVector(Shader& shader, const char* name, const Vector3& vector)
{
    shader.SetFloat3(name, vector.x, vector.y, vector.z, false);
}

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
        const StudioLightDirections light = MakeStudioLightDirections(worldUp);
        SendVector(*shader, "LightUp", light.up);
        SendVector(*shader, "KeyDirection", light.key);
        SendVector(*shader, "FillDirection", light.fill);
        SendVector(*shader, "BouncedKeyDirection", light.bouncedKey);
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
