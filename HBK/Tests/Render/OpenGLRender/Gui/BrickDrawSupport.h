#pragma once

#include "Base/BasicArray.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Render/OpenGLRender/BrickGeometryImport.h"
#include "Render/OpenGLRender/GeometryAccum.h"
#include "Render/OpenGLRender/GeometryAccumPrimitiveElement.h"
#include "Render/OpenGLRender/MergedBatchWriter.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/ShadedMaterial.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VARO::Testing {

// The built asset folder: the shipped brick library "db.zok" and the shipped shaders.
inline RefPointer<Directory> OpenShippedAssets()
{
    // Another test of this process may have registered them already.
    static const bool registered = RegisterStorageFactories();
    (void)registered;
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(KIVMAKER_ASSETS_FOLDER)),
                                               false);
}

// The shipped brick library, loaded once per process; null when it is not built.
inline BrickDatabase* GetShippedLibrary()
{
    static RefPointer<BrickDatabase> database = [] {
        RefPointer<BrickDatabase> loaded;
        RefPointer<Directory> assets = OpenShippedAssets();
        RefPointer<Directory> archive =
            assets ? assets->OpenDirectory(String("db"), false) : RefPointer<Directory>();
        if (!archive)
            return loaded;
        loaded = Make<BrickDatabase>(archive.Get());
        if (!loaded->Load(false, false))
            loaded = nullptr;
        return loaded;
    }();
    return database.Get();
}

// Placed bricks of the shipped library: one part and one element each, made by the
// creator as a scene makes them, on physics that does nothing.
class PlacedBricks
{
public:
    explicit PlacedBricks(BrickDatabase* library) : database(library)
    {
        creator = new BrickConnect(physics.Get(), database);
    }

    PrimitiveElement* Place(u32 designID, u32 material, const Matrix3D& placement)
    {
        Primitive* primitive = database->GetPrimitive(designID);
        if (primitive == nullptr || primitive->GetBoneCount() != 1)
            return nullptr;
        RefPointer<Brick> brick(creator->CreateBrick(designID));
        RefPointer<Part> part(creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        RefPointer<PrimitiveElement> element(creator->CreatePrimitiveElement(primitive, 0, placement));
        part->SetElement(0, element.Get());
        part->SetSubMaterial(0, material);
        bricks.push_back(brick);
        elements.emplace_back(std::make_unique<GeometryAccumPrimitiveElement>(element.Get()));
        return element.Get();
    }

    // Placed as insertion places a brick: connected to the bricks placed before where
    // their fields meet, else standing alone. Null when a field pair refuses the place.
    PrimitiveElement* PlaceConnected(u32 designID, u32 material, const Matrix3D& placement)
    {
        PrimitiveElement* element = Place(designID, material, placement);
        if (element == nullptr)
            return nullptr;
        if (!scene)
            scene = creator->CreateSceneWithPhysics(nullptr);
        scene->BeginUpdate();
        scene->GetPhysicsScene()->BeginUpdate();
        Scene::ConnectionResult result;
        const bool placed = scene->CanConnect(element, placement, result);
        if (placed && result.connections.IsEmpty())
        {
            RefPointer<PrimitiveRigidElement> group(scene->CreatePrimitiveRigidElement(element, placement));
            RefPointer<HingedElement> hinged = Make<HingedElement>(scene.Get());
            scene->AddHingedElement(hinged.Get());
            scene->CreateRigidElementFor(group.Get(), placement, hinged.Get());
        }
        else if (placed)
            scene->AddPrimitiveConnections(result.connections);
        if (placed)
        {
            scene->AddToPrimitiveElementList(element);
            scene->AddToBrickList(bricks.back().Get());
        }
        scene->GetPhysicsScene()->EndUpdate();
        scene->EndUpdate();
        return placed ? element : nullptr;
    }

    const std::vector<std::unique_ptr<GeometryAccumPrimitiveElement>>& GetElements() const
    {
        return elements;
    }

private:
    BrickDatabase* database;
    InterfacePointer<FakeBrickPhysics> physics =
        InterfacePointer<FakeBrickPhysics>::Adopt(new FakeBrickPhysics);
    RefPointer<BrickConnect> creator;
    // Made by the first connected placement.
    RefPointer<Scene> scene;
    std::vector<RefPointer<Brick>> bricks;
    std::vector<std::unique_ptr<GeometryAccumPrimitiveElement>> elements;
};

// Bricks merged per material, as the building view merges them: each design's mesh
// imported once, every placed element accumulated, one vertex buffer and one
// shaded mesh per material.
class BrickBatches
{
public:
    BrickBatches(Render* batchRender, BrickDatabase* library) : render(batchRender), database(library) {}

    // Every material gets its own program of this shipped shader pair: a program keeps
    // the colours it was given last.
    bool SetShader(const char* name)
    {
        shaderName = name;
        return bool(LoadShader());
    }

    bool Import(u32 designID)
    {
        if (accum.HasImport(designID))
            return true;
        Primitive* primitive = database->GetPrimitive(designID);
        RefPointer<BrickGeometry> geometry =
            primitive ? database->QueryMaterialGeometry(primitive, 0) : nullptr;
        if (!geometry)
            return false;
        String error;
        if (!BrickGeometryImport::AddDesign(accum, *primitive, *geometry, error))
            return false;
        geometries[designID] = geometry;
        return true;
    }

    // The building view's patch selection: every kind, covered patches left out.
    static constexpr u32 kViewPatches =
        GeometryAccum::kStudPatches | GeometryAccum::kBodyPatches | GeometryAccum::kUndersidePatches;

