/*
 * Keeps what the views share: the brick database, shaders, materials and vertex buffers, and the
 * tool attached to the served view. Geometry and materials are looked up in tables and made on a
 * miss, so the raw pointers handed out stay owned by those tables. The render and the database
 * must be set, by InitializeWithRender or the setters, before new geometry can become buffers.
 * Sets for lazy loading wait in a queue that Update works off while the manager is connected to
 * the main updater. A callback with waiting sets is linked back to the manager, and both
 * destructors cut that link.
 */
#include "KIVLib/Application/BrickConnectSceneManager.h"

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
#include "KIVLib/Application/BrickConnectSceneControl.h"
#include "KIVLib/Application/BrickConnectSceneControlTool.h"
#include "KIVLib/Application/BrickConnectSceneManagerHost.h"
#include "KIVLib/Application/CoordinateSystemMaterial.h"
#include "KIVLib/Application/KIVBrickConnect.h"
#include "KIVLib/Application/OutlineMaterial.h"
#include "KIVLib/Application/SilhouetteMaterial.h"
#include "KIVLib/Application/SurfaceSingleMesh.h"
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

namespace {

constexpr u32 kAssetsFolder = 9;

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

// Takes the factory's uncounted object, or drops it when it is not of the type asked for.
template <class T> RefPointer<T> Adopt(Object* made)
{
    // The owner holds a reference while the cast is tried. On success the returned pointer adds
    // its own before the owner lets go; on failure the owner's release frees the object. A null
    // object gives a null result.
    RefPointer<Object> owner(made);
    return RefPointer<T>(dynamic_cast<T*>(made));
}

bool IsFlexible(const Primitive* primitive)
{
    // Two or more bones make a primitive flexible. Its geometry is then kept as plain data in
    // flexGeometries, while a rigid one with no bone or one bone gets vertex buffers.
    return primitive->GetBoneCount() >= 2;
}

u32 GroupCount(const Primitive* primitive)
{
    // Groups are numbered from 0, and there is at least one: a primitive with 3 decoration faces
    // has groups 0, 1 and 2, and one with none still has group 0.
    return std::max<u32>(primitive->GetDecorationFaceCount(), 1);
}

bool ReadLoadAssembliesPreference()
{
    // A missing preference, or a text that cannot be parsed, leaves this at true; a preference
    // that is present but empty means false.
    bool loadAssemblies = true;
    RefPointer<Preferences> preferences = Preferences::Get();
    String value;
    if (!preferences || !preferences->GetPreference(String("LoadAssemblies"), value))
        return loadAssemblies;
    if (value.IsEmpty())
        return false;
    bool parsed = true;
    if (FromString(parsed, value))
        loadAssemblies = parsed;
    return loadAssemblies;
}

template <class Map, class Key> auto* FindIn(const Map& map, const Key& key)
{
    // Uses find because operator[] would insert an empty entry on a miss. The pointer returned is
    // not counted for the caller; the table keeps the object alive.
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second.Get();
}

} // namespace

// Lazy-load records.

BrickConnectSceneManager::LazyLoadCallback::~LazyLoadCallback()
{
    // A callback that dies while sets of its are queued takes them out first, so that Update
    // cannot tell a callback that is gone.
    if (queuedAt)
        queuedAt->CancelLazyLoadsOf(this);
}

void BrickConnectSceneManager::LazyLoadData::AddDesignID(u32 designID)
{
    // A design added twice is kept once, so its groups are not visited again for the same set.
    designIDs.AppendUnique(designID);
}

void BrickConnectSceneManager::LazyLoadData::AddMaterialIDs(const BasicArray<u32>& ids)
{
    for (u32 materialID : ids)
    {
        // 0 stands for no material here and is left out, as are repeats: adding 21, 0, 21, 5 to an
        // empty list leaves 21, 5.
        if (materialID != 0)
            materialIDs.AppendUnique(materialID);
    }
}

void BrickConnectSceneManager::LazyLoadData::AddDecorationIDs(const BasicArray<u32>& ids)
{
    for (u32 decorationID : ids)
    {
        // The same rule as for materials: 0 and repeats are dropped.
        if (decorationID != 0)
            decorationIDs.AppendUnique(decorationID);
    }
}

bool BrickConnectSceneManager::MaterialColorLess::operator()(const MaterialColor& a,
                                                             const MaterialColor& b) const
{
    // The four colours are compared in this order and the first pair that differs decides;
    // shininess counts only when they are equal. Two colours are one key of the table when neither
    // sorts before the other, so each field that tells materials apart has to take part.
    const Color* left[] = {&a.diffuse, &a.ambient, &a.specular, &a.emissive};
    const Color* right[] = {&b.diffuse, &b.ambient, &b.specular, &b.emissive};
    for (u32 index = 0; index < 4; ++index)
    {
        if (!(*left[index] == *right[index]))
            return *left[index] < *right[index];
    }
    return a.shininess < b.shininess;
}

bool BrickConnectSceneManager::UniqueShaderMaterialKeyLess::operator()(const UniqueShaderMaterialKey& a,
                                                                       const UniqueShaderMaterialKey& b) const
{
    // Kind comes first, then material type, then colour. Materials with equal colours but
    // different kinds therefore stay separate entries, which GetShaderMaterial needs because the
    // kind affects the shader and the class it picks.
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.materialType != b.materialType)
        return a.materialType < b.materialType;
    return MaterialColorLess()(a.color, b.color);
}

