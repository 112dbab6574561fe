/*
 * Sets up what the building view needs to draw and build (shader folders, brick database, brick
 * connection, helper meshes), links the current tool to the served view, and runs the queue of
 * lazy loads. Initialization has to succeed step by step, each step using what the earlier ones
 * opened. Tools and view can be set in either order, since each setter connects the two once both
 * exist. A lazy-load set is answered at once if its data is cached; otherwise it waits in the
 * queue, and the manager listens to the main updater while it does. Queue and callbacks point at
 * each other, so both sides clear the link when they go.
 */
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

#include "Base/Assertions.h"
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

namespace {

constexpr u32 kAssetsFolder = 9;

// A missing preference or one that cannot be parsed gives true, a preference that is present but
// empty gives false, and otherwise the parsed value counts.
bool ReadLoadAssembliesPreference()
{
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

} // namespace

// Lazy-load records.

BrickConnectSceneManager::LazyLoadCallback::~LazyLoadCallback()
{
    // The pointer is set only while sets of this callback are queued, so a callback that never
    // waited, or has been served, does not touch the manager.
    if (queuedAt)
        queuedAt->CancelLazyLoadsOf(this);
}

void BrickConnectSceneManager::LazyLoadData::AddDesignID(u32 designID)
{
    designIDs.AppendUnique(designID);
}

void BrickConnectSceneManager::LazyLoadData::AddMaterialIDs(const BasicArray<u32>& ids)
{
    // 0 is left out, because every ID listed here must later be found in a material table before
    // the set counts as loaded. {5, 0, 5} adds just 5.
    for (u32 materialID : ids)
    {
        if (materialID != 0)
            materialIDs.AppendUnique(materialID);
    }
}

void BrickConnectSceneManager::LazyLoadData::AddDecorationIDs(const BasicArray<u32>& ids)
{
    // Decorations follow the same rule: zeros and repeats are dropped, so each texture is looked
    // up once.
    for (u32 decorationID : ids)
    {
        if (decorationID != 0)
            decorationIDs.AppendUnique(decorationID);
    }
}

bool BrickConnectSceneManager::MaterialColorLess::operator()(const MaterialColor& a,
                                                             const MaterialColor& b) const
{
    // The first color that differs decides, in the order diffuse, ambient, specular, emissive;
    // shininess counts only when all four are equal. Two colors with the same diffuse and
    // different ambient are therefore ordered by ambient, whatever their shininess.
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
    // Kind comes first, then material type, then color, so keys that share a kind lie next to each
    // other in the ordering.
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
          MaterialColor{Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0.1f, 0.1f, 0.1f, 1.0f),
                        Color(0.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 1.0f), 85.0f})),
      outlineMaterial(new OutlineMaterial())
{
}

