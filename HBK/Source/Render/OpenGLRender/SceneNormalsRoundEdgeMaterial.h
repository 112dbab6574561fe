#pragma once

#include "Render/OpenGLRender/SceneNormalsMaterial.h"

namespace VARO {

// The scene-normals material for round-edge meshes, whose corners come from the vertex texture.
class SceneNormalsRoundEdgeMaterial : public SceneNormalsMaterial
{
public:
    SceneNormalsRoundEdgeMaterial(Render* render, Shader* materialShader);

    void Apply(Render* render) override;
};

} // namespace VARO
