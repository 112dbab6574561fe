/*
 * Turns the database's brick geometry into vertex buffers and meshes, loading on first request and
 * keeping the results in tables keyed by design and group or face number. A part request tries the
 * table, then queries the database, builds and fills a vertex buffer, notes it in the design's
 * round-edge import record and caches it. Primitives of two bones or more take a route of their
 * own that keeps the geometry without a buffer. Import records hold bare pointers into the cached
 * buffers, so a buffer must not be replaced or dropped while its record is in use. A failed load
 * leaves no table entry.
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

// Separates two routes that never overlap: GetPartGeometry refuses a primitive for which this is
// true, and GetFlexPartGeometry refuses the others. A primitive with no bone or one bone counts as
// rigid. The pointer is used unchecked, so callers test it for null first.
bool BrickConnectSceneManager::IsFlexible(const Primitive* primitive)
{
    return primitive->GetBoneCount() >= 2;
}

// A primitive without decoration faces still has group 0, so 0 faces give 1 group, while 3 faces
// give groups 0 to 2. Both the length of an import record and the loop in PrepareRoundEdgeImport
// rest on this count.
u32 BrickConnectSceneManager::GroupCount(const Primitive* primitive)
{
    return std::max<u32>(primitive->GetDecorationFaceCount(), 1);
}

// Geometry.

VertexBuffer* BrickConnectSceneManager::GetPartGeometry(Primitive* primitive, u32 group)
{
    if (!primitive || IsFlexible(primitive))
        return nullptr;
    if (VertexBuffer* cached = FindIn(groupVertexBuffers, DesignGroup(primitive->GetDesignID(), group)))
        return cached;
    return LoadPartGeometry(primitive, group);
}

// Group 0 is read from the material geometry, a higher group from the decoration face of the same
// number. The table is not consulted here, so the caller must have missed in it first: loading a
// group twice would replace a buffer that the import record may still point into.
VertexBuffer* BrickConnectSceneManager::LoadPartGeometry(Primitive* primitive, u32 group)
{
    if (!brickDatabase || !primitive)
        return nullptr;
    RefPointer<BrickGeometry> geometry =
        group == 0 ? brickDatabase->QueryMaterialGeometry(primitive, 0)
                   : brickDatabase->QueryDecorationFaceGeometry(primitive, group, 0);
    return CacheGeometryBuffer(geometry.Get(), primitive, group, false);
}

// Face 0 is queried as a decoration face like the others, whereas group 0 of a part is material
// geometry. The two are therefore different buffers although they share the number 0.
VertexBuffer* BrickConnectSceneManager::LoadDecorationGeometry(Primitive* primitive, u32 face)
{
    if (!brickDatabase || !primitive)
        return nullptr;
    RefPointer<BrickGeometry> geometry = brickDatabase->QueryDecorationFaceGeometry(primitive, face, 0);
    return CacheGeometryBuffer(geometry.Get(), primitive, face, true);
}

// The tables hold the reference, so the bare pointer handed back lives as long as its entry.
// Number 0 goes into one table, picked by the decoration flag. For design 10 and number 2 both
// tables get the key (10, 2), so a later request of either sort finds the buffer without another
// load.
VertexBuffer* BrickConnectSceneManager::CacheGeometryBuffer(const BrickGeometry* geometry, Primitive* primitive,
                                                            u32 number, bool decoration)
{
    if (!geometry)
        return nullptr;
    RefPointer<VertexBuffer> buffer = CreateGroupVertexBuffer(*geometry, primitive, number);
    if (!buffer)
        return nullptr;
    const DesignGroup key(primitive->GetDesignID(), number);
    // Above 0 a material group and the decoration face of the same number share one file.
    if (number != 0 || !decoration)
        groupVertexBuffers[key] = buffer;
    if (number != 0 || decoration)
        decorationVertexBuffers[key] = buffer;
    return buffer.Get();
}

const BrickGeometry* BrickConnectSceneManager::GetFlexPartGeometry(Primitive* primitive, u32 group)
{
    if (!primitive || !IsFlexible(primitive))
        return nullptr;
    if (const BrickGeometry* cached = FindIn(flexGeometries, DesignGroup(primitive->GetDesignID(), group)))
        return cached;
    return LoadFlexPartGeometry(primitive, group);
}

// Keeps the database's geometry object itself, so unlike the rigid route it needs no render. The
// table's reference keeps the returned pointer valid.
const BrickGeometry* BrickConnectSceneManager::LoadFlexPartGeometry(Primitive* primitive, u32 group)
{
    if (!brickDatabase || !primitive)
        return nullptr;
    RefPointer<BrickGeometry> geometry =
        group == 0 ? brickDatabase->QueryMaterialGeometry(primitive, 0)
                   : brickDatabase->QueryDecorationFaceGeometry(primitive, group, 0);
    if (!geometry)
        return nullptr;
    flexGeometries[DesignGroup(primitive->GetDesignID(), group)] = geometry;
    return geometry.Get();
}

// Describes the buffer's size and streams, has the factory make it, copies the arrays in and then
// records it for import. The recording must come last because it reads pointers and counts back
// from the finished buffer. Without a render, or when the factory fails, the result is null and
// the import record is untouched.
RefPointer<VertexBuffer> BrickConnectSceneManager::CreateGroupVertexBuffer(const BrickGeometry& geometry,
                                                                           Primitive* primitive, u32 index)
{
    if (!render)
        return nullptr;
    const bool roundEdges = UseRoundEdges();
    VertexBuffer::CreateArgsRoundEdge args;
    args.vertexCount = geometry.GetVertexCount();
    args.indexCount = geometry.GetIndexCount();
    args.frameCount = 1;
    args.normals = geometry.GetNormals() != nullptr;
    if (geometry.GetTextureCoordinates())
        args.textureCoordinateComponents.Append(2);
    VertexBuffer::CreateArgs* createArgs = &args;
    // Declared outside the branch because createArgs may still point at it when the factory is
    // called.
    VertexBuffer::CreateArgs plainArgs;
    if (roundEdges)
    {
        args.roundEdgeDataCount = geometry.GetRoundEdgeDataCount();
        args.roundEdgeVectorCount = geometry.GetRoundEdgeVectorCount();
    }
    else
    {
        // Assigning to the base type copies the common part alone, so the factory receives
        // arguments with no round-edge counts.
        plainArgs = args;
        createArgs = &plainArgs;
    }
    const RefPointer<VertexBuffer> buffer = render->GetObjectFactory()->Make<VertexBuffer>(createArgs);
    if (!buffer)
        return nullptr;

    const u32 vertexCount = geometry.GetVertexCount();
    const u32 indexCount = geometry.GetIndexCount();
    buffer->SetPrimitiveType(VertexBuffer::kTriangles);
    buffer->SetPositions(reinterpret_cast<const float*>(geometry.GetPositions()), 0, vertexCount, 0);
    // Normals and texture coordinates are optional. The arguments above asked for them under the
    // same conditions, so the tests here and there must stay in step.
    if (geometry.GetNormals())
        buffer->SetNormals(reinterpret_cast<const float*>(geometry.GetNormals()), 0, vertexCount);
    if (roundEdges)
    {
        // The round-edge words travel as the bits of floats into the data texture.
        if (geometry.GetRoundEdgeData())
            buffer->SetRoundEdgeData(reinterpret_cast<const float*>(geometry.GetRoundEdgeData()),
                                     geometry.GetRoundEdgeDataCount());
        if (geometry.GetRoundEdgeVectors())
            buffer->SetRoundEdgeVectors(reinterpret_cast<const float*>(geometry.GetRoundEdgeVectors()),
                                        geometry.GetRoundEdgeVectorCount());
        if (geometry.GetRoundEdgeDataPerIndex())
            buffer->SetRoundEdgeDataIndices(geometry.GetRoundEdgeDataPerIndex(), indexCount);
        if (geometry.GetRoundEdgeVectorPerIndex())
            buffer->SetRoundEdgeVectorIndices(geometry.GetRoundEdgeVectorPerIndex(), indexCount);
    }
    if (geometry.GetTextureCoordinates())
        buffer->SetTextureCoordinates(reinterpret_cast<const float*>(geometry.GetTextureCoordinates()), 0);
    buffer->SetIndices(geometry.GetIndices(), 0, indexCount, 0);

    FillRoundEdgeImport(buffer.Get(), geometry, primitive, index);
    return buffer;
}

// Notes where the buffer keeps its arrays so that the design can later be imported into the
// accumulation. The first buffer for an index wins; a later one, or an index beyond the group
// count, changes nothing. No reference is taken, so the caller has to keep the buffer alive, as
// CacheGeometryBuffer does.
void BrickConnectSceneManager::FillRoundEdgeImport(VertexBuffer* buffer, const BrickGeometry& geometry,
                                                   Primitive* primitive, u32 index)
{
    RoundEdgeImport& record = roundEdgePrimitives.imports[primitive->GetDesignID()];
    const u32 groups = GroupCount(primitive);
    // Groups can arrive in any order, so the three lists get their full length at once. With 3
    // groups and group 2 loaded first, filled reads false, false, true.
    if (record.meshes.empty())
    {
        record.meshes.resize(groups);
        record.filled.resize(groups, false);
        record.patchBlocks.resize(groups);
    }
    if (index >= record.meshes.size() || record.filled[index])
        return;

    GeometryAccum::ImportGeometry& mesh = record.meshes[index];
    u32 stride = 0;
    mesh.positions = reinterpret_cast<const Vector3*>(buffer->GetPositions(stride, 0));
    mesh.normals = reinterpret_cast<const Vector3*>(buffer->GetNormals(stride));
    // The geometry decides, not the buffer, because the buffer was created with texture
    // coordinates just when the geometry has them.
    mesh.textureCoordinates = geometry.GetTextureCoordinates()
                                  ? reinterpret_cast<const Vector2*>(buffer->GetTextureCoordinates(stride, 0))
                                  : nullptr;
    mesh.vertexCount = buffer->GetVertexCount();
    mesh.indices = buffer->GetIndices();
    mesh.indexCount = buffer->GetIndexCount();
    // The buffer was given these arrays under the same switch. With round edges off, the
    // round-edge fields of the entry keep their initial values.
    if (UseRoundEdges())
    {
        mesh.roundEdgeData = reinterpret_cast<const u32*>(buffer->GetRoundEdgeData());
        mesh.roundEdgeDataCount = buffer->GetRoundEdgeDataCount();
        mesh.alignedRoundEdgeDataCount = RoundEdgeDataTextureCreator::AlignSize(mesh.roundEdgeDataCount);
        mesh.roundEdgeVectors = reinterpret_cast<const Vector3*>(buffer->GetRoundEdgeVectors());
        mesh.roundEdgeVectorCount = buffer->GetRoundEdgeVectorCount();
        mesh.dataIndices = buffer->GetRoundEdgeDataIndices();
        mesh.vectorIndices = buffer->GetRoundEdgeVectorIndices();
    }
    // The loaders drop their reference to the geometry when they return, so the patch block is
    // copied and the entry points at the copy. A missing or empty block gives a null pointer, size
    // 0 and count 0 together.
    std::vector<u8>& copy = record.patchBlocks[index];
    if (geometry.GetExtraBlock() && geometry.GetExtraBlockSize() > 0)
        copy.assign(geometry.GetExtraBlock(), geometry.GetExtraBlock() + geometry.GetExtraBlockSize());
    mesh.patchBlock = copy.empty() ? nullptr : copy.data();
    mesh.patchBlockSize = static_cast<u32>(copy.size());
    mesh.patchCount = copy.empty() ? 0 : geometry.GetExtraBlockWord();
    record.filled[index] = true;
}

// Hands a design to the accumulation once; a repeated call ends at the HasImport test. Loading
// each group through GetPartGeometry fills the import record as a side effect of making the
// buffer, so the record is looked up after the loop.
bool BrickConnectSceneManager::PrepareRoundEdgeImport(Primitive* primitive)
{
    if (!primitive || IsFlexible(primitive))
        return false;
    const u32 designID = primitive->GetDesignID();
    if (roundEdgeAccum.HasImport(designID))
        return true;
    const u32 groups = GroupCount(primitive);
    for (u32 group = 0; group < groups; ++group)
    {
        if (!GetPartGeometry(primitive, group))
            return false;
    }
    const auto found = roundEdgePrimitives.imports.find(designID);
    if (found == roundEdgePrimitives.imports.end() || found->second.meshes.size() != groups)
        return false;
    // A flexible primitive was refused above, so there is at most one bone and bone 0 has the
    // connection fields. Without a bone the count is 0 and GetBone is not called.
    const u32 fieldCount = primitive->GetBoneCount() > 0 ? primitive->GetBone(0).connectionFields.GetSize() : 0;
    String error;
    if (!roundEdgeAccum.AddImport(designID, groups, found->second.meshes, fieldCount, error))
    {
        String line("BrickConnectSceneManager::PrepareRoundEdgeImport: design ");
        line.Append(designID);
        line += ": ";
        line += error;
        Trace(line);
        return false;
    }
    return true;
}

// Meshes.

RefPointer<SingleMesh> BrickConnectSceneManager::CreatePartMesh(Primitive* primitive, u32 group,
                                                                u32 materialID, u32 kind)
{
    if (!primitive || IsFlexible(primitive))
        return nullptr;
    // The mesh is new on each call, but its buffer and material come from the caches and are
    // shared with other meshes. Geometry comes first, so a part that cannot be loaded creates no
    // material.
    VertexBuffer* buffer = GetPartGeometry(primitive, group);
    if (!buffer)
        return nullptr;
    Material* material = GetMaterial(materialID, kind);
    if (!material)
        return nullptr;
    return Make<SurfaceSingleMesh>(material, buffer);
}

RefPointer<SingleMesh> BrickConnectSceneManager::CreateDecorationMesh(Primitive* primitive, u32 face,
                                                                      u32 decorationID)
{
    if (!primitive)
        return nullptr;
    // A face above 0 may already be here because a part request loaded it as a material group. The
    // database is asked on a miss.
    VertexBuffer* buffer = FindIn(decorationVertexBuffers, DesignGroup(primitive->GetDesignID(), face));
    if (!buffer)
        buffer = LoadDecorationGeometry(primitive, face);
    if (!buffer)
        return nullptr;
    Material* material = GetDecalMaterial(decorationID);
    if (!material)
        return nullptr;
    return Make<SurfaceSingleMesh>(material, buffer);
}

// Accepts loosely typed objects and checks them by cast. A mesh that is null or not a vertex
// buffer gives null; a material of another type becomes null and is passed on as such.
RefPointer<SurfaceDrawable> BrickConnectSceneManager::CreateSingleMesh(Object* material, Object* mesh)
{
    VertexBuffer* buffer = dynamic_cast<VertexBuffer*>(mesh);
    if (!buffer)
        return nullptr;
    return Make<SurfaceSingleMesh>(dynamic_cast<Material*>(material), buffer);
}

} // namespace VARO
