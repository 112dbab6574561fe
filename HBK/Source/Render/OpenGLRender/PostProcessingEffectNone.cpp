/*
 * Draws nothing and reports its shaders as loaded, since the scene is already in the view's target
 * when this effect is chosen.
 */
#include "Render/OpenGLRender/PostProcessingEffectNone.h"

namespace VARO {

void PostProcessingEffectNone::Render(const Vector2&, RenderQueue*, Texture*, const VARO::Render::Light*,
                                      const VARO::Render::Light*, const VARO::Render::Light*, const Matrix3D&,
                                      float, float, float, float)
{
}

bool PostProcessingEffectNone::LoadShaders()
{
    return true;
}

String PostProcessingEffectNone::GetName() const
{
    return String("None");
}

} // namespace VARO
