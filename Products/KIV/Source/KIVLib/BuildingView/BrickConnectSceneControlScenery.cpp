/*
 * Builds terrain from an 8-bit picture, keeps the list of scenery elements and draws the skybox.
 * The picture's bytes become height samples, the samples a physics height field, and the field a
 * lit and textured triangle mesh. Physics element and mesh then enter sceneryElements together
 * through AddSceneryElement, and QueueScenery asks the physics element for its placement each time
 * it queues the meshes. Each list entry owns a reference to its physics element, so entries have
 * to leave through RemoveSceneryElement, which releases it.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Bitmap/Bitmap.h"
#include "Base/Bitmap/BitmapCodec.h"
#include "Base/Bitmap/DataStream.h"
#include "Base/Geometry/UIntVector2.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/BaseBrickPhysics.h"
#include "PhysicsInterfaces/PhysicsGeometrySampledHeightField.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/TexturedMaterial.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Skybox.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VARO {

namespace {

// The skybox is drawn at a quarter of the camera's focal length, but not below
// kSkyboxShortestFocalLength: 80 gives 20, while 40 gives 12 instead of 10.
constexpr float kSkyboxLensFactor = 0.25f;
constexpr float kSkyboxShortestFocalLength = 12.0f;
constexpr u32 kAssetFolder = 9;
constexpr u32 kTerrainKind = 2;
// Two samples a side make one cell, the least that yields triangles; it also keeps the unsigned
// width - 1 and height - 1 above zero.
constexpr u32 kSmallestTerrain = 2;
constexpr u32 kLargestTerrain = 1024;
// The largest height map read: a 1024 x 1024 8-bit picture with its palette and headers.
constexpr u64 kLargestHeightMapFile = 1024u * 1024u + 64u * 1024u;
// Moves the zero level to pixel value 127: pixel 0 becomes -127 and pixel 255 becomes 128, before
// kTerrainScale.y is applied.
constexpr float kHeightOffset = -127.0f;
constexpr float kTextureRepeat = 2.0f;
const Vector3 kTerrainScale(0.65f, 0.2f, 0.65f);

// Scales to unit length, so (0, 3, 4) becomes (0, 0.6, 0.8). A zero-length sum gives a default
// vector instead of a division by zero.
Vector3 DirectionOf(const Vector3& sum)
{
    const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
    return length > 0.0f ? sum * (1.0f / length) : Vector3();
}

// Normalised cross product of a - b and a - c. Swapping b and c flips the sign, so all callers
// must list their corners in the same rotational order or the normals they add up would cancel
// out.
Vector3 TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 u = a - b;
    const Vector3 v = a - c;
    const Vector3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    return DirectionOf(n);
}

// The bytes of the whole file; empty when it cannot be read or is larger than a height map.
std::vector<u8> ReadHeightMapFile(const Path& path)
{
    const RefPointer<File> file = path.OpenFile(ModeRead, false);
    if (!file)
        return {};
    const u64 size = file->GetSize();
    // Checked before the allocation, so an oversized file costs no memory; the limit also keeps
    // the later narrowing of the size to u32 lossless.
    if (size == 0 || size > kLargestHeightMapFile)
        return {};
    std::vector<u8> bytes(static_cast<std::size_t>(size));
    u64 done = 0;
    // A short read counts as a failure, so a truncated picture never reaches the decoder.
    if (!file->Read(size, bytes.data(), &done) || done != size)
        return {};
    return bytes;
}

// Pixel bytes of an 8-bit picture, one per sample; false for any other size or failure.
bool DecodeHeightMap(const std::vector<u8>& encoded, u32& width, u32& height, std::vector<u8>& pixels)
{
    BitmapCodec::LoadArgs args(DataStream::CreateCopy(encoded.data(), static_cast<u32>(encoded.size())).Get());
    const RefPointer<ObjectFactory> factory = ObjectFactory::Get();
    const RefPointer<BitmapCodec> codec = factory ? factory->Make<BitmapCodec>(&args) : nullptr;
    const RefPointer<BitmapCodec::Header> header = codec ? codec->ReadHeader() : nullptr;
    if (!header || header->surfaces.IsEmpty() || header->surfaces[0].IsEmpty())
        return false;
    // Only the first entry of the first surface is used; its size is checked before any pixel
    // memory is allocated.
    width = header->surfaces[0][0].width;
    height = header->surfaces[0][0].height;
    if (width < kSmallestTerrain || height < kSmallestTerrain || width > kLargestTerrain ||
        height > kLargestTerrain)
        return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    // An 8-bit index can name 256 colours, so the palette needs that many entries. The colours are
    // thrown away: the index byte itself is the height.
    std::vector<Color> palette(256);
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.format = PixelFormats::Index8;
    // With the pitch equal to the width there is no row padding, so the sample at (x, y) is
    // pixels[y * width + x], the layout BuildTerrain passes on. The decoder writes straight into
    // the caller's vector through bitmap.data.
    bitmap.pitch = static_cast<s32>(width);
    bitmap.data = pixels.data();
    bitmap.palette = palette.data();
    BasicArray<BasicArray<Bitmap>> targets;
    targets.Append(BasicArray<Bitmap>());
    targets[0].Append(bitmap);
    return codec->Decode(targets, nullptr);
}

} // namespace

void BrickConnectSceneControl::BuildTerrainFromPreferences()
{
    const RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(kAssetFolder, true);
    const RefPointer<Preferences> preferences = Preferences::Get();
    Render* render = GetRender();
    if (!assets || !preferences || !render || !scene || !scene->GetBrickConnect())
        return;
    String heightMapName;
    String textureName;
    // Terrain is optional: unless both names are stored and not empty, nothing is built.
    if (!preferences->GetPreference(String("TerrainHeightMap"), heightMapName) || heightMapName.IsEmpty() ||
        !preferences->GetPreference(String("TerrainTexture"), textureName) || textureName.IsEmpty())
        return;
    Texture::LoadArgs2D args;
    args.path.SetFromElement(assets.Get());
    args.create.mipMode = 2;
    ObjectFactory* factory = render->GetObjectFactory();
    if (!factory || !args.path.Append(textureName))
        return;
    const RefPointer<Texture> texture = factory->Make<Texture>(&args);
    Path heightMap;
    heightMap.SetFromElement(assets.Get());
    if (!texture || !heightMap.Append(heightMapName))
        return;
    BuildTerrain(heightMap, texture.Get(), render, scene->GetBrickConnect(), Matrix3D());
}

// Creates the physics shape first, then the mesh, and registers both only in the last step, so a
// false return leaves the scenery list as it was. A null brickConnect or render also gives false.
bool BrickConnectSceneControl::BuildTerrain(const Path& heightMap, Texture* texture, Render* render,
                                            BrickConnect* brickConnect, const Matrix3D& transform)
{
    BaseBrickPhysics* physics = brickConnect ? brickConnect->GetPhysics() : nullptr;
    ObjectFactory* factory = render ? render->GetObjectFactory() : nullptr;
    if (!physics || !factory)
        return false;
    u32 width = 0;
    u32 height = 0;
    std::vector<u8> pixels;
    if (!DecodeHeightMap(ReadHeightMapFile(heightMap), width, height, pixels))
        return false;
    std::vector<float> samples(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        samples[i] = static_cast<float>(pixels[i]) + kHeightOffset;
    const InterfacePointer<PhysicsGeometrySampledHeightField> field =
        InterfacePointer<PhysicsGeometrySampledHeightField>::Adopt(
            physics->CreateSampledHeightField(UIntVector2(width, height), kTerrainScale, false, samples.data()));
    if (!field)
        return false;
    PhysicsShape shape;
    shape.geometry = field.Get();
    shape.configuration = 1;
    PhysicsElementDescription still;
    still.frame.SetIdentity();
    const InterfacePointer<PhysicsSceneryElement> element =
        InterfacePointer<PhysicsSceneryElement>::Adopt(physics->CreateSceneryElement(&shape, 1, Matrix3D(), still));
    if (!element)
        return false;
    const u32 vertexCount = width * height;
    VertexBuffer::CreateArgs args;
    args.vertexCount = vertexCount;
    // Two triangles, thus six indices, for each cell between samples: a 3 by 3 picture has 2 by 2
    // cells and needs 24. The largest terrain needs 6,279,174, well within u32.
    args.indexCount = 6 * (width - 1) * (height - 1);
    args.normals = true;
    args.textureCoordinateComponents.Append(2);
    const RefPointer<VertexBuffer> buffer = factory->Make<VertexBuffer>(&args);
    if (!buffer)
        return false;
    std::vector<Vector3> positions(vertexCount);
    for (u32 y = 0; y < height; ++y)
    {
        for (u32 x = 0; x < width; ++x)
        {
            // Heights are read back from the field rather than taken from samples, so the drawn
            // surface follows what the physics holds. The scale given to the field is applied
            // again here for the mesh.
            const float h = field->GetHeight(UIntVector2(x, y));
            positions[y * width + x] = Vector3(static_cast<float>(x) * kTerrainScale.x, h * kTerrainScale.y,
                                               static_cast<float>(y) * kTerrainScale.z);
        }
    }
    const auto at = [&](u32 x, u32 y) -> const Vector3& { return positions[y * width + x]; };
    std::vector<float> normals(vertexCount * 3);
    std::vector<float> coordinates(vertexCount * 2);
    for (u32 y = 0; y < height; ++y)
    {
        for (u32 x = 0; x < width; ++x)
        {
            // Adds the normals of the triangles that meet at this vertex, each with equal weight.
            // The cells are split from (x + 1, y) to (x, y + 1), so the cells before and after the
            // vertex on both axes give one triangle each and the other two cells give two: six
            // inside the grid, fewer on the border. This must match the split used for the indices
            // below.
            Vector3 sum;
            if (x > 0 && y > 0)
                sum += TriangleNormal(at(x, y - 1), at(x, y), at(x - 1, y));
            if (x < width - 1 && y > 0)
                sum += TriangleNormal(at(x, y - 1), at(x + 1, y - 1), at(x, y)) +
                       TriangleNormal(at(x + 1, y - 1), at(x + 1, y), at(x, y));
            if (x > 0 && y < height - 1)
                sum += TriangleNormal(at(x - 1, y), at(x, y), at(x - 1, y + 1)) +
                       TriangleNormal(at(x, y), at(x, y + 1), at(x - 1, y + 1));
            if (x < width - 1 && y < height - 1)
                sum += TriangleNormal(at(x, y), at(x + 1, y), at(x, y + 1));
            const Vector3 normal = DirectionOf(sum);
            const u32 v = y * width + x;
            normals[v * 3] = normal.x;
            normals[v * 3 + 1] = normal.y;
            normals[v * 3 + 2] = normal.z;
            // Divides by width, not width - 1, so with a width of 4 the coordinates run 0, 0.5, 1
            // and 1.5.
            coordinates[v * 2] = static_cast<float>(x) / static_cast<float>(width) * kTextureRepeat;
            coordinates[v * 2 + 1] = static_cast<float>(y) / static_cast<float>(height) * kTextureRepeat;
        }
    }
    std::vector<u32> indices;
    indices.reserve(args.indexCount);
    for (u32 y = 0; y + 1 < height; ++y)
    {
        for (u32 x = 0; x + 1 < width; ++x)
        {
            const u32 a = y * width + x;
            const u32 b = (y + 1) * width + x;
            // Two triangles that share the edge from b to a + 1. With a width of 3 the first cell
            // gives 0, 3, 1 and 1, 3, 4.
            indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    // The buffer is filled from plain floats, so the positions are unpacked to three per vertex
    // without relying on the layout of Vector3.
    std::vector<float> flat(vertexCount * 3);
    for (u32 v = 0; v < vertexCount; ++v)
    {
        flat[v * 3] = positions[v].x;
        flat[v * 3 + 1] = positions[v].y;
        flat[v * 3 + 2] = positions[v].z;
    }
    buffer->SetPrimitiveType(VertexBuffer::kTriangles);
    buffer->SetPositions(flat.data(), 0, vertexCount, 0);
    buffer->SetNormals(normals.data(), 0, vertexCount);
    buffer->SetTextureCoordinates(coordinates.data(), 0);
    buffer->SetIndices(indices.data(), 0, static_cast<u32>(indices.size()), 0);
    MaterialColor colours;
    colours.diffuse = Color(1.0f, 1.0f, 1.0f, 1.0f);
    colours.ambient = Color(0.1f, 0.1f, 0.1f, 1.0f);
    colours.specular = Color(0.1f, 0.1f, 0.1f, 1.0f);
    colours.emissive = Color(0.0f, 0.0f, 0.0f, 1.0f);
    colours.shininess = 0.5f;
    const RefPointer<Material> material = Make<TexturedMaterial>(colours, texture);
    PlacedMesh placed;
    placed.mesh = Make<SingleMesh>(material.Get(), buffer.Get());
    BasicArray<PlacedMesh> meshes;
    meshes.Append(placed);
    // The list takes its own reference to the element, so it outlives the local pointer that goes
    // away on return.
    AddSceneryElement(element.Get(), &transform, kTerrainKind, meshes);
    return true;
}

void BrickConnectSceneControl::SetSkybox(Skybox* shown)
{
    // Null is accepted and means no skybox; ChangeSkybox and RenderSkybox both test for it.
    skybox = shown;
    InvalidateView();
}

void BrickConnectSceneControl::ChangeSkybox()
{
    if (!skybox)
        return;
    skybox->Next();
    InvalidateView();
}

void BrickConnectSceneControl::RenderSkybox(Render* render)
{
    if (!skybox || !camera)
        return;
    const float focalLength = camera->GetFocalLength();
    // The shared camera is changed only for this one draw. Its focal length and projection, and
    // the render's matrix, must be put back below, or whatever is drawn next would use the skybox
    // lens; a return added in between would skip that.
    camera->SetFocalLength(std::max(kSkyboxLensFactor * focalLength, kSkyboxShortestFocalLength));
    camera->UpdateProjection(GetSize().x, GetSize().y);
    render->SetProjectionMatrix(camera->GetProjectionMatrix());
    skybox->Render();
    camera->SetFocalLength(focalLength);
    camera->UpdateProjection(GetSize().x, GetSize().y);
    render->SetProjectionMatrix(camera->GetProjectionMatrix());
}

void BrickConnectSceneControl::AddSceneryElement(PhysicsSceneryElement* element, const Matrix3D* transform,
                                                 u32 kind, const BasicArray<PlacedMesh>& meshes)
{
    if (!element)
        return;
    SceneryElement entry;
    entry.meshes = meshes;
    entry.physicsElement = element;
    sceneryElements.Append(entry);
    // The reference owned by the list entry, given back in RemoveSceneryElement. It is taken even
    // when there is no physics scene, in which case the element is only listed and drawn.
    element->AddRef();
    if (scene && scene->GetPhysicsScene())
        scene->GetPhysicsScene()->AddSceneryElement(element, transform ? *transform : Matrix3D(), kind);
    InvalidateView();
}

void BrickConnectSceneControl::RemoveSceneryElement(PhysicsSceneryElement* element)
{
    for (u32 i = 0; i < sceneryElements.GetSize(); ++i)
    {
        if (sceneryElements[i].physicsElement != element)
            continue;
        if (scene && scene->GetPhysicsScene())
            scene->GetPhysicsScene()->RemoveSceneryElement(element);
        sceneryElements.Erase(i);
        // Released last, since this may be the final reference and the physics scene needs the
        // element until it has been taken out. The return that follows matters too: the index is
        // stale after the erase, and one call removes one entry.
        element->Release();
        InvalidateView();
        return;
    }
}

void BrickConnectSceneControl::RemoveAllScenery()
{
    // Each pass finds its element at the first entry and erases it, so the list shrinks by one
    // every time and the loop ends.
    while (!sceneryElements.IsEmpty())
        RemoveSceneryElement(sceneryElements.GetFirst().physicsElement);
}

void BrickConnectSceneControl::QueueScenery(RenderQueue* queue)
{
    for (const SceneryElement& entry : sceneryElements)
    {
        Matrix3D placement;
        entry.physicsElement->GetTransformation(placement);
        for (const PlacedMesh& placed : entry.meshes)
            queue->Add(placed.mesh.Get(), placement * placed.transform, 0.0f, static_cast<s32>(placed.layer),
                       placed.alpha);
    }
}

} // namespace VARO
