/*
 * Makes the materials, shaders and decal textures that brick meshes are drawn with, and caches the
 * materials and textures. A material request goes from the table of its kind to the database's
 * properties, then to a shader material or a plain coloured one. Below the tables by id lie caches
 * keyed by appearance, so different ids that look alike share one object. The round-edge switch
 * selects both the shader file and the material class, so the two choices must agree. Shaders and
 * wireframe materials are not cached here.
 */
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/SceneManagerCaches.h"

#include "Base/Clock.h"
#include "Base/MainUpdater.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/BuildingView/CoordinateSystemMaterial.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/BuildingView/OutlineMaterial.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "KIVLib/BuildingView/SurfaceSingleMesh.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/ColoredMaterial.h"
#include "Render/OpenGLRender/DecalMaterial.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RoundEdgeDataTextureCreator.h"
#include "Render/OpenGLRender/ShadedColorChangeMaterial.h"
#include "Render/OpenGLRender/ShadedDecalMaterial.h"
#include "Render/OpenGLRender/ShadedMaterial.h"
#include "Render/OpenGLRender/ShadedRoundEdgeColorChangeMaterial.h"
#include "Render/OpenGLRender/ShadedRoundEdgeDecalMaterial.h"
#include "Render/OpenGLRender/ShadedRoundEdgeMaterial.h"
#include "Render/OpenGLRender/ShadedRoundEdgeWireframeMaterial.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Render/OpenGLRender/WireframeMaterial.h"
#include "Resources/TextLocale.h"
#include "Storage/Directory.h"
#include "UI/RenderControlManager.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace VARO {

using SceneManagerCaches::Adopt;
using SceneManagerCaches::FindIn;

namespace {

// Four parameters have the same type, so a swapped pair would compile unnoticed; the order is
// diffuse, ambient, specular, emissive.
MaterialColor MakeColor(const Color& diffuse, const Color& ambient, const Color& specular,
                        const Color& emissive, float shininess)
{
    MaterialColor color;
    color.diffuse = diffuse;
    color.ambient = ambient;
    color.specular = specular;
    color.emissive = emissive;
    color.shininess = shininess;
    return color;
}


} // namespace

// Materials.

Material* BrickConnectSceneManager::GetMaterial(u32 materialID, u32 kind)
{
    // The kind indexes the array of tables, so 5 and above must be refused before the lookup.
    if (kind >= kMaterialKindCount)
        return nullptr;
    if (Material* cached = FindIn(materialTables[kind], materialID))
        return cached;
    return CreateMaterial(materialID, kind);
}

// Chooses between a shader material and a coloured one, then files the result under the id. The
// switch array has four entries, 0 to 3, and kColorChangeKind is 4, so that kind must be mapped to
// another before indexing.
Material* BrickConnectSceneManager::CreateMaterial(u32 materialID, u32 kind)
{
    if (!brickDatabase || kind >= kMaterialKindCount)
        return nullptr;
    MaterialManual::Properties properties;
    if (!brickDatabase->GetMaterialProperties(materialID, properties))
        return nullptr;
    const MaterialColor color = MakeColor(properties.color, properties.ambient, properties.specular,
                                          properties.emissive, properties.shininess);

    // Colour-change materials have no switch of their own; they follow the building view.
    const bool shaded = useShaders[kind == kColorChangeKind ? kBuildingViewKind : kind];
    Material* material = nullptr;
    if (shaded)
    {
        MaterialManual::MaterialType type = MaterialManual::shinyPlastic;
        // An unknown material type ends the request with null, unlike a shader that fails to load,
        // which falls through to the coloured material.
        if (!brickDatabase->GetMaterialType(materialID, type))
            return nullptr;
        material = CreateShadedMaterial(type, color, kind);
    }
    // Reached with null when shaders are off for this kind or the shader could not be made.
    if (!material)
        material = GetColoredMaterial(color);
    if (!material)
        return nullptr;
    // The coloured fallback is stored too, so later requests for this id and kind return it
    // without trying the shader again.
    materialTables[kind][materialID] = material;
    return material;
}

// Picks the shader by material type and passes the kind on as the variant, which matters to the
// file name when round edges are on.
Material* BrickConnectSceneManager::CreateShadedMaterial(u32 materialType, const MaterialColor& color,
                                                         u32 kind)
{
    const char* name = "";
    if (materialType == MaterialManual::shinySteel)
        name = "ShinySteel";
    else if (materialType == MaterialManual::shinyPlastic)
        name = "ShinyPlastic";
    RefPointer<Shader> shader = LoadShader(name, kind);
    if (!shader)
        return nullptr;
    return GetShaderMaterial(shader.Get(), materialType, color, kind);
}

