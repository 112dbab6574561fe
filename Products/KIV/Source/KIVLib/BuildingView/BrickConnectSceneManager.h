#pragma once

#include "Base/BasicArray.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerServices.h"
#include "Render/OpenGLRender/GeometryAccum.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/MaterialColor.h"

#include <map>
#include <utility>
#include <vector>

namespace VARO {

class BrickConnectSceneControl;
class BrickConnectSceneControlTool;
class BrickConnectSceneManagerHost;
class BrickDatabase;
class BrickGeometry;
class Directory;
class KIVBrickConnect;
class OutlineMaterial;
class Primitive;
class Render;
class RenderControlManager;
class Shader;
class SilhouetteMaterial;
class SingleMesh;
class Texture;
class VertexBuffer;

// What the building view and the tools share: the brick database, the connectivity
// creator, the render, the served view, the current and default tool, and the render
// resources of bricks, each made on first use and kept for the run. Controls that show
// many bricks queue what they need as lazy-load sets, served on the main heartbeat
// within 3 ms of each tick, newest first. Main thread only.
class BrickConnectSceneManager : public Notifier<BrickConnectSceneManagerObserver>,
                                 public UpdateObserver,
                                 public BrickConnectSceneManagerServices
{
public:
    // Material kinds: who the material is for.
    enum MaterialKind : u32
    {
        kBuildingViewKind = 0,
        kPaletteKind = 1,
        kBuildingGuideKind = 2,
        kSecondViewKind = 3,
        kColorChangeKind = 4,
        kMaterialKindCount = 5,
    };
    static constexpr u64 kLazyLoadBudgetMilliseconds = 3;

    struct LazyLoadData;

    // Told when a lazy-load set is done. A callback that goes away cancels every set it
    // still has queued (one manager per callback).
    class LazyLoadCallback
    {
    public:
        LazyLoadCallback() = default;
        LazyLoadCallback(const LazyLoadCallback&) = delete;
        LazyLoadCallback& operator=(const LazyLoadCallback&) = delete;
        virtual ~LazyLoadCallback();

        // False when the resources could not be used; OnLazyLoadFailed follows.
        virtual bool OnLazyLoaded(LazyLoadData& /*data*/) { return true; }
        virtual void OnLazyLoadFailed(LazyLoadData& /*data*/) {}

        u32 GetQueuedSetCount() const { return queuedSets; }

    private:
        friend class BrickConnectSceneManager;
        BrickConnectSceneManager* queuedAt = nullptr;
        u32 queuedSets = 0;
    };

    // A set of resources to make; copied into the queue.
    struct LazyLoadData
    {
        BasicArray<u32> designIDs;
        BasicArray<u32> materialIDs;
        BasicArray<u32> decorationIDs;
        // Not owned; may be null.
        LazyLoadCallback* callback = nullptr;
        u32 materialKind = kBuildingViewKind;
        // Set by AddLazyLoad.
        u32 id = 0;

        // 0 is accepted; an id already present is not added again.
        void AddDesignID(u32 designID);
        // Every non-zero id not yet present.
        void AddMaterialIDs(const BasicArray<u32>& ids);
        void AddDecorationIDs(const BasicArray<u32>& ids);
    };

    // Orders colour descriptions: the four colours in turn with the colours' tolerant
    // order, then the shininess.
    struct MaterialColorLess
    {
        bool operator()(const MaterialColor& a, const MaterialColor& b) const;
    };

    struct UniqueShaderMaterialKey
    {
        s32 materialType = 0;
        MaterialColor color;
        s32 kind = 0;
    };
    // Kind first, then material type, then the colour.
    struct UniqueShaderMaterialKeyLess
    {
        bool operator()(const UniqueShaderMaterialKey& a, const UniqueShaderMaterialKey& b) const;
    };

    // The round-edge import record of one design: one entry per material group, each
    // filled from the first vertex buffer made for that group. The entries point into
    // the cached buffers; the patch blocks are the record's own copies.
    struct RoundEdgeImport
    {
        std::vector<GeometryAccum::ImportGeometry> meshes;
        std::vector<bool> filled;
        std::vector<std::vector<u8>> patchBlocks;
    };
    struct RoundEdgePrimitives
    {
        std::map<u32, RoundEdgeImport> imports;
        u32 lastPatchId = 0;
    };

    explicit BrickConnectSceneManager(BrickConnectSceneManagerHost* host);
    ~BrickConnectSceneManager() override;
    BrickConnectSceneManager(const BrickConnectSceneManager&) = delete;
    BrickConnectSceneManager& operator=(const BrickConnectSceneManager&) = delete;

    // The last reference runs Shutdown too.
    void FinalRelease() override;
    // Stops the heartbeat and lets go of the observers. Safe to repeat.
    void Shutdown();

    // Loads the brick database, the connectivity creator, the shader folders and the
    // auxiliary meshes; false at the first thing missing, with what came before kept.
    bool Initialize(RenderControlManager* controlManager);
    // The same on the render the control manager would hand over.
    bool InitializeWithRender(Render* render);

    // control must not be null.
    void SetSceneControl(BrickConnectSceneControl* control);
    // Null asks for the default tool.
    void SetCurrentTool(BrickConnectSceneControlTool* tool);
    void SetDefaultTool(BrickConnectSceneControlTool* tool);

    BrickDatabase* GetBrickDatabase() const { return brickDatabase.Get(); }
    KIVBrickConnect* GetBrickConnect() const { return brickConnect.Get(); }
    Render* GetRender() const { return render.Get(); }
    BrickConnectSceneControl* GetSceneControl() const { return sceneControl.Get(); }
    BrickConnectSceneControlTool* GetCurrentTool() const { return currentTool.Get(); }
    BrickConnectSceneControlTool* GetDefaultTool() const { return defaultTool.Get(); }
    SilhouetteMaterial* GetSilhouetteMaterial() const { return silhouetteMaterial.Get(); }
    OutlineMaterial* GetOutlineMaterial() const { return outlineMaterial.Get(); }
    Material* GetPlainMaterial() const { return plainMaterial.Get(); }
    SingleMesh* GetAxesMesh() const { return axesMesh.Get(); }
    SingleMesh* GetYellowBoxMesh() const { return yellowBoxMesh.Get(); }
    SingleMesh* GetCyanBoxMesh() const { return cyanBoxMesh.Get(); }
    const RoundEdgePrimitives& GetRoundEdgePrimitives() const { return roundEdgePrimitives; }
    Directory* GetShaderDirectory() const { return shaderDirectory.Get(); }
    Directory* GetRoundEdgeShaderDirectory() const { return roundEdgeShaderDirectory.Get(); }
    // Whether merged brick buffers carry round-edge data; asked again at each use.
    bool GetUseRoundEdges() const { return UseRoundEdges(); }
    // The accumulation that merges placed bricks, holding every design's round-edge import
    // record once all its groups are loaded.
    GeometryAccum& GetRoundEdgeAccum() { return roundEdgeAccum; }
    // Loads every group of the design and hands its record to the accumulation; false when
    // a group cannot be loaded or its patch tables do not fit.
    bool PrepareRoundEdgeImport(Primitive* primitive);
    // Whether materials of a kind below 4 are made with shaders.
    bool GetUseShaders(u32 kind) const { return kind < 4 && useShaders[kind]; }
    // Where Initialize has not run (tests): the render and database the caches use.
    void SetRender(Render* newRender);
    void SetBrickDatabase(BrickDatabase* database);
    void SetBrickConnect(KIVBrickConnect* creator);
    void SetShaderDirectories(Directory* shaders, Directory* roundEdgeShaders);
    // The axes and the wire boxes; false when one of them cannot be made.
    bool MakeAuxiliaryMeshes();

    // The heartbeat: serves queued lazy-load sets.
    void Update() override;

    // Cached getters: the cache keeps what they hand out; null on failure, and a later
    // call tries again. The creators hand out new objects that belong to the caller.
    VertexBuffer* GetPartGeometry(Primitive* primitive, u32 group);
    RefPointer<SingleMesh> CreatePartMesh(Primitive* primitive, u32 group, u32 materialID, u32 kind);
    Material* GetMaterial(u32 materialID, u32 kind) override;
    Material* CreateShadedMaterial(u32 materialType, const MaterialColor& color, u32 kind);
    RefPointer<SingleMesh> CreateDecorationMesh(Primitive* primitive, u32 face, u32 decorationID);
    Material* GetDecalMaterial(u32 decorationID) override;
    const BrickGeometry* GetFlexPartGeometry(Primitive* primitive, u32 group);
    RefPointer<Material> CreateWireframeMaterial();
    RefPointer<SurfaceDrawable> CreateSingleMesh(Object* material, Object* mesh) override;

    // 0 when the set was done at once (its callback already told), else its id.
    u32 AddLazyLoad(const LazyLoadData& data);
    // Unknown ids are ignored.
    void CancelLazyLoad(u32 id);
    // Loads everything at once; false at the first resource that cannot be made.
    bool LoadLazyLoadData(const LazyLoadData& data);
    bool IsLazyLoadDataLoaded(const LazyLoadData& data) const;
    u32 GetQueuedLazyLoadCount() const { return lazyLoadQueue.GetSize(); }

private:
    using DesignGroup = std::pair<u32, u32>;

    bool UseRoundEdges() const;
    bool UseShadersInScene() const;
    bool OpenShaderFolders(Directory* assets);
    void DetachCurrentTool();

    // A primitive of two bones or more bends: it is drawn from a geometry of its own.
    static bool IsFlexible(const Primitive* primitive);
    // A primitive's material groups: one per decoration face, at least one.
    static u32 GroupCount(const Primitive* primitive);
    VertexBuffer* LoadPartGeometry(Primitive* primitive, u32 group);
    VertexBuffer* LoadDecorationGeometry(Primitive* primitive, u32 face);
    // Keeps the buffer of a material group (decoration false) or a decoration face; above 0
    // it serves as both.
    VertexBuffer* CacheGeometryBuffer(const BrickGeometry* geometry, Primitive* primitive, u32 number,
                                      bool decoration);
    const BrickGeometry* LoadFlexPartGeometry(Primitive* primitive, u32 group);
    RefPointer<VertexBuffer> CreateGroupVertexBuffer(const BrickGeometry& geometry, Primitive* primitive,
                                                     u32 index);
    void FillRoundEdgeImport(VertexBuffer* buffer, const BrickGeometry& geometry, Primitive* primitive,
                             u32 index);
    Material* CreateMaterial(u32 materialID, u32 kind);
    Material* GetColoredMaterial(const MaterialColor& color);
    Material* GetShaderMaterial(Shader* shader, u32 materialType, const MaterialColor& color, u32 kind);
    RefPointer<Shader> LoadShader(const char* name, u32 variant);
    Texture* LoadDecalTexture(u32 decorationID);

    // Calls `visit(primitive, group)` for every group of every part of the set's designs
    // until it answers false; false then.
    template <class Visit> bool ForEachDesignGroup(const LazyLoadData& data, Visit&& visit) const;
    static void Tell(LazyLoadData& data);
    LazyLoadData TakeQueued(u32 position);
    void CancelLazyLoadsOf(LazyLoadCallback* callback);
    void LeaveHeartbeatWhenIdle();

    BrickConnectSceneManagerHost* host;
    RefPointer<SingleMesh> axesMesh;
    RefPointer<SingleMesh> yellowBoxMesh;
    RefPointer<SingleMesh> cyanBoxMesh;
    RefPointer<KIVBrickConnect> brickConnect;
    RefPointer<BrickDatabase> brickDatabase;
    RefPointer<Render> render;
    RefPointer<SilhouetteMaterial> silhouetteMaterial;
    RefPointer<Material> plainMaterial;
    RefPointer<OutlineMaterial> outlineMaterial;
    RefPointer<BrickConnectSceneControl> sceneControl;
    RefPointer<BrickConnectSceneControlTool> currentTool;
    RefPointer<BrickConnectSceneControlTool> defaultTool;
    std::map<u32, RefPointer<Texture>> decalTextures;
    std::map<u32, RefPointer<Material>> materialTables[kMaterialKindCount];
    bool useShaders[4] = {false, false, false, false};
    RefPointer<Directory> shaderDirectory;
    RefPointer<Directory> roundEdgeShaderDirectory;
    std::map<MaterialColor, RefPointer<Material>, MaterialColorLess> coloredMaterials;
    std::map<UniqueShaderMaterialKey, RefPointer<Material>, UniqueShaderMaterialKeyLess> shaderMaterials;
    std::map<u32, RefPointer<Material>> decalMaterials;
    std::map<DesignGroup, RefPointer<VertexBuffer>> groupVertexBuffers;
    std::map<DesignGroup, RefPointer<VertexBuffer>> decorationVertexBuffers;
    std::map<DesignGroup, RefPointer<BrickGeometry>> flexGeometries;
    RoundEdgePrimitives roundEdgePrimitives;
    GeometryAccum roundEdgeAccum;
    BasicArray<LazyLoadData> lazyLoadQueue;
    u32 lastLazyLoadID = 0;
};

} // namespace VARO