BrickConnectSceneManager::~BrickConnectSceneManager()
{
    // The tool may outlive the manager, so it is taken off the view while the manager still
    // exists.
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

// Observers and the updater are let go before the base class finishes the release.
void BrickConnectSceneManager::FinalRelease()
{
    Shutdown();
    Object::FinalRelease();
}

// Queued sets are not told or removed here; the destructor cuts their links to the manager.
void BrickConnectSceneManager::Shutdown()
{
    UpdateObserver::Disconnect();
    DetachAllObservers();
}

bool BrickConnectSceneManager::Initialize(RenderControlManager* controlManager)
{
    return controlManager && InitializeWithRender(controlManager->GetRender());
}

// Returns false at the first step that fails. Members assigned before that point keep their
// values, so a failed call does not put the manager back to its earlier state.
bool BrickConnectSceneManager::InitializeWithRender(Render* controlRender)
{
    String databaseName;
    if (RefPointer<Preferences> preferences = Preferences::Get())
        preferences->GetPreference(String("userBrickDBDirName"), databaseName);

    RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(kAssetsFolder, true);
    if (!assets || !OpenShaderFolders(assets.Get()))
        return false;

    // A manager without a host ends here with false, which is why the later steps can use the host
    // without checking it.
    RefPointer<Directory> userData = host ? host->GetUserDataDirectory() : nullptr;
    if (!userData)
        return false;
    RefPointer<Directory> databaseFolder = userData->OpenDirectory(databaseName, false);
    if (!databaseFolder)
        return false;

    // Read before the database is loaded, because Load takes the choice as an argument.
    const bool loadAssemblies = ReadLoadAssembliesPreference();
    brickDatabase = Make<BrickDatabase>(databaseFolder.Get());
    if (!brickDatabase->Load(false, loadAssemblies, ModelLoaderStoredModelReader::MakeModelReaders()))
        return false;

    // Optional: without this folder start-up goes on and no name tables are added.
    if (RefPointer<Directory> materialNames = databaseFolder->OpenDirectory(String("MaterialNames"), false))
    {
        if (RefPointer<TextLocale> locale = TextLocale::Get())
            locale->AddTables(materialNames.Get());
    }

    BaseBrickPhysics* physics = host->GetBrickPhysics();
    if (!physics)
        return false;
    brickConnect = Make<KIVBrickConnect>(physics, brickDatabase.Get());
    brickConnect->SetSceneManager(this);

    // The host is asked once and the answers are stored by kind; the building guide and the second
    // view follow the building view's choice. UseShadersInScene, in contrast, asks the host on
    // each call.
    useShaders[kBuildingViewKind] = host->GetUseShadersInScene();
    useShaders[kPaletteKind] = host->GetUseShadersInPalette();
    useShaders[kBuildingGuideKind] = useShaders[kBuildingViewKind];
    useShaders[kSecondViewKind] = useShaders[kBuildingViewKind];

    // Must come before the helper meshes, which are created with this render.
    render = controlRender;
    return MakeAuxiliaryMeshes();
}

// The main shader folder is required, while the round edge folder is not: without it the result is
// still true and round edges are switched off in the host.
bool BrickConnectSceneManager::OpenShaderFolders(Directory* assets)
{
    shaderDirectory = assets->OpenDirectory(String("Shaders"), false);
    if (!shaderDirectory)
        return false;
    roundEdgeShaderDirectory = shaderDirectory->OpenDirectory(String("RoundEdge"), false);
    if (!roundEdgeShaderDirectory)
    {
        // Everything but the round edges can still be drawn.
        Trace(String(
            "BrickConnectSceneManager::Initialize: no folder 'Shaders/RoundEdge'; round edges are off."));
        // The host may still be null here, as InitializeWithRender checks it only after the shader
        // folders.
        if (host && host->GetUseRoundEdges())
            host->SwitchOffRoundEdges();
    }
    return true;
}

bool BrickConnectSceneManager::MakeAuxiliaryMeshes()
{
    RefPointer<Material> axes = Make<CoordinateSystemMaterial>();
    // The X, Y and Z colors are passed as red, green and blue. If one of the three meshes cannot
    // be made, the whole step fails.
    axesMesh = CreateAxesMesh(render.Get(), Color(1.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 1.0f, 0.0f, 1.0f),
                              Color(0.0f, 0.0f, 1.0f, 1.0f), axes.Get(), false);
    yellowBoxMesh = CreateWireCubeMesh(render.Get(), Color(1.0f, 1.0f, 0.0f, 1.0f), silhouetteMaterial.Get(), false);
    cyanBoxMesh = CreateWireCubeMesh(render.Get(), Color(0.0f, 1.0f, 1.0f, 1.0f), silhouetteMaterial.Get(), false);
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

void BrickConnectSceneManager::SetBrickConnect(KIVBrickConnect* creator)
{
    brickConnect = creator;
}

void BrickConnectSceneManager::SetShaderDirectories(Directory* shaders, Directory* roundEdgeShaders)
{
    shaderDirectory = shaders;
    roundEdgeShaderDirectory = roundEdgeShaders;
}

// Without a host the answer is false.
bool BrickConnectSceneManager::UseRoundEdges() const
{
    return host && host->GetUseRoundEdges();
}

bool BrickConnectSceneManager::UseShadersInScene() const
{
    return host && host->GetUseShadersInScene();
}

// The served view and the tools.

void BrickConnectSceneManager::DetachCurrentTool()
{
    // The current tool has no subject while there is no view, so there may be nothing to
    // disconnect.
    if (currentTool && currentTool->GetSubject())
        currentTool->Disconnect();
}

// Passing null takes the view away but keeps the current tool, which is connected again when the
// next view is set.
void BrickConnectSceneManager::SetSceneControl(BrickConnectSceneControl* control)
{
    if (control == sceneControl.Get())
        return;
    // Kept until the observers have heard of it.
    const RefPointer<BrickConnectSceneControl> previous = sceneControl;
    sceneControl = control;
    if (currentTool)
    {
        // The old view must be left before the new one is joined. The tool still knows its old
        // view as its subject, although sceneControl already names the new one.
        DetachCurrentTool();
        if (control)
            currentTool->Connect(control);
    }
    Notify(&BrickConnectSceneManagerObserver::OnSceneControlChanged, previous.Get(), control);
}

// Passing null falls back to the default tool if there is one, and otherwise leaves no current
// tool.
void BrickConnectSceneManager::SetCurrentTool(BrickConnectSceneControlTool* tool)
{
    if (tool == currentTool.Get())
        return;
    DetachCurrentTool();
    // Kept until the observers have heard of it, so they never see a tool that is gone.
    const RefPointer<BrickConnectSceneControlTool> previous = currentTool;
    currentTool = tool;
    if (!currentTool && defaultTool)
        currentTool = defaultTool;
    // Connected before the observers are told, so they find the new tool already at work on the
    // view. Without a view the connection is left to SetSceneControl.
    if (currentTool && sceneControl)
        currentTool->Connect(sceneControl.Get());
    BrickConnectSceneControlTool* current = currentTool.Get();
    VARO_ASSERT(!current || !sceneControl || current->GetSubject() == sceneControl.Get(),
                "the current tool serves the manager's view");
    Notify(&BrickConnectSceneManagerObserver::OnCurrentToolChanged, previous.Get(), current);
}

// A tool that is already current stays so; the new default is taken up at once only when there is
// none.
void BrickConnectSceneManager::SetDefaultTool(BrickConnectSceneControlTool* tool)
{
    defaultTool = tool;
    if (!currentTool && defaultTool)
        SetCurrentTool(defaultTool.Get());
}

// Lazy loading.

template <class Visit>
bool BrickConnectSceneManager::ForEachDesignGroup(const LazyLoadData& data, Visit&& visit) const
{
    // Without a database nothing can be visited, so only a set that names no designs passes.
    if (!brickDatabase)
        return data.designIDs.IsEmpty();
    for (u32 designID : data.designIDs)
    {
        const BrickDatabase::Brick* brick = brickDatabase->GetBrick(designID);
        // A design the database does not know is skipped like a part without a primitive, so it
        // does not keep a set from counting as loaded.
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
                // The first false from the visitor ends the walk and becomes the result; the
                // remaining groups are not visited.
                if (!visit(primitive, group))
                    return false;
            }
        }
    }
    return true;
}

