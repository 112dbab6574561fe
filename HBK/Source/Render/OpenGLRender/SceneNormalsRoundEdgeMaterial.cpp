/*
 * Points the vertex sampler at unit 4 once, then before each bind records one texel's width for
 * the texture found there: 1/128 for a storage 128 texels wide.
 */
#include "Render/OpenGLRender/SceneNormalsRoundEdgeMaterial.h"

#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

SceneNormalsRoundEdgeMaterial::SceneNormalsRoundEdgeMaterial(Render* render, Shader* materialShader)
    : SceneNormalsMaterial(render, materialShader)
{
    shader->SetInt("VertexTexture", 4, false);
}

void SceneNormalsRoundEdgeMaterial::Apply(Render* render)
{
    if (Texture* vertexTexture = render->GetTexture(4))
        shader->SetFloat("vertexNormalTexelOffset", 1.0f / vertexTexture->GetStorageSize().x, false);
    render->SetShader(shader.Get());
}

} // namespace VARO