// Construction and start-up.

BrickConnectSceneManager::BrickConnectSceneManager(BrickConnectSceneManagerHost* applicationHost)
    : host(applicationHost), silhouetteMaterial(new SilhouetteMaterial()),
      plainMaterial(new ColoredMaterial(
          MakeColor(Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0.1f, 0.1f, 0.1f, 1.0f),
                    Color(0.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 1.0f), 85.0f))),
      outlineMaterial(new OutlineMaterial())
{
}

BrickConnectSceneManager::~BrickConnectSceneManager()
{
    // The tool is counted and may outlive the manager, so it is taken off the view here and not
    // left connected.
    DetachCurrentTool();
    // Callbacks still waiting must not reach back into a manager that is gone.
    for (LazyLoadData& data : lazyLoadQueue)
    {
        if (data.callback)
        {
            data.callback->queuedAt = nullptr;
            data.callback->queuedSets = 0;
        }
    }
}

void BrickConnectSceneManager::FinalRelease()
{
    // The links to the updater and to the observers are cut before the base class finishes the
    // release, while the manager is still a whole object.
    UpdateObserver::Disconnect();
    DetachAllObservers();
    Object::FinalRelease();
}

bool BrickConnectSceneManager::Initialize(RenderControlManager* controlManager)
{
    return controlManager && InitializeWithRender(controlManager->GetRender());
}

bool BrickConnectSceneManager::InitializeWithRender(Render* controlRender)
{
    String databaseName;
    // Without preferences, or without this entry, the name keeps its default value and is still
    // used to open the folder below.
    if (RefPointer<Preferences> preferences = Preferences::Get())
        preferences->GetPreference(String("userBrickDBDirName"), databaseName);

    RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(kAssetsFolder, true);
    if (!assets || !OpenShaderFolders(assets.Get()))
        return false;

    // A missing host gives no user folder and ends the start-up here. The host can therefore be
    // used without a check further down.
    RefPointer<Directory> userData = host ? host->GetUserDataDirectory() : nullptr;
    if (!userData)
        return false;
    RefPointer<Directory> databaseFolder = userData->OpenDirectory(databaseName, false);
    if (!databaseFolder)
        return false;

    const bool loadAssemblies = ReadLoadAssembliesPreference();
    // The database has to be loaded before KIVBrickConnect is built on it. A failed load ends the
    // start-up before the shader switches and the render are set.
    brickDatabase = new BrickDatabase(databaseFolder.Get());
    if (!brickDatabase->Load(false, loadAssemblies, ModelLoaderStoredModelReader::MakeModelReaders()))
        return false;

    // The folder with the material names is optional: when it or the text locale is missing, the
    // start-up goes on without the extra tables.
    if (RefPointer<Directory> materialNames = databaseFolder->OpenDirectory(String("MaterialNames"), false))
    {
        if (RefPointer<TextLocale> locale = TextLocale::Get())
            locale->AddTables(materialNames.Get());
    }

    BaseBrickPhysics* physics = host->GetBrickPhysics();
    if (!physics)
        return false;
    brickConnect = new KIVBrickConnect(physics, brickDatabase.Get());
    // Gives the new object its way back to this manager, before the start-up goes on to the
    // switches and meshes.
    brickConnect->SetSceneManager(this);

    // The host has switches for the scene and the palette. The building guide and the second view
    // have none, so they copy the scene's value, and CreateMaterial later reads the result by
    // kind.
    useShaders[kBuildingViewKind] = host->GetUseShadersInScene();
    useShaders[kPaletteKind] = host->GetUseShadersInPalette();
    useShaders[kBuildingGuideKind] = useShaders[kBuildingViewKind];
    useShaders[kSecondViewKind] = useShaders[kBuildingViewKind];

    // Set before the helper meshes are made, since they are created through this render.
    render = controlRender;
    return MakeAuxiliaryMeshes();
}

bool BrickConnectSceneManager::OpenShaderFolders(Directory* assets)
{
    shaderDirectory = assets->OpenDirectory(String("Shaders"), false);
    if (!shaderDirectory)
        return false;
    // The two folders weigh differently: without Shaders the start-up fails, while without
    // RoundEdge the host is told to switch round edges off and the start-up continues.
    roundEdgeShaderDirectory = shaderDirectory->OpenDirectory(String("RoundEdge"), false);
    if (!roundEdgeShaderDirectory)
    {
        // Everything but the round edges can still be drawn.
        Trace(String(
            "BrickConnectSceneManager::Initialize: no folder 'Shaders/RoundEdge'; round edges are off."));
        if (host && host->GetUseRoundEdges())
            host->SwitchOffRoundEdges();
    }
    return true;
}

bool BrickConnectSceneManager::MakeAuxiliaryMeshes()
{
    RefPointer<Material> axes(new CoordinateSystemMaterial());
    axesMesh = CreateAxesMesh(render.Get(), Color(1.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 1.0f, 0.0f, 1.0f),
                              Color(0.0f, 0.0f, 1.0f, 1.0f), axes.Get(), false);
    yellowBoxMesh = CreateWireCubeMesh(render.Get(), Color(1.0f, 1.0f, 0.0f, 1.0f), silhouetteMaterial.Get(), false);
    cyanBoxMesh = CreateWireCubeMesh(render.Get(), Color(0.0f, 1.0f, 1.0f, 1.0f), silhouetteMaterial.Get(), false);
    // One mesh that could not be made is enough to fail, and with it InitializeWithRender.
    return axesMesh && yellowBoxMesh && cyanBoxMesh;
}