    // Accumulates the elements and writes one vertex buffer per material.
    bool Build(const PlacedBricks& placed, u32 flags = kViewPatches)
    {
        return Build(placed.GetElements(), flags);
    }

    bool Build(const std::vector<std::unique_ptr<GeometryAccumPrimitiveElement>>& elements,
               u32 flags = kViewPatches)
    {
        meshes.clear();
        vertexCount = 0;
        indexCount = 0;
        GeometryAccum::Target target;
        for (const auto& element : elements)
        {
            Matrix3D world;
            element->GetPrimitiveElement()->GetTransformation(world);
            accum.Add(*element, flags, world, target);
        }
        for (auto& [materialID, batch] : target.materials)
        {
            RefPointer<VertexBuffer> buffer = WriteBatch(batch);
            Material* material = MaterialFor(static_cast<u32>(materialID));
            if (!buffer || material == nullptr)
                return false;
            meshes.emplace_back(new SingleMesh(material, buffer.Get()));
            vertexCount += batch.vertexCount;
            indexCount += batch.indexCount;
        }
        return true;
    }

    // Draws the batches through the renderer's queue 0: the opaque ones with back
    // faces culled, as the building view draws, then the transparent ones
    // two-sided so that their inner faces show through. A closed brick hides its
    // own back faces, so culling changes only the odd edge pixel where a back
    // face tied in depth with the front face over it, and the software
    // rasterizer sets up half the triangles.
    void Draw(Render* target)
    {
        RenderQueue* queue = target->GetRenderQueue(0);
        target->SetCullMode(Render::kCullBack);
        DrawThrough(queue, true);
        target->SetCullMode(Render::kCullNone);
        DrawThrough(queue, false);
    }

    // Draws a copy of every opaque batch at each placement: all copies queued together,
    // as a loaded model's copies of a part are, or each through a queue of its own.
    void DrawCopies(Render* target, const std::vector<Matrix3D>& placements, bool together)
    {
        RenderQueue* queue = target->GetRenderQueue(0);
        target->SetCullMode(Render::kCullBack);
        for (const Matrix3D& placement : placements)
        {
            for (const RefPointer<SingleMesh>& mesh : meshes)
            {
                if (mesh->IsOpaque())
                    queue->Add(mesh.Get(), placement, 0.0f, 0, 1.0f);
            }
            if (!together)
            {
                queue->Draw(0.0f, true, true);
                queue->Clear();
            }
        }
        queue->Draw(0.0f, true, true);
        queue->Clear();
    }

    size_t GetBatchCount() const { return meshes.size(); }
    u32 GetVertexCount() const { return vertexCount; }
    u32 GetTriangleCount() const { return indexCount / 3; }

private:
    void DrawThrough(RenderQueue* queue, bool opaque)
    {
        for (const RefPointer<SingleMesh>& mesh : meshes)
        {
            if (mesh->IsOpaque() == opaque)
                queue->Add(mesh.Get(), Matrix3D(), 0.0f, 0, 1.0f);
        }
        queue->Draw(0.0f, true, true);
        queue->Clear();
    }

    RefPointer<VertexBuffer> WriteBatch(GeometryAccum::AccumulatedPatch& batch)
    {
        VertexBuffer::CreateArgs args;
        args.vertexCount = batch.vertexCount;
        args.indexCount = batch.indexCount;
        args.normals = true;
        // Merged buffers are only drawn, never read back.
        args.clientCopy = false;
        args.shortIndices = writer.FitsShortIndices(batch, MergedBatchWriter::Layout());
        RefPointer<VertexBuffer> buffer = render->GetObjectFactory()->Make<VertexBuffer>(&args);
        if (!buffer)
            return buffer;
        if (!writer.Write(accum, batch, MergedBatchWriter::Layout(), *buffer))
            return nullptr;
        return buffer;
    }

    RefPointer<Shader> LoadShader()
    {
        RefPointer<Directory> assets = OpenShippedAssets();
        RefPointer<Directory> shaders = assets ? assets->OpenDirectory(String("Shaders"), false) : nullptr;
        if (!shaders)
            return nullptr;
        Shader::LoadArgs args;
        args.path.SetFromElement(shaders.Get());
        if (!args.path.Append(String(shaderName.c_str())))
            return nullptr;
        return render->GetObjectFactory()->Make<Shader>(&args);
    }

    Material* MaterialFor(u32 materialID)
    {
        const auto found = materials.find(materialID);
        if (found != materials.end())
            return found->second.Get();
        MaterialManual::Properties properties;
        RefPointer<Shader> shader = LoadShader();
        if (!shader || !database->GetMaterialProperties(materialID, properties))
            return nullptr;
        MaterialColor colors;
        colors.diffuse = properties.color;
        colors.ambient = properties.ambient;
        colors.specular = properties.specular;
        colors.emissive = properties.emissive;
        colors.shininess = properties.shininess;
        // As the building view makes it: the brick shaders write the diffuse alpha, so that an
        // opaque colour is drawn without blending.
        RefPointer<ShadedMaterial> material = Make<ShadedMaterial>(render, shader.Get(), colors);
        material->SetShaderWritesDiffuseAlpha(true);
        materials[materialID] = material;
        return material.Get();
    }

    Render* render;
    BrickDatabase* database;
    GeometryAccum accum;
    MergedBatchWriter writer;
    std::map<u32, RefPointer<BrickGeometry>> geometries;
    std::string shaderName;
    std::map<u32, RefPointer<Material>> materials;
    std::vector<RefPointer<SingleMesh>> meshes;
    u32 vertexCount = 0;
    u32 indexCount = 0;
};

} // namespace VARO::Testing
