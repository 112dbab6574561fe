#pragma once

#include "Base/RefPointer.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Shader.h"

namespace VARO {

class Render;

// Only binds a shader; the post-processing effects draw the scene's normals with it.
class SceneNormalsMaterial : public Material
{
public:
    SceneNormalsMaterial(Render* render, Shader* materialShader);

    // The shader decides; one that never received colours counts as opaque.
    bool IsOpaque() const override { return shader->IsOpaque(); }
    bool IsDecal() const override { return false; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;

protected:
    RefPointer<Shader> shader;
};

} // namespace VARO
