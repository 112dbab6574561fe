/*
 * Measures how much of a brick each camera sees. The brick's collision volumes become a mesh of
 * boxes, whose samples are counted alone and then behind the occluders that may cover it; the
 * second count over the first is the ratio. Brick meshes, extents, cover cells and the joined
 * occluder mesh live in the mesh map passed in, so later measurements reuse them. For each camera
 * the view gets its index first, because extents and cells are looked up by it.
 */
#include "KIVLib/BuildingInstructions/BICameraChangeFinderOcclusionTesterRIM.h"

#include "Base/ObjectFactory.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BICameraCoverCells.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <algorithm>
#include <limits>

namespace VARO {

namespace {

// A camera standing on its target still needs a direction to look along.
constexpr float kClosestEyeDistance = 1.0f;
// Bytes from one position (or normal) to the next in a vertex buffer's client copy.
constexpr u32 kJoinedVertexStride = 12;
// Lower limit for the joined buffer's vertex capacity; its index capacity never goes below twice
// this, 8192.
constexpr u32 kFewestJoinedVertices = 4096;

// Per face its four corners as (x, y, z) picks of min (0) or max (1), and its normal.
struct OcclusionBoxFace
{
    // Each face has four corners of its own instead of sharing the box's eight, so that every
    // vertex can carry its face's flat normal. That makes 24 vertices a box.
    u8 corners[4][3];
    float normal[3];
};

// Face n supplies vertices 4n to 4n + 3, which the index table below relies on. Reordering the
// faces, or the corners within one, without changing that table would turn triangles inside out or
// mix up faces.
constexpr OcclusionBoxFace kOcclusionBoxFaces[6] = {
    {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, -1}},
    {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {0, 0, 1}},
    {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {-1, 0, 0}},
    {{{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}, {1, 0, 0}},
    {{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {0, -1, 0}},
    {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {0, 1, 0}},
};

// Counter-clockwise seen from outside the box.
constexpr u32 kOcclusionBoxIndices[BICameraChangeFinderOcclusionTesterRIM::IndicesPerBox] = {
    0,  2,  1,  0,  3,  2,  5,  6,  4,  6,  7,  4,  9,  10, 8,  10, 11, 8,
    12, 14, 13, 12, 15, 14, 16, 18, 17, 16, 19, 18, 21, 22, 20, 22, 23, 20,
};

// Null for an element without a primitive or with a bone index beyond the primitive's bones;
// callers take that as having no volumes. Otherwise the result points into the primitive and is
// not a copy.
const BasicArray<Primitive::CollisionVolume>* GetElementCollisionVolumes(const PrimitiveElement* element)
{
    const Primitive* primitive = element->GetPrimitive();
    if (!primitive || element->GetBone() >= primitive->GetBoneCount())
        return nullptr;
    return &primitive->GetBone(element->GetBone()).collisionVolumes;
}

// Has to accept the same volumes as the filling loop in GetBrickMesh, since the buffer is sized
// from this count. Both ask GetCollisionVolumeBox: two boxes, a sphere and a volume of another
// type than the three handled count as 3 here and are written as 3.
u32 CountOcclusionBoxes(const BIBrick* brick)
{
    u32 count = 0;
    BoundingBox box;
    for (const PrimitiveElement* element : brick->GetElements())
        if (const BasicArray<Primitive::CollisionVolume>* volumes = GetElementCollisionVolumes(element))
            for (const Primitive::CollisionVolume& volume : *volumes)
                count += BICameraChangeFinderOcclusionTesterRIM::GetCollisionVolumeBox(volume, box) ? 1 : 0;
    return count;
}

void AddBoxCorners(const BoundingBox& box, const Matrix3D& transformation, BasicArray<Vector3>& corners)
{
    // The three bits of the number pick min or max on x, y and z: corner 5, binary 101, takes max
    // x, min y and max z.
    for (u32 corner = 0; corner < 8; ++corner)
        corners.Append(Vector3((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                               (corner & 4) ? box.max.z : box.min.z) *
                       transformation);
}

} // namespace

BICameraChangeFinderOcclusionTesterRIM::BICameraChangeFinderOcclusionTesterRIM(
    Render* renderer, float viewWidth, float viewHeight, BICameraChangeFinder::MeshMap* meshes, Texture* target,
    Material* occlusionMaterial)
    : render(renderer), meshMap(meshes), width(viewWidth), height(viewHeight), renderTarget(target),
      material(occlusionMaterial)
{
}

void BICameraChangeFinderOcclusionTesterRIM::Update()
{
    // A shared set is read in place and, being recognised by its address later, may use the cover
    // cells; the job's own set is walked in full.
    results = MeasureVisibleRatios(brick, sharedOccluders ? *sharedOccluders : occluders, cameras);
    RunInMainThreadObserver::Update();
}

float BICameraChangeFinderOcclusionTesterRIM::GetVisibleRatio(BIBrick* tested,
                                                              const BICameraChangeFinder::PrimitiveSet& set,
                                                              StorageScene2::Camera* camera)
{
    // The measurement returns one ratio per camera, so index 0 exists even when the camera is
    // null, in which case the ratio is 1.
    BICameraChangeFinder::CameraArray one;
    one.Append(RefPointer<StorageScene2::Camera>(camera));
    return MeasureVisibleRatios(tested, set, one)[0];
}

BasicArray<float> BICameraChangeFinderOcclusionTesterRIM::MeasureVisibleRatios(
    BIBrick* tested, const BICameraChangeFinder::PrimitiveSet& set, const BICameraChangeFinder::CameraArray& through)
{
    BasicArray<float> ratios;
    // Without a mesh nothing can be measured: the brick counts as seen.
    SingleMesh* mesh = tested ? GetBrickMesh(tested) : nullptr;
    if (!mesh)
    {
        for (u32 i = 0; i < through.GetSize(); ++i)
            ratios.Append(1.0f);
        return ratios;
    }
    // Every picture is drawn before the first count is read, so the driver is waited for
    // once.
    Texture* previous = render->BeginOcclusionQueries(renderTarget.Get());
    const BasicArray<PictureCounts> counts = DrawCountedPictures(mesh, tested, set, through);
    // A null camera has no query behind its entry, so nothing is read for it and it counts as
    // fully seen.
    for (u32 i = 0; i < counts.GetSize(); ++i)
        ratios.Append(through[i] ? ReadVisibleRatio(counts[i]) : 1.0f);
    // Comes after the last read, and has to be given what BeginOcclusionQueries returned.
    render->EndOcclusionQueries(previous);
    return ratios;
}

// Starts the counts without reading them. Null cameras get an entry too, so that index i here
// matches index i of the camera array.
BasicArray<BICameraChangeFinderOcclusionTesterRIM::PictureCounts>
BICameraChangeFinderOcclusionTesterRIM::DrawCountedPictures(SingleMesh* mesh, BIBrick* tested,
                                                           const BICameraChangeFinder::PrimitiveSet& set,
                                                           const BICameraChangeFinder::CameraArray& through)
{
    BasicArray<PictureCounts> counts;
    for (const RefPointer<StorageScene2::Camera>& camera : through)
    {
        PictureCounts picture;
        if (camera)
        {
            const CameraView view = LookThrough(camera.Get());
            BeginPicture(view);
            // Counting leaves the depth buffer as it was, so the brick alone and the brick
            // behind the occluders are counted in one picture.
            picture.alone = render->StartCountingVisibleSamples(mesh, Matrix3D::GetIdentity());
            const BasicArray<SingleMesh*> covering = CollectCoveringMeshes(tested, set, view);
            // With nothing that may cover the brick, a second count would repeat the first, so it
            // is left out and ReadVisibleRatio uses the first for both.
            if (!covering.IsEmpty())
            {
                DrawMeshes(covering);
                picture.behind = render->StartCountingVisibleSamples(mesh, Matrix3D::GetIdentity());
                picture.covered = true;
            }
        }
        counts.Append(picture);
    }
    return counts;
}

float BICameraChangeFinderOcclusionTesterRIM::ReadVisibleRatio(const PictureCounts& picture)
{
    const u32 alone = render->ReadCountedVisibleSamples(picture.alone);
    // Both counts are read before the test for zero, so that no started query is left unread. With
    // 400 samples alone and 100 behind the occluders the ratio is 0.25.
    const u32 seen = picture.covered ? render->ReadCountedVisibleSamples(picture.behind) : alone;
    // A brick that covers no sample gives 0/0: never visible enough, never the best.
    if (alone == 0)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(seen) / static_cast<float>(alone);
}

// Gives the plain number of samples seen past the occluders, through one camera and read at once.
// Without a brick, camera or mesh it is 0, whereas MeasureVisibleRatios calls a brick without a
// mesh fully seen.
u32 BICameraChangeFinderOcclusionTesterRIM::CountVisibleSamples(BIBrick* tested,
                                                                const BICameraChangeFinder::PrimitiveSet& set,
                                                                StorageScene2::Camera* camera)
{
    SingleMesh* mesh = tested && camera ? GetBrickMesh(tested) : nullptr;
    if (!mesh)
        return 0;
    const CameraView view = LookThrough(camera);
    Texture* previous = render->BeginOcclusionQueries(renderTarget.Get());
    BeginPicture(view);
    DrawMeshes(CollectCoveringMeshes(tested, set, view));
    const u32 count = render->CountVisibleSamples(mesh, Matrix3D::GetIdentity());
    render->EndOcclusionQueries(previous);
    return count;
}

BICameraChangeFinderOcclusionTesterRIM::CameraView
BICameraChangeFinderOcclusionTesterRIM::LookThrough(StorageScene2::Camera* camera)
{
    const Matrix3D& placement = camera->transformation;
    // The camera looks down its own negative z axis, so with a distance of 50 the target is the
    // local point (0, 0, -50) carried into the world.
    const Vector3 target = Vector3(0.0f, 0.0f, -camera->distance) * placement;
    Vector3 eye = placement.GetTranslation();
    if ((eye - target).GetLength() < kClosestEyeDistance)
    {
        // Back along the camera's own z axis, the way it looks from.
        Vector3 back = Vector3(0.0f, 0.0f, 1.0f).GetRotated(placement);
        back.Normalize();
        eye = target + back * kClosestEyeDistance;
    }
    CameraView view;
    // Only eye and target are taken from the placement and up is the world's y axis, so a roll of
    // the camera about its view axis has no effect on the picture.
    view.view.SetLookAt(eye, target, Vector3(0.0f, 1.0f, 0.0f));
    view.projection = BICameraChangeFinder::MakeProjection(width, height);
    // The index stands for this combined matrix in the mesh map; extents and cover cells are asked
    // for under it while the covering meshes are collected.
    view.index = meshMap->GetViewIndex(view.projection * view.view);
    return view;
}

void BICameraChangeFinderOcclusionTesterRIM::BeginPicture(const CameraView& camera)
{
    // Depth left from the picture before would hide samples of this one, and the count of the
    // brick alone depends on an empty depth buffer.
    render->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
    render->SetViewMatrix(camera.view);
    render->SetProjectionMatrix(camera.projection);
}

BasicArray<SingleMesh*> BICameraChangeFinderOcclusionTesterRIM::CollectCoveringMeshes(
    BIBrick* tested, const BICameraChangeFinder::PrimitiveSet& set, const CameraView& camera)
{
    BasicArray<SingleMesh*> covering;
    const BICameraOcclusionMeshes::Extent* testedExtent = meshMap->GetExtent(tested->GetSerial(), camera.index);
    // Without an extent in this view the brick is treated as uncovered, and no occluder is drawn
    // for it.
    if (!testedExtent)
        return covering;
    const Vector2 targetSize = renderTarget ? renderTarget->GetSize() : Vector2(1.0f, 1.0f);
    // Normalised device coordinates run from -1 to 1, so a pixel of a target 256 wide measures 2 /
    // 256 = 0.0078125. The lower limit of 1 keeps the division finite for a target of size zero.
    const float pixelWidth = 2.0f / std::max(targetSize.x, 1.0f);
    const float pixelHeight = 2.0f / std::max(targetSize.y, 1.0f);
    // The set's address decides, not its content: cells are only placed for the shared set. A
    // tested extent that is not bounded takes the full walk below.
    if (&set == sharedOccluders && testedExtent->bounded)
        return CollectCoveringMeshesNear(tested, *testedExtent, camera, pixelWidth, pixelHeight);
    for (BIBrickPrimitive* occluder : set)
        AppendIfCovering(tested, *testedExtent, occluder, camera, pixelWidth, pixelHeight, covering);
    return covering;
}

void BICameraChangeFinderOcclusionTesterRIM::AppendIfCovering(BIBrick* tested,
                                                             const BICameraOcclusionMeshes::Extent& testedExtent,
                                                             BIBrickPrimitive* occluder, const CameraView& camera,
                                                             float pixelWidth, float pixelHeight,
                                                             BasicArray<SingleMesh*>& covering)
{
    // Comes before the extent is asked for, because building the mesh is also what hands the
    // occluder's corners to the mesh map.
    SingleMesh* mesh = GetBrickMesh(occluder);
    if (!mesh)
        return;
    const BICameraOcclusionMeshes::Extent* extent = meshMap->GetExtent(occluder->GetSerial(), camera.index);
    // An occluder is dropped only when its extent shows that it cannot cover the brick; one
    // without an extent cannot be ruled out and stays in.
    if (extent && !BICameraOcclusionMeshes::CanCover(*extent, testedExtent, pixelWidth, pixelHeight))
        return;
    // The set may contain the tested brick's own primitives, and a brick must not hide itself.
    if (!tested->Overlaps(occluder))
        covering.Append(mesh);
}

// Looks only at the occluders that the view's cells report for the tested extent, widened by a
// margin in pixels, and puts each through the same extent and overlap tests as AppendIfCovering.
BasicArray<SingleMesh*> BICameraChangeFinderOcclusionTesterRIM::CollectCoveringMeshesNear(
    BIBrick* tested, const BICameraOcclusionMeshes::Extent& testedExtent, const CameraView& camera, float pixelWidth,
    float pixelHeight)
{
    // Each brick of a run is looked at through every camera: looking at every occluder each
    // time would cost the square of the model's size.
    const BICameraChangeFinder::PrimitiveSet& set = *sharedOccluders;
    // Null means that no usable cells are kept for this view and set, so they are placed now and
    // serve the bricks measured after this one.
    BICameraCoverCells* cells = meshMap->FindCoverCells(camera.index, &set, set.GetSize());
    if (!cells)
        cells = &PlaceSharedOccluders(camera);
    const std::vector<BICameraCoverCells::Occluder*>* near =
        cells->FindReaching(testedExtent, pixelWidth * BICameraOcclusionMeshes::CoverPixelMargin,
                            pixelHeight * BICameraOcclusionMeshes::CoverPixelMargin);
    BasicArray<SingleMesh*> covering;
    // Null is not an empty result: the cells could not narrow the search, so each occluder of the
    // set is tested.
    if (!near)
    {
        for (BIBrickPrimitive* occluder : set)
            AppendIfCovering(tested, testedExtent, occluder, camera, pixelWidth, pixelHeight, covering);
        return covering;
    }
    // Drawn in the set's order, as all of them would be. The cells keep each occluder's
    // mesh and extent, which stay as they are until the mesh map is cleared; one found
    // gone from the set is never looked at again.
    std::vector<BICameraCoverCells::Occluder*> ordered;
    for (BICameraCoverCells::Occluder* occluder : *near)
    {
        if (!BICameraOcclusionMeshes::CanCover(occluder->extent, testedExtent, pixelWidth, pixelHeight))
            continue;
        // Primitives can leave the set while the cells remain, so membership is checked again
        // here; otherwise a brick already taken out would go on hiding others. The extent test
        // comes first and spares this lookup for occluders that cannot matter.
        occluder->gone = !set.Contains(occluder->primitive);
        if (!occluder->gone && !tested->Overlaps(occluder->primitive))
            ordered.push_back(occluder);
    }
    // Sorting by serial makes the sequence independent of how the cells happen to be laid out.
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        return BIBrickSerialLess()(a->primitive, b->primitive);
    });
    for (const BICameraCoverCells::Occluder* occluder : ordered)
        covering.Append(occluder->mesh);
    return covering;
}

// Fills new cells for one view from the whole shared set. Every Add has to come before Finish, and
// Finish before the first search.
BICameraCoverCells& BICameraChangeFinderOcclusionTesterRIM::PlaceSharedOccluders(const CameraView& camera)
{
    const BICameraChangeFinder::PrimitiveSet& set = *sharedOccluders;
    BICameraCoverCells& cells = meshMap->StartCoverCells(camera.index, &set, set.GetSize());
    for (BIBrickPrimitive* occluder : set)
    {
        // An occluder without a mesh draws nothing; asked again, it would make none again.
        SingleMesh* mesh = GetBrickMesh(occluder);
        if (!mesh)
            continue;
        // Without an extent it may land anywhere.
        const BICameraOcclusionMeshes::Extent* extent = meshMap->GetExtent(occluder->GetSerial(), camera.index);
        cells.Add(occluder, mesh, extent ? *extent : BICameraOcclusionMeshes::Extent());
    }
    cells.Finish();
    return cells;
}

void BICameraChangeFinderOcclusionTesterRIM::DrawMeshes(const BasicArray<SingleMesh*>& meshes)
{
    if (meshes.IsEmpty())
        return;
    RenderQueue* queue = render->GetRenderQueue(0);
    // Drawn as one mesh: a brick of a large model may have a hundred occluders in each of
    // its pictures, and every draw costs the driver far more than its few boxes. The depth
    // test keeps the nearest sample whatever the order, so the counts stay the same.
    if (SingleMesh* joined = meshes.GetSize() > 1 ? JoinMeshes(meshes) : nullptr)
        queue->Add(joined, Matrix3D::GetIdentity(), 0.0f, 0, 1.0f);
    else
    {
        // Reached for a single mesh, where joining saves nothing, and when joining failed. Drawing
        // the parts one by one leaves the same depth behind, only with more draws.
        for (SingleMesh* mesh : meshes)
            queue->Add(mesh, Matrix3D::GetIdentity(), 0.0f, 0, 1.0f);
    }
    queue->Draw(0.1f, true, true);
    // Empties the queue so that this picture's occluders are not drawn again with those of the
    // next.
    queue->Clear();
}

// Copies the parts one after another into the kept buffer: a first pass adds up the sizes to
// reserve room, a second copies. Parts of 24 and 48 vertices start at vertices 0 and 24, and the
// indices of the second are set relative to 24. Null tells the caller to draw the parts
// separately.
SingleMesh* BICameraChangeFinderOcclusionTesterRIM::JoinMeshes(const BasicArray<SingleMesh*>& meshes)
{
    u32 vertices = 0;
    u32 indices = 0;
    for (SingleMesh* mesh : meshes)
    {
        vertices += mesh->GetVertexBuffer()->GetVertexCount();
        indices += mesh->GetVertexBuffer()->GetIndexCount();
    }
    VertexBuffer* joined = ReserveJoinedMesh(vertices, indices);
    if (!joined)
        return nullptr;
    u32 firstVertex = 0;
    u32 firstIndex = 0;
    for (SingleMesh* mesh : meshes)
    {
        VertexBuffer* part = mesh->GetVertexBuffer();
        u32 positionStride = 0;
        u32 normalStride = 0;
        const float* positions = part->GetPositions(positionStride, 0);
        const float* normals = part->GetNormals(normalStride);
        const u32* partIndices = part->GetIndices();
        const u32 count = part->GetVertexCount();
        const u32 indexCount = part->GetIndexCount();
        // A missing array, another stride or a refused write gives up the whole join. The partly
        // filled buffer is not drawn then, since the caller gets null instead of the joined mesh.
        if (!positions || !normals || !partIndices || positionStride != kJoinedVertexStride ||
            normalStride != kJoinedVertexStride || !joined->SetPositions(positions, firstVertex, count, 0) ||
            !joined->SetNormals(normals, firstVertex, count) ||
            !joined->SetIndices(partIndices, firstIndex, indexCount, firstVertex))
            return nullptr;
        firstVertex += count;
        firstIndex += indexCount;
    }
    // The buffer may be larger than this picture needs and still hold parts of an earlier one
    // beyond the new end; the counts limit the draw to what was just written.
    if (!joined->SetVertexCount(firstVertex) || !joined->SetIndexCount(firstIndex))
        return nullptr;
    return meshMap->GetJoinedMesh();
}

// Reuses the kept buffer only if both its vertex and its index capacity suffice. Otherwise a new
// one takes its place in the mesh map, and the old content is not carried over, as JoinMeshes
// writes everything anew.
VertexBuffer* BICameraChangeFinderOcclusionTesterRIM::ReserveJoinedMesh(u32 vertices, u32 indices)
{
    SingleMesh* kept = meshMap->GetJoinedMesh();
    VertexBuffer* buffer = kept ? kept->GetVertexBuffer() : nullptr;
    if (buffer && buffer->GetMaxVertexCount() >= vertices && buffer->GetMaxIndexCount() >= indices)
        return buffer;
    // Twice what is asked, so that the pictures of a run make it larger only a few times.
    VertexBuffer::CreateArgs args;
    // A request for 3000 vertices reserves 6000, one for 1000 reserves 4096 instead of 2000.
    args.vertexCount = std::max(vertices * 2, kFewestJoinedVertices);
    args.indexCount = std::max(indices * 2, kFewestJoinedVertices * 2);
    args.dynamic = true;
    args.normals = true;
    RefPointer<VertexBuffer> made = render->GetObjectFactory()->Make<VertexBuffer>(&args);
    if (!made)
        return nullptr;
    meshMap->SetJoinedMesh(Make<SingleMesh>(material.Get(), made.Get()));
    // The caller gets a plain pointer, so the mesh just stored in the map has to keep the buffer
    // alive after this reference ends.
    return made.Get();
}

// Returns the mesh cached under the brick's serial, or builds it from the boxes of its collision
// volumes. The vertices are in world space, with the elements' placement at the time of building,
// which is why the meshes are drawn with the identity matrix. Null means that there was no usable
// volume or no buffer; nothing is cached then, and the next call tries again.
SingleMesh* BICameraChangeFinderOcclusionTesterRIM::GetBrickMesh(BIBrick* tested)
{
    if (SingleMesh* cached = meshMap->Find(tested->GetSerial()))
        return cached;
    // Only the boxes written count, so that no part of the buffer stays undefined.
    const u32 boxes = CountOcclusionBoxes(tested);
    if (boxes == 0)
        return nullptr;
    VertexBuffer::CreateArgs args;
    args.vertexCount = boxes * VerticesPerBox;
    args.indexCount = boxes * IndicesPerBox;
    args.frameCount = 0;
    args.dynamic = false;
    args.normals = true;
    args.colorFrameCount = 0;
    RefPointer<VertexBuffer> buffer = render->GetObjectFactory()->Make<VertexBuffer>(&args);
    if (!buffer)
        return nullptr;
    u32 boxIndex = 0;
    BoundingBox box;
    BasicArray<Vector3> corners;
    for (PrimitiveElement* element : tested->GetElements())
    {
        const BasicArray<Primitive::CollisionVolume>* volumes = GetElementCollisionVolumes(element);
        if (!volumes)
            continue;
        Matrix3D world;
        element->GetTransformation(world);
        for (const Primitive::CollisionVolume& volume : *volumes)
            if (GetCollisionVolumeBox(volume, box))
            {
                // The volume's own transformation is applied first, then that of its element. Mesh
                // and corners use the same product, so that the extents fit what is drawn.
                const Matrix3D placement = world * volume.transformation;
                AddBoxToVertexBuffer(box, placement, buffer.Get(), boxIndex++);
                AddBoxCorners(box, placement, corners);
            }
    }
    RefPointer<SingleMesh> mesh = Make<SingleMesh>(material.Get(), buffer.Get());
    // Eight world space corners a box go in with the mesh. They are moved, so the local array must
    // not be used afterwards.
    meshMap->Insert(tested->GetSerial(), mesh, std::move(corners));
    return mesh.Get();
}

// Gives the box in the volume's own space, before its transformation. For other types it returns
// false and leaves box as it was, so the result has to be tested before box is used.
bool BICameraChangeFinderOcclusionTesterRIM::GetCollisionVolumeBox(const Primitive::CollisionVolume& volume,
                                                                   BoundingBox& box)
{
    const Vector3& size = volume.size;
    switch (volume.type)
    {
    case Primitive::CollisionVolume::Box:
        // The size holds half extents: (2, 1, 3) gives a box from (-2, -1, -3) to (2, 1, 3).
        box = BoundingBox(-size.x, -size.y, -size.z, size.x, size.y, size.z);
        return true;
    case Primitive::CollisionVolume::Sphere:
        // Only size.x counts, as the radius. The cube encloses the sphere, so its corners reach
        // beyond the real shape.
        box = BoundingBox(-size.x, -size.x, -size.x, size.x, size.x, size.x);
        return true;
    case Primitive::CollisionVolume::Capsule:
    {
        // Here size.y is the full thickness, and the box starts at the origin instead of being
        // centred on it along x: a size.x of 4 and a size.y of 2 give (0, -1, -1) to (4, 1, 1).
        const float half = size.y * 0.5f;
        box = BoundingBox(0.0f, -half, -half, size.x, half, half);
        return true;
    }
    default:
        return false;
    }
}

// Writes one box into its own stretch of the buffer: box 2 starts at vertex 48 and index 72. The
// index must stay below the number of boxes the buffer was made for.
void BICameraChangeFinderOcclusionTesterRIM::AddBoxToVertexBuffer(const BoundingBox& box,
                                                                  const Matrix3D& transformation,
                                                                  VertexBuffer* buffer, u32 boxIndex)
{
    float positions[VerticesPerBox * 3];
    float normals[VerticesPerBox * 3];
    const Vector3 limits[2] = {box.min, box.max};
    u32 vertex = 0;
    for (const OcclusionBoxFace& face : kOcclusionBoxFaces)
    {
        // A normal is a direction, so it is turned but not moved; the four corners of the face
        // share it.
        const Vector3 normal = Vector3(face.normal[0], face.normal[1], face.normal[2]).GetRotated(transformation);
        for (const auto& corner : face.corners)
        {
            // The picks {1, 0, 1} take max.x, min.y and max.z.
            const Vector3 point =
                Vector3(limits[corner[0]].x, limits[corner[1]].y, limits[corner[2]].z) * transformation;
            for (u32 axis = 0; axis < 3; ++axis)
            {
                positions[vertex * 3 + axis] = point[axis];
                normals[vertex * 3 + axis] = normal[axis];
            }
            ++vertex;
        }
    }
    const u32 firstVertex = boxIndex * VerticesPerBox;
    buffer->SetPositions(positions, firstVertex, VerticesPerBox, 0);
    buffer->SetNormals(normals, firstVertex, VerticesPerBox);
    // The same table serves each box; the last argument ties it to this box's vertices, without
    // which the triangles would refer to those of the first box.
    buffer->SetIndices(kOcclusionBoxIndices, boxIndex * IndicesPerBox, IndicesPerBox, firstVertex);
}

} // namespace VARO