void BrickConnectSceneManager::SetRender(Render* newRender)
{
    render = newRender;
}

void BrickConnectSceneManager::SetBrickDatabase(BrickDatabase* database)
{
    brickDatabase = database;
}

void BrickConnectSceneManager::SetShaderDirectories(Directory* shaders, Directory* roundEdgeShaders)
{
    shaderDirectory = shaders;
    roundEdgeShaderDirectory = roundEdgeShaders;
}

bool BrickConnectSceneManager::UseRoundEdges() const
{
    // Asked of the host at each use, not stored, so code further down follows the host's present
    // answer. No host means no round edges.
    return host && host->GetUseRoundEdges();
}

bool BrickConnectSceneManager::UseShadersInScene() const
{
    return host && host->GetUseShadersInScene();
}

// The served view and the tools.

void BrickConnectSceneManager::DetachCurrentTool()
{
    // A tool can be current without being attached, for instance while no view is served, so the
    // subject is checked before disconnecting. The tool stays the current one.
    if (currentTool && currentTool->GetSubject())
        currentTool->Disconnect();
}

void BrickConnectSceneManager::SetSceneControl(BrickConnectSceneControl* control)
{
    // Setting the same view again neither reconnects the tool nor notifies anyone.
    if (control == sceneControl.Get())
        return;
    // Kept until the observers have heard of it.
    const RefPointer<BrickConnectSceneControl> previous = sceneControl;
    sceneControl = control;
    // The tool can be attached to one view at a time, so it leaves the old view before it joins
    // the new one. With a null control it stays current but unattached until the next view
    // arrives.
    if (currentTool)
    {
        DetachCurrentTool();
        if (control)
            currentTool->Connect(control);
    }
    // Sent last, so an observer that asks the manager sees the new view with the tool already
    // moved.
    Notify(&BrickConnectSceneManagerObserver::OnSceneControlChanged, previous.Get(), control);
}

void BrickConnectSceneManager::SetCurrentTool(BrickConnectSceneControlTool* tool)
{
    if (tool == currentTool.Get())
        return;
    // Must run before currentTool is replaced, because it works on the member and would otherwise
    // reach the new tool.
    DetachCurrentTool();
    // Kept until the observers have heard of it, so they never see a tool that is gone.
    const RefPointer<BrickConnectSceneControlTool> previous = currentTool;
    currentTool = tool;
    // Passing null means going back to the default tool. If the default was current already, it is
    // detached, connected again and reported as both the previous and the current tool.
    if (!currentTool && defaultTool)
        currentTool = defaultTool;
    if (currentTool && sceneControl)
        currentTool->Connect(sceneControl.Get());
    // Read again from the member, since the fallback may have put the default tool in place of the
    // null that was passed.
    BrickConnectSceneControlTool* current = currentTool.Get();
    Notify(&BrickConnectSceneManagerObserver::OnCurrentToolChanged, previous.Get(), current);
}

void BrickConnectSceneManager::SetDefaultTool(BrickConnectSceneControlTool* tool)
{
    defaultTool = tool;
    // The default steps in only when no tool is current; a tool in use is not interrupted.
    // SetCurrentTool then connects it and notifies the observers.
    if (!currentTool && defaultTool)
        SetCurrentTool(defaultTool.Get());
}

// Geometry.

VertexBuffer* BrickConnectSceneManager::GetPartGeometry(Primitive* primitive, u32 group)
{
    // Flexible primitives are turned away here and served by GetFlexPartGeometry, so the two
    // tables do not hold the same design group twice by this path.
    if (!primitive || IsFlexible(primitive))
        return nullptr;
    if (VertexBuffer* cached = FindIn(groupVertexBuffers, DesignGroup(primitive->GetDesignID(), group)))
        return cached;
    return LoadPartGeometry(primitive, group);
}

VertexBuffer* BrickConnectSceneManager::LoadPartGeometry(Primitive* primitive, u32 group)
{
    if (!brickDatabase || !primitive)
        return nullptr;
    // Group 0 comes from the material geometry, and a higher group from the decoration face of the
    // same number. If the query finds nothing, CacheGeometryBuffer gets null and returns null
    // without an entry.
    RefPointer<BrickGeometry> geometry =
        group == 0 ? brickDatabase->QueryMaterialGeometry(primitive, 0)
                   : brickDatabase->QueryDecorationFaceGeometry(primitive, group, 0);
    return CacheGeometryBuffer(geometry.Get(), primitive, group, false);
}

VertexBuffer* BrickConnectSceneManager::LoadDecorationGeometry(Primitive* primitive, u32 face)
{
    if (!brickDatabase || !primitive)
        return nullptr;
    RefPointer<BrickGeometry> geometry = brickDatabase->QueryDecorationFaceGeometry(primitive, face, 0);
    return CacheGeometryBuffer(geometry.Get(), primitive, face, true);
}

