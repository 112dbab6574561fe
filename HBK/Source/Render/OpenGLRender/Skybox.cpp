/*
 * Lists background folders and shows one of them as six textured quads around the eye. Initialize
 * has to succeed first, since it builds the face meshes; Next and Select afterwards only exchange
 * their materials through ShowFolder. Both paths get their pictures from LoadTextures, which
 * accepts exactly six. `current` names the background on show, so whatever shortens `folders` has
 * to keep the two in step.
 */
#include "Render/OpenGLRender/Skybox.h"

#include "Base/BasicSet.h"
#include "Base/ObjectFactory.h"
#include "Base/Geometry/Matrix3D.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/TexturedSkyboxMaterial.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Descriptor.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

constexpr u32 kSkyboxQueue = 0x736B7962; // "skyb"

// Face k shows picture k + 1; four corners each, drawn as a strip 0, 1, 3, 2.
constexpr float kSkyboxFaceCorners[Skybox::kFaceCount][12] = {
    {1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, -1},
    {-1, -1, 1, -1, 1, 1, 1, 1, 1, 1, -1, 1},
    {-1, -1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1},
    {1, -1, 1, 1, 1, 1, 1, 1, -1, 1, -1, -1},
    {1, 1, -1, 1, 1, 1, -1, 1, 1, -1, 1, -1},
    {1, -1, 1, 1, -1, -1, -1, -1, -1, -1, -1, 1},
};
constexpr float kSkyboxTextureCoordinates[8] = {1, 1, 1, 0, 0, 0, 0, 1};
// Corners run around the square's edge, so 0, 1, 3, 2 yields triangles 0-1-3 and 1-3-2, which fill
// it; 0, 1, 2, 3 would overlap and leave a gap.
constexpr u32 kSkyboxStripIndices[4] = {0, 1, 3, 2};

} // namespace

Skybox::Skybox(VARO::Render* renderer, RefPointer<Directory> folder) : render(renderer), directory(std::move(folder))
{
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    materialColors.diffuse = white;
    materialColors.ambient = white;
    materialColors.specular = white;
    materialColors.emissive = white;
    materialColors.shininess = 0.0f;
}

Skybox::~Skybox() = default;

bool Skybox::Initialize()
{
    if (!directory)
        return false;
    BasicSet<Descriptor> entries;
    directory->List(String("*"), entries);
    for (const Descriptor& entry : entries)
        folders.Append(entry.name);
    bool loaded = false;
    // Folders with a wrong picture count are only noted in `unusableFolders` here; removing them
    // inside the loop would shift the indices still to be tried.
    for (u32 i = 0; i < folders.GetSize() && !loaded; ++i)
        loaded = LoadSkybox(i);
    for (const String& unusable : unusableFolders)
        folders.Remove(unusable);
    // Backgrounds not tried yet stay listed only when they hold six pictures; those that
    // then fail to load are dropped when they come up.
    for (u32 i = loaded ? 1 : 0; i < folders.GetSize();)
    {
        if (HoldsSixPictures(folders[i]))
            ++i;
        else
            folders.Erase(i);
    }
    return loaded;
}

// Looks at the first character only, so "1.jpg" and "12.png" both pass.
bool Skybox::IsPictureName(const String& name) const
{
    const String first = name.SubString(0, 1);
    for (const char* digit : {"1", "2", "3", "4", "5", "6"})
    {
        if (first == String(digit))
            return true;
    }
    return false;
}

bool Skybox::HoldsSixPictures(const String& folderName)
{
    const RefPointer<Directory> folder = directory->OpenDirectory(folderName, false);
    if (!folder)
        return false;
    BasicSet<Descriptor> entries;
    folder->List(String("*"), entries);
    u32 pictures = 0;
    for (const Descriptor& entry : entries)
        pictures += IsPictureName(entry.name) ? 1 : 0;
    return pictures == kFaceCount;
}

bool Skybox::LoadSkybox(u32 index)
{
    BasicArray<RefPointer<Texture>> textures;
    if (!LoadTextures(textures, folders[index]))
        return false;
    for (u32 k = 0; k < kFaceCount; ++k)
    {
        Vector3 corners[4];
        for (u32 v = 0; v < 4; ++v)
            corners[v] = Vector3(kSkyboxFaceCorners[k][v * 3], kSkyboxFaceCorners[k][v * 3 + 1],
                                 kSkyboxFaceCorners[k][v * 3 + 2]);
        // Meshes are appended in face order, and ShowFolder relies on that to match texture k with
        // face k.
        if (!CreateFaceMesh(textures[k].Get(), corners))
            return false;
    }
    return true;
}