// Keyed by type, colour and kind, so ids with the same three share a material. On a hit the shader
// passed in is not used. The colour part of the key compares with a tolerance, so nearly equal
// colours get the material of whichever came first.
Material* BrickConnectSceneManager::GetShaderMaterial(Shader* shader, u32 materialType,
                                                      const MaterialColor& color, u32 kind)
{
    UniqueShaderMaterialKey key;
    key.materialType = static_cast<s32>(materialType);
    key.color = color;
    key.kind = static_cast<s32>(kind);
    if (Material* cached = FindIn(shaderMaterials, key))
        return cached;
    RefPointer<Material> material;
    const bool colorChange = kind == kColorChangeKind;
    // Four classes cover the two questions of round edges and colour change. The round-edge ones
    // also receive the plain shader folder, although their own shader was loaded from the
    // round-edge folder.
    if (UseRoundEdges())
    {
        if (colorChange)
            material = new ShadedRoundEdgeColorChangeMaterial(render.Get(), shader, color, shaderDirectory);
        else
            material = new ShadedRoundEdgeMaterial(render.Get(), shader, color, shaderDirectory);
    }
    else if (colorChange)
        material = new ShadedColorChangeMaterial(render.Get(), shader, color);
    else
    {
        // The brick shaders' fragments take their alpha from the diffuse colour.
        RefPointer<ShadedMaterial> plain(new ShadedMaterial(render.Get(), shader, color));
        plain->SetShaderWritesDiffuseAlpha(true);
        material = plain;
    }
    shaderMaterials[key] = material;
    return material.Get();
}

// Needs neither render nor shader, which lets it stand in when a shader material cannot be made.
// The cache keeps the reference behind the returned pointer.
Material* BrickConnectSceneManager::GetColoredMaterial(const MaterialColor& color)
{
    if (Material* cached = FindIn(coloredMaterials, color))
        return cached;
    RefPointer<Material> material = Make<ColoredMaterial>(color);
    coloredMaterials[color] = material;
    return material.Get();
}

// Builds the file name from prefix, name and extension. With round edges on, ShinySteel becomes
// REBGShinySteel.sh for the building guide (variant 2) and REShinySteel.sh for other variants.
// With them off it is ShinySteel.sh from the plain folder, whatever the variant. A missing render
// or folder gives null.
RefPointer<Shader> BrickConnectSceneManager::LoadShader(const char* name, u32 variant)
{
    if (!render)
        return nullptr;
    String fileName;
    Directory* folder = shaderDirectory.Get();
    if (UseRoundEdges())
    {
        fileName = String(variant == kBuildingGuideKind ? "REBG" : "RE");
        folder = roundEdgeShaderDirectory.Get();
    }
    fileName.Append(String(name));
    fileName.Append(String(".sh"));
    if (!folder)
        return nullptr;
    Shader::LoadArgs args;
    args.path.SetFromElement(folder);
    if (!args.path.Append(fileName))
        return nullptr;
    return render->GetObjectFactory()->Make<Shader>(&args);
}

// Stores the texture under the decoration id and returns a pointer that the table keeps alive. A
// failure stores nothing.
Texture* BrickConnectSceneManager::LoadDecalTexture(u32 decorationID)
{
    if (!brickDatabase || !render)
        return nullptr;
    Texture::LoadArgs2D args;
    if (!brickDatabase->GetDecorationImagePath(decorationID, args.path))
        return nullptr;
    args.create.wrap = 1;
    args.create.alphaMode = 2;
    const RefPointer<Texture> texture = render->GetObjectFactory()->Make<Texture>(&args);
    if (!texture)
        return nullptr;
    decalTextures[decorationID] = texture;
    return texture.Get();
}

Material* BrickConnectSceneManager::GetDecalMaterial(u32 decorationID)
{
    if (Material* cached = FindIn(decalMaterials, decorationID))
        return cached;
    // Textures are kept apart from the materials, so when a shader fails further down, the next
    // attempt does not load the image again.
    Texture* texture = FindIn(decalTextures, decorationID);
    if (!texture)
        texture = LoadDecalTexture(decorationID);
    if (!texture)
        return nullptr;

    // Decals share these colours; what sets one apart from another is its texture.
    const MaterialColor color =
        MakeColor(Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0.1f, 0.1f, 0.1f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f),
                  Color(0.0f, 0.0f, 0.0f, 0.0f), 50.0f);
    RefPointer<Material> material;
    RefPointer<Shader> shader;
    if (UseRoundEdges())
    {
        // With round edges on there is no plain substitute: a missing shader gives null and no
        // material is cached. In the branch after this one a failed load leaves shader null and
        // falls through to DecalMaterial.
        shader = LoadShader("Decal", 0);
        if (!shader)
            return nullptr;
        material = new ShadedRoundEdgeDecalMaterial(render.Get(), shader.Get(), color, texture);
    }
    else if (UseShadersInScene() && (shader = LoadShader("Decal", 0)))
        material = new ShadedDecalMaterial(render.Get(), shader.Get(), color, texture);
    else
        material = new DecalMaterial(color, texture);
    // Null for the plain DecalMaterial, which has no shader to receive the colours.
    if (shader)
        shader->SetMaterialColors(color);
    decalMaterials[decorationID] = material;
    return material.Get();
}

// Returns a new material on each call, owned by the caller. With round edges on it depends on
// REWireframe.sh and gives null when that cannot be loaded; with them off no shader is needed.
RefPointer<Material> BrickConnectSceneManager::CreateWireframeMaterial()
{
    MaterialColor color = MakeColor(Color::Black(), Color::Black(), Color::Black(), Color::Black(), 0.0f);
    if (!UseRoundEdges())
        return Make<WireframeMaterial>(color);
    RefPointer<Shader> shader = LoadShader("Wireframe", 0);
    if (!shader)
        return nullptr;
    return Make<ShadedRoundEdgeWireframeMaterial>(render.Get(), shader.Get(), color);
}

} // namespace VARO