VertexBuffer* BrickConnectSceneManager::CacheGeometryBuffer(const BrickGeometry* geometry, Primitive* primitive,
                                                            u32 number, bool decoration)
{
    if (!geometry)
        return nullptr;
    // A buffer that could not be made is not cached, so the next request for the same design and
    // number tries again.
    RefPointer<VertexBuffer> buffer = CreateGroupVertexBuffer(*geometry, primitive, number);
    if (!buffer)
        return nullptr;
    const DesignGroup key(primitive->GetDesignID(), number);
    // Above 0 a material group and the decoration face of the same number share one file.
    if (number != 0 || !decoration)
        groupVertexBuffers[key] = buffer;
    // Number 0 goes into one table, chosen by the decoration flag. Number 2 goes into both, so
    // CreateDecorationMesh for face 2 finds the buffer that was loaded for group 2.
    if (number != 0 || decoration)
        decorationVertexBuffers[key] = buffer;
    return buffer.Get();
}

const BrickGeometry* BrickConnectSceneManager::GetFlexPartGeometry(Primitive* primitive, u32 group)
{
    // The counterpart of GetPartGeometry: a rigid primitive gets null here. The result belongs to
    // the table and must not be released by the caller.
    if (!primitive || !IsFlexible(primitive))
        return nullptr;
    if (const BrickGeometry* cached = FindIn(flexGeometries, DesignGroup(primitive->GetDesignID(), group)))
        return cached;
    return LoadFlexPartGeometry(primitive, group);
}

const BrickGeometry* BrickConnectSceneManager::LoadFlexPartGeometry(Primitive* primitive, u32 group)
{
    if (!brickDatabase || !primitive)
        return nullptr;
    RefPointer<BrickGeometry> geometry =
        group == 0 ? brickDatabase->QueryMaterialGeometry(primitive, 0)
                   : brickDatabase->QueryDecorationFaceGeometry(primitive, group, 0);
    if (!geometry)
        return nullptr;
    // Kept without a vertex buffer, so this path works without a render, unlike
    // CacheGeometryBuffer.
    flexGeometries[DesignGroup(primitive->GetDesignID(), group)] = geometry;
    return geometry.Get();
}

RefPointer<VertexBuffer> BrickConnectSceneManager::CreateGroupVertexBuffer(const BrickGeometry& geometry,
                                                                           Primitive* primitive, u32 index)
{
    if (!render)
        return nullptr;
    // Read once, so that the arguments for the buffer and the data filled into it below follow the
    // same choice.
    const bool roundEdges = UseRoundEdges();
    VertexBuffer::CreateArgsRoundEdge args;
    args.vertexCount = geometry.GetVertexCount();
    args.indexCount = geometry.GetIndexCount();
    args.frameCount = 1;
    args.normals = geometry.GetNormals() != nullptr;
    if (geometry.GetTextureCoordinates())
        args.textureCoordinateComponents.Append(2);
    VertexBuffer::CreateArgs* createArgs = &args;
    VertexBuffer::CreateArgs plainArgs;
    if (roundEdges)
    {
        args.roundEdgeDataCount = geometry.GetRoundEdgeDataCount();
        args.roundEdgeVectorCount = geometry.GetRoundEdgeVectorCount();
    }
    else
    {
        // The assignment copies just the base part of the arguments, so the factory gets the
        // counts and formats without the round-edge fields. plainArgs is declared outside this
        // block because createArgs still points to it when the factory is called.
        plainArgs = args;
        createArgs = &plainArgs;
    }
    RefPointer<VertexBuffer> buffer =
        Adopt<VertexBuffer>(render->GetObjectFactory()->Create(typeid(VertexBuffer), createArgs));
    if (!buffer)
        return nullptr;

    // The buffer was created for these same counts, so the copies below must not run past them.
    // Normals and texture coordinates are filled under the conditions that reserved them above.
    const u32 vertexCount = geometry.GetVertexCount();
    const u32 indexCount = geometry.GetIndexCount();
    buffer->SetPrimitiveType(VertexBuffer::kTriangles);
    buffer->SetPositions(reinterpret_cast<const float*>(geometry.GetPositions()), 0, vertexCount, 0);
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

    // Done while the geometry is still at hand: the import record takes some of its data from the
    // buffer and its extra block from the geometry.
    FillRoundEdgeImport(buffer.Get(), geometry, primitive, index);
    return buffer;
}