bool BrickConnectSceneManager::IsLazyLoadDataLoaded(const LazyLoadData& data) const
{
    const bool geometryCached = ForEachDesignGroup(data, [this](Primitive* primitive, u32 group) {
        // Geometry is cached by design and group, with flexible parts in a map of their own.
        // Looking in the wrong map would make a loaded part seem missing.
        const DesignGroup key(primitive->GetDesignID(), group);
        return IsFlexible(primitive) ? flexGeometries.count(key) != 0 : groupVertexBuffers.count(key) != 0;
    });
    // The kind is used as an index into materialTables below, so it has to be checked first. A set
    // with a kind out of range never counts as loaded.
    if (!geometryCached || data.materialKind >= kMaterialKindCount)
        return false;
    for (u32 materialID : data.materialIDs)
    {
        if (materialTables[data.materialKind].count(materialID) == 0)
            return false;
    }
    for (u32 decorationID : data.decorationIDs)
    {
        if (decalTextures.count(decorationID) == 0)
            return false;
    }
    return true;
}

// Loads only what is not yet cached and stops at the first item that fails. The result is true
// when all data is there and the callback, if there is one, accepts it. OnLazyLoadFailed is called
// only when the callback refuses; a failed load shows in the return value alone.
bool BrickConnectSceneManager::LoadLazyLoadData(const LazyLoadData& data)
{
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
    if (!data.callback)
        return true;
    // The callback gets a copy, so the caller's set stays as it was.
    LazyLoadData told = data;
    if (data.callback->OnLazyLoaded(told))
        return true;
    data.callback->OnLazyLoadFailed(told);
    return false;
}

