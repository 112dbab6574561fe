/*
 * Turns the scene into meshes the view can draw. Each record holds the meshes of one rigid element
 * or one stored part; a small change is built at once, a large one is marked pending and built
 * over several frames. Building gathers an element's visible bricks, splits them into regions,
 * merges their patches into one buffer per material or decoration, and adds plain boxes where the
 * bricks allow it. The pending count and scan position describe the record list, so whatever edits
 * the list must update them too. Flexible parts are kept apart and skinned through their own list.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Sphere.h"
#include "Base/MainUpdater.h"
#include "Base/Preferences.h"
#include "Base/SceneHeapScope.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/BuildingView/KIVPart.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Core/BrickPalette.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/DynamicGrid.h"
#include "Render/OpenGLRender/FilledMaterial.h"
#include "Render/OpenGLRender/GeometryAccumPrimitiveElement.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/NoneGrid.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/SkinnedVertexBuffer.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"
#include "UI/RenderControlManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>
namespace VARO {

namespace {

// Changes of up to this many rigid elements (a placement, a paste) show in the same frame;
// larger ones (a load) are built across frames.
constexpr u32 kImmediateMeshLimit = 64;
// Elements of one region and more bricks than this are drawn whole at any distance: they are
// large on screen while any of their bricks is near, and their boxes would cost memory and
// load time. Regions of a larger element are near or far on their own.
constexpr u32 kCoarseBrickLimit = 16;

} // namespace

// Asks the view for a frame on every tick while records are pending; the frame builds them.
class BrickConnectSceneControl::PendingMeshTicker : public UpdateObserver
{
public:
    // Holds a plain reference, so the view must outlive the connection to the updater, which
    // StopMeshTicks ends.
    explicit PendingMeshTicker(BrickConnectSceneControl& owner) : view(owner) {}

    void Update() override { view.InvalidateView(); }

private:
    BrickConnectSceneControl& view;
};

// Placed meshes.

void BrickConnectSceneControl::DestroyMeshRecords()
{
    for (BIBrick& record : meshRecords)
        record.ClearMeshes();
    meshRecords.Clear();
    // The count and the scan position refer to the records just dropped; left as they were, ticks
    // would go on for nothing and new records could be passed over.
    pendingMeshCount = 0;
    pendingScan = 0;
    pendingAfterLoad = false;
    sharedBatchBuffers.Clear();
    coarseBrickBoxes.Clear();
    StopMeshTicks();
}

// The record must already be in the list, where NextPendingRecord looks for it. Call this once per
// record, as each call raises the count.
void BrickConnectSceneControl::MarkMeshesPending(BIBrick& record)
{
    record.meshesPending = true;
    ++pendingMeshCount;
    // One ticker serves however many records are pending.
    if (meshTicker)
        return;
    const RefPointer<Updater> updater = MainUpdater::Get();
    // Without an updater no frames are requested, but the record stays pending and is built by the
    // next call that works through the list.
    if (!updater)
        return;
    meshTicker = Make<PendingMeshTicker>(*this);
    meshTicker->Connect(updater.Get());
}

// Returns null once the scan reaches the end. With 100 records the scan then rests at 100, exactly
// where the next appended record will be. The pointer goes into the record list, so it must not be
// held across an append or an erase.
BrickConnectSceneControl::BIBrick* BrickConnectSceneControl::NextPendingRecord()
{
    // Pending records are appended, so the search goes on where it stopped.
    for (; pendingScan < meshRecords.GetSize(); ++pendingScan)
    {
        if (meshRecords[pendingScan].meshesPending)
            return &meshRecords[pendingScan];
    }
    return nullptr;
}

void BrickConnectSceneControl::BuildPendingRecord(BIBrick& record)
{
    // The flag and the count change together, before building; otherwise the scan would return the
    // same record again.
    record.meshesPending = false;
    --pendingMeshCount;
    BuildRigidElementMeshes(record, nullptr);
    // With the last pending record built, the shared buffers are let go and later edits make their
    // own, so buffers of an old load are not held on to.
    if (pendingMeshCount == 0)
    {
        pendingAfterLoad = false;
        sharedBatchBuffers.Clear();
        StopMeshTicks();
    }
}

// The meshes of a loaded model's bricks are the bulk of its memory, as its scene is.
void BrickConnectSceneControl::BuildPendingMeshes(double seconds)
{
    const SceneHeapScope sceneHeap;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
    while (BIBrick* record = NextPendingRecord())
    {
        BuildPendingRecord(*record);
        // The time is checked after a record, not before, so even a budget of 0 seconds builds one
        // and the work always advances. A single large record can overrun the budget.
        if (Clock::now() >= deadline)
            break;
    }
}

// Works through the pending records without a time limit, so none is left when it returns.
void BrickConnectSceneControl::FinishPendingMeshes()
{
    const SceneHeapScope sceneHeap;
    while (BIBrick* record = NextPendingRecord())
        BuildPendingRecord(*record);
}

void BrickConnectSceneControl::StopMeshTicks()
{
    if (meshTicker)
        meshTicker->Disconnect();
    // The null pointer is what lets MarkMeshesPending start a new ticker; calling this with none
    // running does no harm.
    meshTicker = nullptr;
}

// A linear search, run once per changed element. The result is null for an element without a
// record and goes stale when the list changes.
BrickConnectSceneControl::BIBrick* BrickConnectSceneControl::FindRecord(RigidElement* element)
{
    for (BIBrick& record : meshRecords)
    {
        if (record.element == element)
            return &record;
    }
    return nullptr;
}

void BrickConnectSceneControl::RebuildSceneMeshes()
{
    // The loading thread fills the scene; the end of the load builds every record.
    if (IsLoadingModel())
        return;
    // Records still pending are dropped as well; everything is then built right here, not across
    // frames.
    DestroyMeshRecords();
    // Debug colourings draw from the C generator; a rebuild repeats them.
    std::srand(1);
    if (scene && debugColourMode != 0)
        BuildDebugColourRecords();
    else if (scene)
    {
        for (const RefPointer<HingedElement>& hinged : scene->GetHingedElements())
        {
            for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
            {
                BIBrick record;
                record.element = rigid.Get();
                BuildRigidElementMeshes(record, nullptr);
                // An element that draws nothing, for instance because its bricks are all hidden,
                // takes no place in the list.
                if (!record.IsEmpty())
                    meshRecords.Append(record);
            }
        }
    }
    UpdateFlexibleParts();
    UpdateStatistics();
    InvalidateView();
}

// Applies the scene's news to the records in the order removed, added, changed, so that lookups
// for changed elements no longer meet removed ones.
void BrickConnectSceneControl::UpdateRigidElementMeshes(const BasicArray<RigidElement*>& added,
                                                        const BasicArray<RigidElement*>& changed,
                                                        const BasicArray<RigidElement*>& removed)
{
    for (RigidElement* element : removed)
    {
        for (u32 i = 0; i < meshRecords.GetSize(); ++i)
        {
            if (meshRecords[i].element == element)
            {
                // A record erased while pending will never reach BuildPendingRecord, so it is
                // taken off the count here.
                if (meshRecords[i].meshesPending)
                    --pendingMeshCount;
                meshRecords[i].ClearMeshes();
                meshRecords.Erase(i);
                // Erasing moves later records down by one. With the scan at 5 and record 2 erased,
                // the old record 5 is now at 4, so the scan goes back to 2; it passes some built
                // records again but misses no pending one.
                pendingScan = std::min(pendingScan, i);
                break;
            }
        }
    }
    // The size of the whole change decides for all its elements: 64 added are built at once, with
    // 65 every one of them waits.
    const bool buildNow = added.GetSize() <= kImmediateMeshLimit;
    for (RigidElement* element : added)
    {
        BIBrick record;
        record.element = element;
        meshRecords.Append(record);
        // The record is built after the append, in its place in the list, so that the meshes end
        // up in the stored copy and not in the local one.
        if (buildNow)
            BuildRigidElementMeshes(meshRecords.GetLast(), nullptr);
        else
            MarkMeshesPending(meshRecords.GetLast());
    }
    for (RigidElement* element : changed)
    {
        // A pending record is built from the element as it will be then.
        BIBrick* record = FindRecord(element);
        if (record && !record->meshesPending)
        {
            record->ClearMeshes();
            BuildRigidElementMeshes(*record, nullptr);
        }
    }
    // Removing elements can take away the last pending record without any build, and then nothing
    // else would stop the ticks.
    if (pendingMeshCount == 0)
        StopMeshTicks();
    UpdateFlexibleParts();
    firstLightCameraStale = true;
    UpdateStatistics();
    InvalidateView();
}

// Adds meshes without clearing old ones, so a record that was built before needs ClearMeshes
// first. A null material means that each batch uses its own.
void BrickConnectSceneControl::BuildRigidElementMeshes(BIBrick& record, Material* material)
{
    RigidElement* rigid = record.element;
    if (!rigid || !sceneManager)
        return;
    BuildOverlays(record);
    std::vector<ElementBrick> bricks;
    std::vector<Vector3> centres;
    for (const RefPointer<PrimitiveRigidElement>& primitiveRigid : rigid->GetPrimitiveRigidElements())
    {
        const Matrix3D& toRigid = primitiveRigid->GetTransformation();
        for (const RefPointer<PrimitiveElement>& element : primitiveRigid->GetPrimitiveElements())
        {
            // Hidden elements are left out before the regions are formed, so they affect neither
            // the bounds nor the boxes.
            if (element->IsHidden())
                continue;
            // The drawn bounds are read from the imported geometry.
            sceneManager->PrepareRoundEdgeImport(element->GetPrimitive());
            ElementBrick brick;
            brick.element = element.Get();
            brick.toRigid = toRigid * element->GetStoredTransformation();
            bricks.push_back(brick);
            // One centre per brick and in the same order, so that regionOf[n] below belongs to
            // bricks[n].
            centres.push_back(DrawnBoundsOf(*element->GetPrimitive()).GetCenter() * brick.toRigid);
        }
    }
    std::vector<u32> regionOf;
    const u32 regionCount = ElementRegions::Assign(centres, regionOf);
    // An element of one region gets no entry in the region list, and its meshes carry region 0.
    // With 17 or more bricks it gets no boxes either.
    if (regionCount <= 1)
    {
        BoundingBox box;
        rigid->GetBoundingBox(box, false);
        BuildRegionMeshes(record, bricks, material, 0, box.GetCenter());
        // BuildCoarseMeshes takes its centre from the last mesh of the record, so there has to be
        // one.
        if (!record.meshes.IsEmpty())
            BuildCoarseMeshes(record, bricks, 0, kCoarseBrickLimit);
        return;
    }
    // Each region's boxes are built with it: what is drawn of the region bounds it, and its
    // bricks are far from those of other regions whenever the region is far.
    std::vector<std::vector<ElementBrick>> bricksOf(regionCount);
    for (size_t n = 0; n < bricks.size(); ++n)
        bricksOf[regionOf[n]].push_back(bricks[n]);
    for (u32 region = 0; region < regionCount; ++region)
    {
        BoundingBox bounds;
        bounds.SetEmpty();
        for (const ElementBrick& brick : bricksOf[region])
            bounds.Union(DrawnBoundsOf(*brick.element->GetPrimitive()) * brick.toRigid);
        MeshRegion drawn;
        drawn.bounds = Sphere(bounds);
        const u32 meshesBefore = record.meshes.GetSize();
        BuildRegionMeshes(record, bricksOf[region], material, region, drawn.bounds.center);
        if (record.meshes.GetSize() > meshesBefore)
        {
            const u32 boxesBefore = record.coarseMeshes.GetSize();
            // The region's own size is passed as the limit, so a region is never refused for its
            // number of bricks.
            BuildCoarseMeshes(record, bricksOf[region], region, static_cast<u32>(bricksOf[region].size()));
            // BuildCoarseMeshes may add nothing, for example for a see-through brick; the flag
            // records whether the region really has boxes to be drawn instead.
            drawn.hasBoxes = record.coarseMeshes.GetSize() > boxesBefore;
        }
        // Appended even when the region drew nothing, because the meshes refer to their region by
        // its index in this list.
        record.regions.Append(drawn);
    }
}

void BrickConnectSceneControl::BuildRegionMeshes(BIBrick& record, const std::vector<ElementBrick>& bricks,
                                                 Material* material, u32 region, const Vector3& center)
{
    GeometryAccum& accum = sceneManager->GetRoundEdgeAccum();
    // The patches point at these adapters until the buffers are written.
    std::vector<std::unique_ptr<GeometryAccumPrimitiveElement>> adapters;
    GeometryAccum::Target target;
    for (const ElementBrick& brick : bricks)
    {
        adapters.push_back(std::make_unique<GeometryAccumPrimitiveElement>(brick.element));
        accum.Add(*adapters.back(), patchMask, brick.toRigid, target);
    }
    FilterIsolatedPatches(target);
    if (target.materials.empty())
        return;
    // Marks where this region's meshes begin, so that only these get the region number and those
    // of earlier regions keep theirs.
    const u32 meshesBefore = record.meshes.GetSize();
    BuildAccumulatedMeshes(target, material, record, false, center);
    for (u32 n = meshesBefore; n < record.meshes.GetSize(); ++n)
        record.meshes[n].region = region;
}

// The bounds are worked out once per design and then remembered. The import has to be prepared
// before the first call, since otherwise the declared box would be used and remembered instead.
BoundingBox BrickConnectSceneControl::DrawnBoundsOf(const Primitive& primitive)
{
    const u32 designID = primitive.GetDesignID();
    if (const BoundingBox* known = coarseBrickBoxes.FindBounds(designID))
        return *known;
    // The design's declared box holds its collars, clips and clearances all round, which a
    // box in its place would show; what is drawn of it is tighter.
    BoundingBox drawn;
    bool any = false;
    const auto& imports = sceneManager->GetRoundEdgePrimitives().imports;
    if (const auto found = imports.find(designID); found != imports.end())
    {
        for (const GeometryAccum::ImportGeometry& mesh : found->second.meshes)
        {
            for (u32 v = 0; mesh.positions && v < mesh.vertexCount; ++v)
            {
                const BoundingBox point(mesh.positions[v], Vector3());
                // The first vertex replaces the box and later ones extend it, so the default box
                // never becomes part of the bounds.
                if (any)
                    drawn.Union(point);
                else
                    drawn = point;
                any = true;
            }
        }
    }
    // Used when the design has no imported vertices to measure.
    if (!any)
        drawn = primitive.GetBoundingBox();
    coarseBrickBoxes.KeepBounds(designID, drawn);
    return drawn;
}

// All or nothing: a single brick that no box can stand for leaves the record without boxes for
// this region, as a partly boxed region would lose bricks at a distance. The record must already
// hold a mesh.
void BrickConnectSceneControl::BuildCoarseMeshes(BIBrick& record, const std::vector<ElementBrick>& bricks,
                                                 u32 region, u32 limit)
{
    Render* render = GetRender();
    if (!render || wireframe || isolateMode || bricks.size() > limit)
        return;
    // A box a brick, in its main colour; the boxes of one colour share a buffer.
    std::map<u32, std::vector<CoarseBrickBoxes::Box>> boxesOfMaterial;
    for (const ElementBrick& brick : bricks)
    {
        Part* part = brick.element->GetPart();
        const Primitive* primitive = brick.element->GetPrimitive();
        // Flexible parts bend away from any box.
        if (!part || !primitive || part->GetElements().GetSize() != 1 || part->GetNumberOfMaterials() == 0)
            return;
        CoarseBrickBoxes::Box box;
        box.bounds = DrawnBoundsOf(*primitive);
        box.placement = brick.toRigid;
        // Grouped by the part's first material: ten red bricks and three blue ones give two
        // entries, and so two meshes.
        boxesOfMaterial[part->GetMaterial(0)].push_back(box);
    }
    // A region of many bricks has boxes of its own: sharing its buffer with a copy is unlikely,
    // and the cache would keep every version of it that an edit made.
    const bool shared = bricks.size() <= kCoarseBrickLimit;
    // Collected apart from the record, so that a return at a later material leaves no boxes of the
    // earlier ones behind.
    BasicArray<PlacedMesh> coarse;
    for (const auto& [materialID, boxes] : boxesOfMaterial)
    {
        Material* material =
            sceneManager->GetMaterial(materialID, BrickConnectSceneManager::kBuildingViewKind);
        // A see-through brick shows what is behind it, which its box would not.
        if (!material || !material->IsOpaque())
            return;
        const RefPointer<VertexBuffer> buffer = shared ? coarseBrickBoxes.GetBuffer(*render, boxes)
                                                       : CoarseBrickBoxes::MakeBuffer(*render, boxes);
        if (!buffer)
            return;
        PlacedMesh placed;
        placed.center = record.meshes.GetLast().center;
        placed.mesh = Make<SingleMesh>(material, buffer.Get());
        placed.region = region;
        coarse.Append(placed);
    }
    for (const PlacedMesh& placed : coarse)
        record.coarseMeshes.Append(placed);
}

// Has to run between accumulating and building, because it works by emptying patches that the
// batch writer would otherwise write. It does nothing outside isolate mode.
void BrickConnectSceneControl::FilterIsolatedPatches(GeometryAccum::Target& target)
{
    if (!isolateMode)
        return;
    for (auto& [materialID, batch] : target.materials)
    {
        for (GeometryAccum::Patch& patch : batch.patches)
        {
            const auto* adapter = dynamic_cast<const GeometryAccumPrimitiveElement*>(patch.element);
            Part* part = adapter && adapter->GetPrimitiveElement() ? adapter->GetPrimitiveElement()->GetPart() : nullptr;
            bool isolated = false;
            for (const RefPointer<Part>& kept : isolateParts)
                isolated = isolated || kept.Get() == part;
            if (isolated)
                continue;
            // The batch totals must match what its patches still hold. If patches of 24 and 36
            // vertices share a batch and the first is dropped, 36 remain; a batch that falls to 0
            // is skipped by BuildBatch.
            batch.vertexCount -= patch.vertexCount;
            batch.indexCount -= patch.indexCount;
            patch.vertexCount = 0;
            patch.indexCount = 0;
        }
    }
}

RefPointer<VertexBuffer> BrickConnectSceneControl::CreateMergedVertexBuffer(const VertexBuffer::CreateArgs& args)
{
    Render* render = GetRender();
    if (!render)
        return nullptr;
    // The address is passed on instead of a copy because the arguments may be a
    // CreateArgsRoundEdge, whose extra counts a copy of the base type would cut off.
    VertexBuffer::CreateArgs* createArgs = const_cast<VertexBuffer::CreateArgs*>(&args);
    return render->GetObjectFactory()->Make<VertexBuffer>(createArgs);
}

// Makes or finds the vertex buffer for one batch. On false the buffer is of no use and the caller
// skips just this batch.
bool BrickConnectSceneControl::BuildBatch(GeometryAccum::AccumulatedPatch& batch, bool textured,
                                          RefPointer<VertexBuffer>& buffer)
{
    GeometryAccum& accum = sceneManager->GetRoundEdgeAccum();
    const bool roundEdges = sceneManager->GetUseRoundEdges();
    u32 roundEdgeVectors = 0;
    u32 roundEdgeData = 0;
    // Without round edges both counts stay 0, and the layout then reserves nothing for them.
    if (roundEdges)
        accum.CountRoundEdgeData(batch, roundEdgeVectors, roundEdgeData);
    const u32 vertexCount = batch.vertexCount;
    const u32 indexCount = batch.indexCount;
    if (vertexCount == 0)
        return false;
    std::string sharedKey;
    // Buffers are shared only while a loaded model's pending records are built, where equal
    // batches are likely. The key includes the texture and round edge choices because they change
    // what the buffer contains.
    if (pendingAfterLoad)
    {
        sharedKey = SharedBatchBuffers::KeyOf(batch, textured, roundEdges);
        buffer = sharedBatchBuffers.Find(sharedKey);
        if (buffer)
            return true;
    }

    VertexBuffer::CreateArgsRoundEdge roundEdgeArgs;
    roundEdgeArgs.vertexCount = vertexCount;
    roundEdgeArgs.indexCount = indexCount;
    roundEdgeArgs.normals = true;
    if (textured)
        roundEdgeArgs.textureCoordinateComponents.Append(2);
    roundEdgeArgs.roundEdgeDataCount = roundEdgeData;
    roundEdgeArgs.roundEdgeVectorCount = roundEdgeVectors;
    MergedBatchWriter::Layout layout;
    layout.textured = textured;
    layout.roundEdges = roundEdges;
    layout.roundEdgeVectorCount = roundEdgeVectors;
    layout.roundEdgeDataCount = roundEdgeData;
    // Copying to the base type leaves out the round edge counts but keeps the vertex, index,
    // normal and texture settings. The two settings below therefore apply only to buffers without
    // round edges.
    VertexBuffer::CreateArgs plainArgs = roundEdgeArgs;
    // Merged buffers are only drawn, never read back.
    plainArgs.clientCopy = false;
    plainArgs.shortIndices = batchWriter.FitsShortIndices(batch, layout);
    buffer = CreateMergedVertexBuffer(roundEdges ? static_cast<const VertexBuffer::CreateArgs&>(roundEdgeArgs)
                                                 : plainArgs);
    if (!buffer)
    {
        String line("BrickConnectSceneControl::BuildAccumulatedMeshes: no vertex buffer for ");
        line.Append(vertexCount);
        line += " vertices; the batch is skipped.";
        Trace(line);
        return false;
    }

    // The buffer was sized from this same layout, so the counts must not change between creating
    // and writing it.
    if (!batchWriter.Write(accum, batch, layout, *buffer))
    {
        String line("BrickConnectSceneControl::BuildAccumulatedMeshes: the vertex buffer refused a batch of ");
        line.Append(vertexCount);
        line += " vertices; the batch is skipped.";
        Trace(line);
        // A buffer that was not filled must not reach a mesh.
        buffer = nullptr;
        return false;
    }
    // Kept only after a successful write, so a later batch cannot pick up an unfilled buffer. The
    // key is empty when nothing is being shared.
    if (!sharedKey.empty())
        sharedBatchBuffers.Keep(sharedKey, buffer);
    return true;
}

// Adds one mesh per batch that could be built; one that fails does not hold up the rest. All
// meshes of a call get the same centre.
void BrickConnectSceneControl::BuildAccumulatedMeshes(GeometryAccum::Target& target, Material* material,
                                                      BIBrick& record, bool secondary, const Vector3& center)
{
    BasicArray<PlacedMesh>& placedList = secondary ? record.secondaryMeshes : record.meshes;
    for (auto& [materialID, batch] : target.materials)
    {
        RefPointer<VertexBuffer> buffer;
        if (!BuildBatch(batch, false, buffer))
            continue;
        RefPointer<Material> chosen;
        // Wireframe wins over a material handed in, and that wins over the batch's own material.
        if (wireframe)
            chosen = sceneManager->CreateWireframeMaterial();
        else if (material)
            chosen = material;
        else
            chosen = sceneManager->GetMaterial(static_cast<u32>(materialID), BrickConnectSceneManager::kBuildingViewKind);
        PlacedMesh placed;
        placed.center = center;
        placed.mesh = Make<SingleMesh>(chosen.Get(), buffer.Get());
        placedList.Append(placed);
    }
    for (auto& [decorationID, batch] : target.decorations)
    {
        RefPointer<VertexBuffer> buffer;
        if (!BuildBatch(batch, true, buffer))
            continue;
        Material* decal = sceneManager->GetDecalMaterial(static_cast<u32>(decorationID));
        if (!decal)
            continue;
        PlacedMesh placed;
        placed.center = center;
        placed.mesh = Make<SingleMesh>(decal, buffer.Get());
        placedList.Append(placed);
    }
}

// Emptying the transformations marks the part as not built, so the next UpdateFlexibleParts tries
// it again from the start.
void BrickConnectSceneControl::ForgetFlexPart(KIVPart& part)
{
    part.transformations.Clear();
    while (!part.flexSurfaces.IsEmpty())
        part.flexSurfaces.RemoveLast();
}

bool BrickConnectSceneControl::CreateSkinnedVertexBuffer(Primitive* primitive, const BrickGeometry* geometry,
                                                         const BasicArray<Matrix3D>& boneTransforms,
                                                         RefPointer<VertexBuffer>& buffer)
{
    return CreateRoundEdgeVertexBuffer(primitive, geometry, boneTransforms, GetRender(), true, buffer);
}

// Expects a part without surfaces, as it only appends. When it fails partway, surfaces already
// added stay in place, and the caller clears them with ForgetFlexPart.
bool BrickConnectSceneControl::BuildFlexPart(KIVPart& part)
{
    const u32 elementCount = part.GetElements().GetSize();
    part.transformations.Clear();
    for (u32 i = 0; i < elementCount; ++i)
    {
        Matrix3D world;
        // The world placement of each element, in element order, serves as the bone transforms for
        // skinning.
        part.GetElements()[i]->GetTransformation(world);
        part.transformations.Append(world);
    }
    Primitive* primitive = part.GetPrimitive();
    const u32 groups = part.GetNumberOfMaterials();
    for (u32 group = 0; group < groups; ++group)
    {
        Material* material = sceneManager->GetMaterial(part.GetMaterial(group), BrickConnectSceneManager::kBuildingViewKind);
        const BrickGeometry* geometry = sceneManager->GetFlexPartGeometry(primitive, group);
        if (!material || !geometry)
            return false;
        RefPointer<VertexBuffer> buffer;
        if (!CreateSkinnedVertexBuffer(primitive, geometry, part.transformations, buffer))
            return false;
        KIVPart::FlexSurface surface;
        // Stored as a plain object with const taken off; RefreshFlexPart casts it back to const
        // geometry before using it.
        surface.geometry = const_cast<Object*>(static_cast<const Object*>(geometry));
        surface.mesh = buffer.Get();
        surface.drawable = sceneManager->CreateSingleMesh(material, buffer.Get());
        // Group 0 is never asked for a decoration, the same rule CollectPartMeshes follows. The
        // decal draws the same buffer as the surface, so one update of the buffer bends both.
        if (group > 0)
        {
            if (const u32 decoration = part.GetDecoration(group))
            {
                Material* decal = sceneManager->GetDecalMaterial(decoration);
                if (!decal)
                    return false;
                surface.decal = sceneManager->CreateSingleMesh(decal, buffer.Get());
            }
        }
        part.flexSurfaces.Append(surface);
    }
    return true;
}

// Rewrites the existing buffers in place, so the drawables made in BuildFlexPart stay valid.
void BrickConnectSceneControl::RefreshFlexPart(KIVPart& part)
{
    // The smaller count bounds both arrays: with 12 elements but 10 stored transforms, only the
    // first 10 are refreshed.
    const u32 elementCount = std::min(part.GetElements().GetSize(), part.transformations.GetSize());
    for (u32 i = 0; i < elementCount; ++i)
        part.GetElements()[i]->GetTransformation(part.transformations[i]);
    for (KIVPart::FlexSurface& surface : part.flexSurfaces)
    {
        auto* geometry = dynamic_cast<const BrickGeometry*>(surface.geometry.Get());
        auto* buffer = dynamic_cast<VertexBuffer*>(surface.mesh.Get());
        if (geometry && buffer)
            UpdateSkinnedVertexBuffer(part.GetPrimitive(), geometry, part.transformations, buffer);
    }
}

void BrickConnectSceneControl::UpdateFlexibleParts()
{
    if (!sceneManager)
        return;
    for (KIVPart* part : flexParts)
    {
        // No transformations means the part has yet to be built; with surfaces present it is
        // refreshed. A part that was built but has no materials has no surfaces and is left alone.
        if (part->transformations.IsEmpty())
        {
            if (!BuildFlexPart(*part))
                ForgetFlexPart(*part);
        }
        else if (!part->flexSurfaces.IsEmpty())
        {
            RefreshFlexPart(*part);
        }
    }
}

// Places the whole part by its first element, which is why SetPlacedMeshesFromParts passes only
// parts with a single element.
void BrickConnectSceneControl::CollectPartMeshes(Part& part, BasicArray<PlacedMesh>& into)
{
    Primitive* primitive = part.GetPrimitive();
    PrimitiveElement* element = part.GetElements().IsEmpty() ? nullptr : part.GetElements()[0].Get();
    if (!primitive || !element || !sceneManager)
        return;
    Matrix3D placement;
    element->GetTransformation(placement);
    const u32 bone = element->GetBone();
    // A bone index beyond the primitive's bones gives the origin as the centre instead of reading
    // past the end.
    const Vector3 center = bone < primitive->GetBoneCount() ? primitive->GetBone(bone).boundingBox.GetCenter() : Vector3();
    const auto append = [&](RefPointer<SingleMesh> mesh) {
        if (!mesh)
            return;
        PlacedMesh placed;
        placed.transform = placement;
        placed.center = center;
        placed.mesh = mesh.Get();
        into.Append(placed);
    };
    // One mesh per material group, then one per decorated group above 0.
    const u32 groups = part.GetNumberOfMaterials();
    for (u32 group = 0; group < groups; ++group)
        append(sceneManager->CreatePartMesh(primitive, group, part.GetMaterial(group),
                                            BrickConnectSceneManager::kBuildingViewKind));
    for (u32 group = 1; group < groups; ++group)
    {
        if (const u32 decoration = part.GetDecoration(group))
            append(sceneManager->CreateDecorationMesh(primitive, group, decoration));
    }
}

void BrickConnectSceneControl::SetPlacedMeshesFromParts(const BasicArray<RefPointer<Part>>& parts,
                                                        const BasicArray<RefPointer<Part>>& highlighted)
{
    DestroyMeshRecords();
    for (const RefPointer<Part>& part : parts)
    {
        BIBrick record;
        // Flexible parts are skinned through the flexible-part list, not here.
        if (part && part->GetElements().GetSize() == 1)
            CollectPartMeshes(*part, highlighted.Contains(part) ? record.highlightMeshes : record.meshes);
        // Null and flexible parts get an empty record too, so that record n always belongs to part
        // n.
        meshRecords.Append(record);
    }
    InvalidateView();
}

void BrickConnectSceneControl::RebuildPlacedMeshes()
{
    SetPlacedMeshesFromParts(storedParts, BasicArray<RefPointer<Part>>());
}

void BrickConnectSceneControl::ToggleIsolateSelection(bool forceOff)
{
    if (forceOff)
    {
        ReleaseIsolation();
        isolateMode = false;
    }
    else
    {
        isolateMode = !isolateMode;
        // The isolated parts are replaced only when the mode goes on with something selected; in
        // other cases the earlier list stays.
        if (isolateMode && !selection.IsEmpty())
        {
            isolateParts = selection;
            isolateElements.Clear();
            // Room for two elements per part is only a starting size; the list grows if parts have
            // more.
            isolateElements.Reserve(selection.GetSize() * 2);
            for (const RefPointer<Part>& part : isolateParts)
            {
                for (const RefPointer<PrimitiveElement>& element : part->GetElements())
                    isolateElements.Append(element);
            }
        }
    }
    // A full rebuild is needed because isolation is applied while the patches are merged, and a
    // finished buffer cannot be filtered.
    RebuildSceneMeshes();
}

void BrickConnectSceneControl::SetShowBricks(bool show)
{
    // No meshes are built or dropped here, so switching back and forth costs no rebuild.
    showBricks = show;
    UpdateStatistics();
}

void BrickConnectSceneControl::SetContentBricks(const BasicArray<RefPointer<PrimitiveElementBrick>>& bricks)
{
    // Handing the view its own list back changes nothing, so the assignment onto itself is
    // avoided.
    if (&bricks == &contentBricks)
        return;
    contentBricks = bricks;
}

void BrickConnectSceneControl::ClearContentBricks()
{
    contentBricks.Clear();
}

} // namespace VARO