void BrickConnectSceneManager::FillRoundEdgeImport(VertexBuffer* buffer, const BrickGeometry& geometry,
                                                   Primitive* primitive, u32 index)
{
    // Indexing creates the record at the first group of a design; the later groups of that design
    // find it and fill in their own slot.
    RoundEdgeImport& record = roundEdgePrimitives.imports[primitive->GetDesignID()];
    const u32 groups = GroupCount(primitive);
    // The three lists are sized together, once, for the full number of groups. A design with 3
    // groups gets 3 empty slots, of which this call fills the one at index.
    if (record.meshes.empty())
    {
        record.meshes.resize(groups);
        record.filled.resize(groups, false);
        record.patchBlocks.resize(groups);
    }
    // A group is recorded once. An index beyond the number of groups has no slot and is ignored.
    if (index >= record.meshes.size() || record.filled[index])
        return;

    GeometryAccum::ImportGeometry& mesh = record.meshes[index];
    u32 stride = 0;
    // These are pointers obtained from the vertex buffer, not copies. The record is usable only as
    // long as the buffer's arrays are.
    mesh.positions = reinterpret_cast<const Vector3*>(buffer->GetPositions(stride, 0));
    mesh.normals = reinterpret_cast<const Vector3*>(buffer->GetNormals(stride));
    mesh.textureCoordinates = geometry.GetTextureCoordinates()
                                  ? reinterpret_cast<const Vector2*>(buffer->GetTextureCoordinates(stride, 0))
                                  : nullptr;
    mesh.vertexCount = buffer->GetVertexCount();
    mesh.indices = buffer->GetIndices();
    mesh.indexCount = buffer->GetIndexCount();
    // The buffer was given round-edge data only under this setting, so without it these fields
    // keep their initial values.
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
    // The extra block is copied into the record because the geometry may be released once the
    // buffer is made. The mesh points into this copy, so the copy must not be changed afterwards;
    // the filled flag sees to that.
    std::vector<u8>& copy = record.patchBlocks[index];
    if (geometry.GetExtraBlock() && geometry.GetExtraBlockSize() > 0)
        copy.assign(geometry.GetExtraBlock(), geometry.GetExtraBlock() + geometry.GetExtraBlockSize());
    // An absent block gives a null pointer and zero for both the size and the count, so the three
    // fields agree.
    mesh.patchBlock = copy.empty() ? nullptr : copy.data();
    mesh.patchBlockSize = static_cast<u32>(copy.size());
    mesh.patchCount = copy.empty() ? 0 : geometry.GetExtraBlockWord();
    record.filled[index] = true;
}

bool BrickConnectSceneManager::PrepareRoundEdgeImport(Primitive* primitive)
{
    if (!primitive || IsFlexible(primitive))
        return false;
    const u32 designID = primitive->GetDesignID();
    // A design that was added before is left as it is, so calling this repeatedly for the same
    // primitive is cheap.
    if (roundEdgeAccum.HasImport(designID))
        return true;
    const u32 groups = GroupCount(primitive);
    // Asking for the geometry of a group loads it if needed, and FillRoundEdgeImport records it on
    // the way. One missing group stops the import, so a design is not added with gaps.
    for (u32 group = 0; group < groups; ++group)
    {
        if (!GetPartGeometry(primitive, group))
            return false;
    }
    // The record must have exactly one mesh slot per group, since the group count and the mesh
    // list are handed to AddImport together.
    const auto found = roundEdgePrimitives.imports.find(designID);
    if (found == roundEdgePrimitives.imports.end() || found->second.meshes.size() != groups)
        return false;
    // A rigid primitive has at most one bone, so bone 0 holds the connection fields there are.
    // Without a bone the count is 0.
    const u32 fieldCount = primitive->GetBoneCount() > 0 ? primitive->GetBone(0).connectionFields.GetSize() : 0;
    String error;
    // On failure the reason is traced with the design number and the caller gets false. The loaded
    // buffers stay in their tables.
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
    // Combines a cached buffer and a cached material in a new mesh. The buffer is fetched first,
    // so a part without geometry does not cause a material to be made.
    if (!primitive || IsFlexible(primitive))
        return nullptr;
    VertexBuffer* buffer = GetPartGeometry(primitive, group);
    if (!buffer)
        return nullptr;
    Material* material = GetMaterial(materialID, kind);
    if (!material)
        return nullptr;
    return RefPointer<SingleMesh>(new SurfaceSingleMesh(material, buffer));
}

RefPointer<SingleMesh> BrickConnectSceneManager::CreateDecorationMesh(Primitive* primitive, u32 face,
                                                                      u32 decorationID)
{
    if (!primitive)
        return nullptr;
    // Looks in the decoration table, not the group table, because face 0 and group 0 are different
    // geometry. There is no test for flexible primitives here, unlike in CreatePartMesh.
    VertexBuffer* buffer = FindIn(decorationVertexBuffers, DesignGroup(primitive->GetDesignID(), face));
    if (!buffer)
        buffer = LoadDecorationGeometry(primitive, face);
    if (!buffer)
        return nullptr;
    Material* material = GetDecalMaterial(decorationID);
    if (!material)
        return nullptr;
    return RefPointer<SingleMesh>(new SurfaceSingleMesh(material, buffer));
}

RefPointer<SurfaceDrawable> BrickConnectSceneManager::CreateSingleMesh(Object* material, Object* mesh)
{
    // The mesh object must be a vertex buffer, or there is no result. A material of another type
    // turns into null, and the drawable is still made with it.
    VertexBuffer* buffer = dynamic_cast<VertexBuffer*>(mesh);
    if (!buffer)
        return nullptr;
    return RefPointer<SurfaceDrawable>(new SurfaceSingleMesh(dynamic_cast<Material*>(material), buffer));
}

// Materials.

Material* BrickConnectSceneManager::GetMaterial(u32 materialID, u32 kind)
{
    // The kind indexes the array of tables, so it has to be checked before the lookup.
    if (kind >= kMaterialKindCount)
        return nullptr;
    if (Material* cached = FindIn(materialTables[kind], materialID))
        return cached;
    return CreateMaterial(materialID, kind);
}

