/*
 * Shades rounded edges with three pictures loaded once at construction and bound around each draw.
 * The vertex buffer's data textures must be on their units before Apply, which looks at units 4
 * and 6 to decide whether to bind the pictures. The shader is bound last, so that the texel widths
 * recorded on the way still reach this draw.
 */
#include "Render/OpenGLRender/ShadedRoundEdgeMaterial.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"
#include "Storage/Path.h"

#include <typeinfo>

namespace VARO {

namespace {

constexpr u32 kAlphaModeFromImage = 2;

} // namespace

ShadedRoundEdgeMaterial::ShadedRoundEdgeMaterial(Render* render, Shader* materialShader,
                                                 const MaterialColor& materialColors,
                                                 const RefPointer<Directory>& folder)
    : ShadedMaterial(render, materialShader, materialColors),
      blueTexture(LoadEdgeTexture(render, folder, "blue.png")),
      redTexture(LoadEdgeTexture(render, folder, "red.png")),
      magentaTexture(LoadEdgeTexture(render, folder, "magenta.png"))
{
    // Sampler names and units differ by one: Texture0 reads unit 1, so blue, red and magenta sit
    // on 1, 2 and 3.
    shader->SetInt("Texture0", 1, false);
    shader->SetInt("Texture1", 2, false);
    shader->SetInt("Texture2", 3, false);
    shader->SetInt("VertexTexture", 4, false);
    shader->SetInt("PackedAverageNormalTexture", 5, false);
    shader->SetInt("PackedRoundEdgeDataTexture", 6, false);
}

RefPointer<Texture> ShadedRoundEdgeMaterial::LoadEdgeTexture(Render* render, const RefPointer<Directory>& folder,
                                                             const char* name)
{
    ObjectFactory* factory = render->GetObjectFactory();
    // Without a factory or a folder the material still works, just with no edge pictures.
    if (!factory || !folder)
        return RefPointer<Texture>();
    Texture::LoadArgs2D args;
    args.create.wrap = Texture::kWrapClampToEdge;
    args.create.alphaMode = kAlphaModeFromImage;
    args.path.SetFromElement(folder.Get());
    if (!args.path.Append(String(name)))
        return RefPointer<Texture>();
    return factory->Make<Texture>(&args);
}

void ShadedRoundEdgeMaterial::RoundEdgeApply(Render* render)
{
    // Without a round-edge vertex buffer's data textures there is nothing to shade the edges with.
    if (!render->GetTexture(4) || !render->GetTexture(6))
        return;
    render->SetTexture(blueTexture.Get(), 1);
    render->SetTexture(redTexture.Get(), 2);
    render->SetTexture(magentaTexture.Get(), 3);
    SetTexelOffset(render, 4);
    SetTexelOffset(render, 6);
}

void ShadedRoundEdgeMaterial::Apply(Render* render)
{
    // An early return in there skips only the pictures and texel widths; the shader is bound
    // either way.
    RoundEdgeApply(render);
    ShadedApply(render);
}

void ShadedRoundEdgeMaterial::Unapply(Render* render)
{
    // Units 4 to 6 are left alone, since the vertex buffer binds them and not this material.
    render->SetTexture(nullptr, 1);
    render->SetTexture(nullptr, 2);
    render->SetTexture(nullptr, 3);
    render->SetShader(nullptr);
}

} // namespace VARO
