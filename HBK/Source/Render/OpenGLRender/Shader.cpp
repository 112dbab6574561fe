/*
 * Records a material's colours through the virtual setters, so nothing reaches the program until
 * the next bind.
 */
#include "Render/OpenGLRender/Shader.h"

namespace VARO {

void Shader::SetMaterialColors(const MaterialColor& colors)
{
    // An exact comparison: a diffuse alpha of 0.999 is already not opaque, and the alphas of the
    // other colours have no say.
    opaque = colors.diffuse.a == 1.0f;
    const Color& ambient = colors.ambient;
    const Color& diffuse = colors.diffuse;
    const Color& specular = colors.specular;
    const Color& emissive = colors.emissive;
    SetFloat4("AmbientColor", ambient.r, ambient.g, ambient.b, ambient.a, false);
    SetFloat4("DiffuseColor", diffuse.r, diffuse.g, diffuse.b, diffuse.a, false);
    SetFloat4("SpecularColor", specular.r, specular.g, specular.b, specular.a, false);
    SetFloat4("EmissiveColor", emissive.r, emissive.g, emissive.b, emissive.a, false);
    SetFloat("Shininess", colors.shininess, false);
}

} // namespace VARO