Material* BrickConnectSceneManager::CreateMaterial(u32 materialID, u32 kind)
{
    if (!brickDatabase || kind >= kMaterialKindCount)
        return nullptr;
    // The properties supply the colours for both the shader material and the plain one. A material
    // the database does not know gives null and is not cached.
    MaterialManual::Properties properties;
    if (!brickDatabase->GetMaterialProperties(materialID, properties))
        return nullptr;
    const MaterialColor color = MakeColor(properties.color, properties.ambient, properties.specular,
                                          properties.emissive, properties.shininess);

    // Colour-change materials have no switch of their own; they follow the building view.
    const bool shaded = useShaders[kind == kColorChangeKind ? kBuildingViewKind : kind];
    // Stays null when this kind draws without shaders or when its shader could not be loaded, and
    // the coloured material then takes over. An unknown material type, by contrast, ends the call
    // without a material.
    Material* material = nullptr;
    if (shaded)
    {
        MaterialManual::MaterialType type = MaterialManual::shinyPlastic;
        if (!brickDatabase->GetMaterialType(materialID, type))
            return nullptr;
        material = CreateShadedMaterial(type, color, kind);
    }
    if (!material)
        material = GetColoredMaterial(color);
    if (!material)
        return nullptr;
    // The table is keyed by material ID, but its entries may be shared: two IDs with equal colours
    // and no shaders both point to the one object from GetColoredMaterial.
    materialTables[kind][materialID] = material;
    return material;
}

Material* BrickConnectSceneManager::CreateShadedMaterial(u32 materialType, const MaterialColor& color,
                                                         u32 kind)
{
    const char* name = "";
    if (materialType == MaterialManual::shinySteel)
        name = "ShinySteel";
    else if (materialType == MaterialManual::shinyPlastic)
        name = "ShinyPlastic";
    // A missing shader is reported as null and leads CreateMaterial to the coloured material, so
    // the part can still be drawn.
    RefPointer<Shader> shader = LoadShader(name, kind);
    if (!shader)
        return nullptr;
    return GetShaderMaterial(shader.Get(), materialType, color, kind);
}

Material* BrickConnectSceneManager::GetShaderMaterial(Shader* shader, u32 materialType,
                                                      const MaterialColor& color, u32 kind)
{
    // Material IDs do not appear in the key, so IDs with the same type, colour and kind share one
    // shader material. The first call makes it; later ones get the cached object and do not use
    // the shader they pass.
    UniqueShaderMaterialKey key;
    key.materialType = static_cast<s32>(materialType);
    key.color = color;
    key.kind = static_cast<s32>(kind);
    if (Material* cached = FindIn(shaderMaterials, key))
        return cached;
    RefPointer<Material> material;
    const bool colorChange = kind == kColorChangeKind;
    // Two yes-or-no choices, round edges and colour change, select one of four classes. The
    // round-edge classes also receive the shader folder.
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
        material = new ShadedMaterial(render.Get(), shader, color);
    shaderMaterials[key] = material;
    return material.Get();
}

Material* BrickConnectSceneManager::GetColoredMaterial(const MaterialColor& color)
{
    // Keyed by the full colour including shininess, so a difference in shininess alone makes a
    // separate material.
    if (Material* cached = FindIn(coloredMaterials, color))
        return cached;
    RefPointer<Material> material(new ColoredMaterial(color));
    coloredMaterials[color] = material;
    return material.Get();
}

RefPointer<Shader> BrickConnectSceneManager::LoadShader(const char* name, u32 variant)
{
    if (!render)
        return nullptr;
    // With round edges on, "ShinySteel" becomes "REBGShinySteel.sh" for the building guide and
    // "REShinySteel.sh" for other kinds, both in the round-edge folder. With them off it is
    // "ShinySteel.sh" in the main shader folder.
    String fileName;
    Directory* folder = shaderDirectory.Get();
    if (UseRoundEdges())
    {
        fileName = String(variant == kBuildingGuideKind ? "REBG" : "RE");
        folder = roundEdgeShaderDirectory.Get();
    }
    fileName.Append(String(name));
    fileName.Append(String(".sh"));
    // The round-edge folder may be missing even after a successful start-up, because
    // OpenShaderFolders lets that pass.
    if (!folder)
        return nullptr;
    Shader::LoadArgs args;
    args.path.SetFromElement(folder);
    if (!args.path.Append(fileName))
        return nullptr;
    return Adopt<Shader>(render->GetObjectFactory()->Create(typeid(Shader), &args));
}

Texture* BrickConnectSceneManager::LoadDecalTexture(u32 decorationID)
{
    if (!brickDatabase || !render)
        return nullptr;
    Texture::LoadArgs2D args;
    // A decoration without an image path gives no texture. Nothing is cached for it, so a later
    // call asks the database again.
    if (!brickDatabase->GetDecorationImagePath(decorationID, args.path))
        return nullptr;
    args.create.wrap = 1;
    args.create.alphaMode = 2;
    RefPointer<Texture> texture = Adopt<Texture>(render->GetObjectFactory()->Create(typeid(Texture), &args));
    if (!texture)
        return nullptr;
    decalTextures[decorationID] = texture;
    return texture.Get();
}

