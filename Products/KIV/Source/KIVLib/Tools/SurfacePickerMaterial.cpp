/*
 * Turns a base colour and a start time into the diffuse colour the renderer is given.
 * SetBaseColour restarts the pulse, Pulse scales the base colour for a given time, and Apply hands
 * the result to the renderer. Apply and Unapply belong in pairs around the drawing.
 */
#include "KIVLib/Tools/SurfacePickerMaterial.h"

#include "Render/OpenGLRender/Render.h"

#include <cmath>

namespace VARO {

SurfacePickerMaterial::SurfacePickerMaterial(Material* innerMaterial)
    : description(DefaultDescription()), inner(innerMaterial)
{
}

SurfacePickerMaterial::~SurfacePickerMaterial() = default;

MaterialColor SurfacePickerMaterial::DefaultDescription()
{
    MaterialColor colours;
    colours.diffuse = Color(0.0f, 0.0f, 0.0f, kAlpha);
    colours.ambient = Color(0.05f, 0.05f, 0.05f, 0.0f);
    colours.specular = Color(0.0f, 0.0f, 0.0f, 0.0f);
    colours.emissive = Color(0.0f, 0.0f, 0.0f, 0.0f);
    colours.shininess = 85.0f;
    return colours;
}

Color SurfacePickerMaterial::BaseColourFor(const Color& c)
{
    const float length = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b);
    // Grey at 0.2 has length about 0.35 and becomes 0.5 in each channel; grey at 0.4 has about
    // 0.69 and stays as it is.
    if (length <= 0.5f)
        return Color(2.5f * c.r, 2.5f * c.g, 2.5f * c.b, 1.0f);
    return c;
}

float SurfacePickerMaterial::PulseFactor(u64 elapsed)
{
    // The factor starts at 1.0, falls to 0.2 after about 628 milliseconds and is back after about
    // 1257.
    return (std::cos(0.005f * static_cast<float>(elapsed)) + 1.0f) * 0.4f + 0.2f;
}

void SurfacePickerMaterial::SetBaseColour(const Color& colour, u64 startMilliseconds)
{
    baseColour = colour;
    startTime = startMilliseconds;
    description.diffuse = Color(colour.r, colour.g, colour.b, kAlpha);
}

void SurfacePickerMaterial::Pulse(u64 now)
{
    // A time before the start counts as zero, since the unsigned difference would wrap to a huge
    // value.
    const float f = PulseFactor(now >= startTime ? now - startTime : 0);
    description.diffuse = Color(f * baseColour.r, f * baseColour.g, f * baseColour.b, kAlpha);
}

void SurfacePickerMaterial::Apply(Render* render)
{
    render->EnableLighting(true);
    render->SetMaterialColors(description);
    render->SetPolygonOffset(0.0f, -1.0f);
    render->EnablePolygonOffsetFill(true);
    if (inner)
        inner->Apply(render);
}

void SurfacePickerMaterial::Unapply(Render* render)
{
    // Both states are switched off, not put back to what they were before Apply.
    render->EnablePolygonOffsetFill(false);
    render->EnableLighting(false);
    if (inner)
        inner->Unapply(render);
}

} // namespace VARO