// A callback that returns false from OnLazyLoaded hears OnLazyLoadFailed straight after. A set
// without a callback is passed over silently.
void BrickConnectSceneManager::Tell(LazyLoadData& data)
{
    if (data.callback && !data.callback->OnLazyLoaded(data))
        data.callback->OnLazyLoadFailed(data);
}

// Returns 0 if everything was cached, in which case the callback has already run before this
// returns. Any other value is the ID to give to CancelLazyLoad.
u32 BrickConnectSceneManager::AddLazyLoad(const LazyLoadData& data)
{
    if (IsLazyLoadDataLoaded(data))
    {
        LazyLoadData told = data;
        told.id = 0;
        Tell(told);
        return 0;
    }
    // Connected only for the first waiting set; later ones find the subject already there.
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
    // This refers to the element inside the queue, so it must not be used after the queue grows or
    // shrinks.
    LazyLoadData& queued = lazyLoadQueue.GetLast();
    queued.id = lastLazyLoadID;
    if (queued.callback)
    {
        // The back pointer lets a dying callback cancel its sets, and the count tells when the
        // pointer can be cleared.
        queued.callback->queuedAt = this;
        ++queued.callback->queuedSets;
    }
    return queued.id;
}

// The position must lie inside the queue. Removal from the queue goes through here so that the
// callback's count stays right: with two sets queued, the first removal leaves 1 and keeps the
// link, the second reaches 0 and clears it.
BrickConnectSceneManager::LazyLoadData BrickConnectSceneManager::TakeQueued(u32 position)
{
    LazyLoadData taken = std::move(lazyLoadQueue[position]);
    lazyLoadQueue.Erase(position);
    if (taken.callback && taken.callback->queuedSets > 0 && --taken.callback->queuedSets == 0)
        taken.callback->queuedAt = nullptr;
    return taken;
}

void BrickConnectSceneManager::LeaveHeartbeatWhenIdle()
{
    // The manager listens to the updater only while sets wait; AddLazyLoad connects again when
    // needed.
    if (lazyLoadQueue.IsEmpty())
        UpdateObserver::Disconnect();
}

// The callback is not told of the cancelling. An ID that is no longer queued, or 0, changes
// nothing.
void BrickConnectSceneManager::CancelLazyLoad(u32 id)
{
    for (u32 position = 0; position < lazyLoadQueue.GetSize(); ++position)
    {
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
    // The position moves on only when nothing was removed, because after a removal the next set
    // has moved into the same place.
    for (u32 position = 0; position < lazyLoadQueue.GetSize();)
    {
        if (lazyLoadQueue[position].callback == callback)
            TakeQueued(position);
        else
            ++position;
    }
    // Cleared even if no set was found, so the callback's destructor will not call back in here.
    callback->queuedAt = nullptr;
    callback->queuedSets = 0;
    LeaveHeartbeatWhenIdle();
}

// Works in two passes. The first takes sets from the end of the queue, newest first, until the
// time budget is used up. The second goes through what is left and serves the sets whose data is
// cached by now, for example because an earlier callback loaded the same designs.
void BrickConnectSceneManager::Update()
{
    // A callback may drop the last reference to the manager.
    const RefPointer<BrickConnectSceneManager> keepAlive(this);
    const u64 end = Clock::NowMilliseconds() + kLazyLoadBudgetMilliseconds;
    // Each set leaves the queue before its callback hears of it, so callbacks may queue
    // and cancel sets freely.
    while (Clock::NowMilliseconds() < end && !lazyLoadQueue.IsEmpty())
    {
        // The clock is read only between sets, so a callback started just before the end still
        // runs to its finish and may exceed the budget.
        LazyLoadData newest = TakeQueued(lazyLoadQueue.GetSize() - 1);
        Tell(newest);
    }
    // This pass has no time limit. The size is read anew on each turn because a callback may add
    // or remove sets.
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
    // Comes last, since callbacks in both passes may have queued new sets that still need the
    // updater.
    LeaveHeartbeatWhenIdle();
}

} // namespace VARO