Material* BrickConnectSceneManager::GetDecalMaterial(u32 decorationID)
{
    if (Material* cached = FindIn(decalMaterials, decorationID))
        return cached;
    // The texture may be here already without a material, because lazy loading fetches textures
    // alone. The material is then made on the first request.
    Texture* texture = FindIn(decalTextures, decorationID);
    if (!texture)
        texture = LoadDecalTexture(decorationID);
    if (!texture)
        return nullptr;

    const MaterialColor color =
        MakeColor(Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0.1f, 0.1f, 0.1f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f),
                  Color(0.0f, 0.0f, 0.0f, 0.0f), 50.0f);
    RefPointer<Material> material;
    RefPointer<Shader> shader;
    // Round edges require the decal shader, and without it there is no material. Without round
    // edges the shader is a bonus: it is tried when the scene uses shaders, and if that fails the
    // plain DecalMaterial is used.
    if (UseRoundEdges())
    {
        shader = LoadShader("Decal", 0);
        if (!shader)
            return nullptr;
        material = new ShadedRoundEdgeDecalMaterial(render.Get(), shader.Get(), color, texture);
    }
    else if (UseShadersInScene() && (shader = LoadShader("Decal", 0)))
        material = new ShadedDecalMaterial(render.Get(), shader.Get(), color, texture);
    else
        material = new DecalMaterial(color, texture);
    // The shader is set only on the two shaded paths; the plain material got the colours through
    // its constructor and has no shader to pass them to.
    if (shader)
        shader->SetMaterialColors(color);
    decalMaterials[decorationID] = material;
    return material.Get();
}

RefPointer<Material> BrickConnectSceneManager::CreateWireframeMaterial()
{
    MaterialColor color = MakeColor(Color::Black(), Color::Black(), Color::Black(), Color::Black(), 0.0f);
    // The plain wireframe needs no shader. With round edges a missing shader gives null and not
    // the plain material.
    if (!UseRoundEdges())
        return RefPointer<Material>(new WireframeMaterial(color));
    RefPointer<Shader> shader = LoadShader("Wireframe", 0);
    if (!shader)
        return nullptr;
    return RefPointer<Material>(new ShadedRoundEdgeWireframeMaterial(render.Get(), shader.Get(), color));
}

// Lazy loading.

template <class Visit>
bool BrickConnectSceneManager::ForEachDesignGroup(const LazyLoadData& data, Visit&& visit) const
{
    // Without a database a set that names no designs still counts as complete, while one that
    // names some cannot be checked or loaded.
    if (!brickDatabase)
        return data.designIDs.IsEmpty();
    for (u32 designID : data.designIDs)
    {
        const BrickDatabase::Brick* brick = brickDatabase->GetBrick(designID);
        // An unknown design is skipped, so it does not hold the set back or make it fail.
        if (!brick)
            continue;
        for (const BrickDatabase::Part& part : brick->parts)
        {
            // A part the database has no primitive for has nothing to load.
            Primitive* primitive = brickDatabase->GetPrimitive(part.designID);
            if (!primitive)
                continue;
            for (u32 group = 0; group < GroupCount(primitive); ++group)
            {
                // The first false from visit ends the walk and becomes the result.
                // IsLazyLoadDataLoaded uses this to stop at the first gap, and LoadLazyLoadData to
                // stop at the first failure.
                if (!visit(primitive, group))
                    return false;
            }
        }
    }
    return true;
}

bool BrickConnectSceneManager::IsLazyLoadDataLoaded(const LazyLoadData& data) const
{
    // Looks only at what is cached and loads nothing. The table is chosen by the same flexible
    // test that decides where the loaders store a group.
    const bool geometryCached = ForEachDesignGroup(data, [this](Primitive* primitive, u32 group) {
        const DesignGroup key(primitive->GetDesignID(), group);
        return IsFlexible(primitive) ? flexGeometries.count(key) != 0 : groupVertexBuffers.count(key) != 0;
    });
    if (!geometryCached || data.materialKind >= kMaterialKindCount)
        return false;
    for (u32 materialID : data.materialIDs)
    {
        if (materialTables[data.materialKind].count(materialID) == 0)
            return false;
    }
    // Decorations count as loaded once their texture is there; the decal material is not looked
    // at, since GetDecalMaterial can make it from the texture.
    for (u32 decorationID : data.decorationIDs)
    {
        if (decalTextures.count(decorationID) == 0)
            return false;
    }
    return true;
}

bool BrickConnectSceneManager::LoadLazyLoadData(const LazyLoadData& data)
{
    // What is cached already is not loaded again, so a set that failed halfway can be tried again
    // and continues from there. Whatever was loaded before the failure stays in the tables.
    const bool geometryLoaded = ForEachDesignGroup(data, [this](Primitive* primitive, u32 group) {
        const DesignGroup key(primitive->GetDesignID(), group);
        if (IsFlexible(primitive))
            return flexGeometries.count(key) != 0 || LoadFlexPartGeometry(primitive, group) != nullptr;
        return groupVertexBuffers.count(key) != 0 || LoadPartGeometry(primitive, group) != nullptr;
    });
    if (!geometryLoaded || data.materialKind >= kMaterialKindCount)
        return false;
    for (u32 materialID : data.materialIDs)
    {
        if (materialTables[data.materialKind].count(materialID) == 0 &&
            !CreateMaterial(materialID, data.materialKind))
            return false;
    }
    for (u32 decorationID : data.decorationIDs)
    {
        if (decalTextures.count(decorationID) == 0 && !LoadDecalTexture(decorationID))
            return false;
    }
    // The callback is reached only after the whole set is loaded. A load that fails above returns
    // false without telling it.
    if (!data.callback)
        return true;
    // A copy is passed because data is const here and the callback takes a set it may change. If
    // OnLazyLoaded returns false, OnLazyLoadFailed follows and the call as a whole fails.
    LazyLoadData told = data;
    if (data.callback->OnLazyLoaded(told))
        return true;
    data.callback->OnLazyLoadFailed(told);
    return false;
}

