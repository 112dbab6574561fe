/*
 * Turns lighting off around the grid's drawing and, when the lines fade, gives the shader its two
 * distances before setting it.
 */
#include "Render/OpenGLRender/GridMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void GridMaterial::SetFade(float start, float end)
{
    fadeStart = start;
    fadeEnd = end;
}

void GridMaterial::Apply(Render* render)
{
    render->EnableLighting(false);
    if (!Fades())
        return;
    fadeShader->SetFloat("FadeStart", fadeStart, false);
    fadeShader->SetFloat("FadeEnd", fadeEnd, false);
    render->SetShader(fadeShader.Get());
}

void GridMaterial::Unapply(Render* render)
{
    // Tests the same condition as Apply, so the fade must not change between the two calls.
    if (Fades())
        render->SetShader(nullptr);
    render->EnableLighting(true);
}

} // namespace VARO