bool Skybox::CreateFaceMesh(Texture* texture, const Vector3* positions)
{
    const RefPointer<Material> material = Make<TexturedSkyboxMaterial>(materialColors, texture);
    VertexBuffer::CreateArgs args;
    args.vertexCount = 4;
    args.indexCount = 4;
    args.textureCoordinateComponents.Append(2);
    ObjectFactory* factory = render ? render->GetObjectFactory() : nullptr;
    const RefPointer<VertexBuffer> buffer = factory ? factory->Make<VertexBuffer>(&args) : nullptr;
    if (!buffer)
        return false;
    float corners[12];
    for (u32 v = 0; v < 4; ++v)
    {
        corners[v * 3] = positions[v].x;
        corners[v * 3 + 1] = positions[v].y;
        corners[v * 3 + 2] = positions[v].z;
    }
    buffer->SetPrimitiveType(VertexBuffer::kTriangleStrip);
    buffer->SetPositions(corners, 0, 4, 0);
    buffer->SetIndices(kSkyboxStripIndices, 0, 4, 0);
    buffer->SetTextureCoordinates(kSkyboxTextureCoordinates, 0);
    faceMeshes.Append(Make<SingleMesh>(material.Get(), buffer.Get()));
    return true;
}

bool Skybox::LoadTextures(BasicArray<RefPointer<Texture>>& textures, const String& folderName)
{
    const RefPointer<Directory> folder = directory ? directory->OpenDirectory(folderName, false) : nullptr;
    if (!folder)
        return false;
    BasicSet<Descriptor> entries;
    folder->List(String("*"), entries);
    for (const Descriptor& entry : entries)
    {
        if (!IsPictureName(entry.name))
            continue;
        if (RefPointer<Texture> texture = LoadFaceTexture(folder.Get(), entry.name))
            textures.Append(texture);
    }
    // A picture that fails to load is left out, so six names with one bad file give five textures
    // and the folder is refused, as is one with seven.
    if (textures.GetSize() != kFaceCount)
    {
        unusableFolders.AppendUnique(folderName);
        return false;
    }
    return true;
}

RefPointer<Texture> Skybox::LoadFaceTexture(Directory* folder, const String& name)
{
    ObjectFactory* factory = render ? render->GetObjectFactory() : nullptr;
    if (!factory)
        return nullptr;
    Texture::LoadArgs2D args;
    args.path.SetFromElement(folder);
    if (!args.path.Append(name))
        return nullptr;
    // With repeat wrapping, linear filtering would blend the opposite border into the edge texels
    // and show seams where faces meet.
    args.create.wrap = Texture::kWrapClampToEdge;
    return factory->Make<Texture>(&args);
}

void Skybox::Render()
{
    if (faceMeshes.IsEmpty() || !render)
        return;
    RenderQueue* queue = render->GetRenderQueue(kSkyboxQueue);
    if (!queue)
        return;
    // The inverse view matrix holds the eye's position as its translation. Using that alone keeps
    // the cube's axes fixed while the camera turns: with the eye at (10, 2, 5) the cube spans x
    // from 9 to 11.
    Matrix3D eye;
    if (!eye.Invert(render->GetViewMatrix()))
        return;
    Matrix3D world;
    world.SetTranslation(eye.GetTranslation());
    for (const RefPointer<SingleMesh>& face : faceMeshes)
        queue->Add(face.Get(), world, 0.0f, 0, 1.0f);
    // The faces lie one unit from the eye, so stored depths would hide scene parts drawn later and
    // farther away. The early returns come before this, so none leaves depth writes off.
    render->SetDepthWrite(false);
    queue->Draw(0.02f, true, true);
    queue->Clear();
    render->SetDepthWrite(true);
}

// Loads all six pictures before touching a face. `index` is not checked, so callers pass one below
// the size of `folders`.
bool Skybox::ShowFolder(u32 index)
{
    BasicArray<RefPointer<Texture>> textures;
    if (!LoadTextures(textures, folders[index]))
        return false;
    for (u32 i = 0; i < faceMeshes.GetSize() && i < textures.GetSize(); ++i)
        faceMeshes[i]->SetMaterial(Make<TexturedSkyboxMaterial>(materialColors, textures[i].Get()).Get());
    return true;
}

// Callers drop only entries before or after the current one. Dropping 1 while `current` is 3 moves
// it to 2, still the same background.
void Skybox::DropFolder(u32 index)
{
    folders.Erase(index);
    if (index < current)
        --current;
    if (current >= folders.GetSize())
        current = 0;
}

// Each failed load shortens the list, so the loop ends. With three folders and `current` 2, next
// is 0; if that fails, `current` becomes 1 and the retry picks 2 % 2 = 0.
void Skybox::Next()
{
    while (folders.GetSize() > 1)
    {
        const u32 next = (current + 1) % folders.GetSize();
        if (ShowFolder(next))
        {
            current = next;
            return;
        }
        DropFolder(next);
    }
}

bool Skybox::Select(const String& folderName)
{
    const u32 index = folders.Find(folderName);
    if (index == BasicArray<String>::npos)
        return false;
    // Already on show, so nothing is loaded again; this also keeps DropFolder away from the
    // current entry.
    if (index == current)
        return true;
    if (ShowFolder(index))
    {
        current = index;
        return true;
    }
    DropFolder(index);
    return false;
}

String Skybox::GetCurrentFolder() const
{
    return current < folders.GetSize() ? folders[current] : String();
}

} // namespace VARO