void BrickConnectSceneManager::Tell(LazyLoadData& data)
{
    // A set without a callback is dropped silently. Otherwise OnLazyLoaded comes first, and
    // OnLazyLoadFailed only if that returned false.
    if (data.callback && !data.callback->OnLazyLoaded(data))
        data.callback->OnLazyLoadFailed(data);
}

u32 BrickConnectSceneManager::AddLazyLoad(const LazyLoadData& data)
{
    // A set that is completely cached is not queued: its callback hears of it before this returns,
    // on a copy with id 0, and the caller gets 0 as well.
    if (IsLazyLoadDataLoaded(data))
    {
        LazyLoadData told = data;
        told.id = 0;
        Tell(told);
        return 0;
    }
    // Connecting waits for the first queued set, and the test keeps a connected manager from
    // connecting twice. Without an updater the set is queued all the same.
    if (!GetSubject())
    {
        RefPointer<Updater> updater = MainUpdater::Get();
        if (updater)
            UpdateObserver::Connect(updater.Get());
    }
    // 0 means "done at once", so it is never handed out for a queued set.
    if (++lastLazyLoadID == 0)
        ++lastLazyLoadID;
    lazyLoadQueue.Append(data);
    // The id goes into the queue's own copy, which CancelLazyLoad searches. The reference is valid
    // only until the queue changes again.
    LazyLoadData& queued = lazyLoadQueue.GetLast();
    queued.id = lastLazyLoadID;
    if (queued.callback)
    {
        // The link lets the callback's destructor find the queue, and the count tells TakeQueued
        // when the last of its sets has gone.
        queued.callback->queuedAt = this;
        ++queued.callback->queuedSets;
    }
    return queued.id;
}

BrickConnectSceneManager::LazyLoadData BrickConnectSceneManager::TakeQueued(u32 position)
{
    // The set is moved out before its place is erased, so the caller owns it and the queue no
    // longer knows it. Erasing moves the later sets down one place.
    LazyLoadData taken = std::move(lazyLoadQueue[position]);
    lazyLoadQueue.Erase(position);
    // A callback with two queued sets goes from 2 to 1 and keeps its link; the second removal
    // brings it to 0 and cuts the link, so its destructor has nothing left to cancel.
    if (taken.callback && taken.callback->queuedSets > 0 && --taken.callback->queuedSets == 0)
        taken.callback->queuedAt = nullptr;
    return taken;
}

void BrickConnectSceneManager::LeaveHeartbeatWhenIdle()
{
    // With no set waiting there is no reason to be updated. The next AddLazyLoad that queues a set
    // connects again.
    if (lazyLoadQueue.IsEmpty())
        UpdateObserver::Disconnect();
}

void BrickConnectSceneManager::CancelLazyLoad(u32 id)
{
    for (u32 position = 0; position < lazyLoadQueue.GetSize(); ++position)
    {
        // Queued sets have ids other than 0, so cancelling the 0 that AddLazyLoad returns for a
        // finished set does nothing. An unknown id is ignored too, and a cancelled set's callback
        // is not told.
        if (lazyLoadQueue[position].id == id)
        {
            TakeQueued(position);
            LeaveHeartbeatWhenIdle();
            return;
        }
    }
}

void BrickConnectSceneManager::CancelLazyLoadsOf(LazyLoadCallback* callback)
{
    // The position advances only when nothing was removed, because the next set slides into the
    // freed place.
    for (u32 position = 0; position < lazyLoadQueue.GetSize();)
    {
        if (lazyLoadQueue[position].callback == callback)
            TakeQueued(position);
        else
            ++position;
    }
    // Ends the link whatever the count says, so the callback can be destroyed after this without
    // coming back here.
    callback->queuedAt = nullptr;
    callback->queuedSets = 0;
    LeaveHeartbeatWhenIdle();
}

void BrickConnectSceneManager::Update()
{
    // A callback may drop the last reference to the manager.
    const RefPointer<BrickConnectSceneManager> keepAlive(this);
    // The time is checked before a set is taken, not during its callback, so one slow callback can
    // run past the budget.
    const u64 end = Clock::NowMilliseconds() + kLazyLoadBudgetMilliseconds;
    // Each set leaves the queue before its callback hears of it, so callbacks may queue
    // and cancel sets freely.
    while (Clock::NowMilliseconds() < end && !lazyLoadQueue.IsEmpty())
    {
        // Taken from the end, so the latest request is served first: of the sets 1, 2 and 3, set 3
        // goes first. Its callback is told whether or not the set is cached yet.
        LazyLoadData newest = TakeQueued(lazyLoadQueue.GetSize() - 1);
        Tell(newest);
    }
    // Sets left over when the time ran out are still looked through, and those whose data has
    // meanwhile been cached are told as well. This pass has no time limit of its own. The size is
    // read again on each round because callbacks may change the queue.
    for (u32 position = 0; position < lazyLoadQueue.GetSize();)
    {
        if (!IsLazyLoadDataLoaded(lazyLoadQueue[position]))
        {
            ++position;
            continue;
        }
        LazyLoadData done = TakeQueued(position);
        Tell(done);
    }
    // Checked last, after the callbacks, since they may have queued new sets that need further
    // updates.
    LeaveHeartbeatWhenIdle();
}

} // namespace VARO
