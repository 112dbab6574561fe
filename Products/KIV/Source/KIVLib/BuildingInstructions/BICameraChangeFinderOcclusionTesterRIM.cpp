#include "KIVLib/BuildingInstructions/BICameraChangeFinderOcclusionTesterRIM.h"

#include "Base/ObjectFactory.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"

namespace VARO {

namespace {

// A camera standing on its target still needs a direction to look along.
constexpr float kClosestEyeDistance = 1.0f;

// Per face its four corners as (x, y, z) picks of min (0) or max (1), and its normal.
struct OcclusionBoxFace
{
    u8 corners[4][3];
    float normal[3];
};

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

const BasicArray<Primitive::CollisionVolume>* GetElementCollisionVolumes(const PrimitiveElement* element)
{
    const Primitive* primitive = element->GetPrimitive();
    if (!primitive || element->GetBone() >= primitive->GetBoneCount())
        return nullptr;
    return &primitive->GetBone(element->GetBone()).collisionVolumes;
}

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
    results.Clear();
    for (const RefPointer<StorageScene2::Camera>& camera : cameras)
        results.Append(GetVisibleRatio(brick, occluders, camera.Get()));
    RunInMainThreadObserver::Update();
}

float BICameraChangeFinderOcclusionTesterRIM::GetVisibleRatio(BIBrick* tested,
                                                              const BICameraChangeFinder::PrimitiveSet& set,
                                                              StorageScene2::Camera* camera)
{
    // Without a mesh nothing can be measured: the brick counts as seen.
    if (!tested || !camera || !GetBrickMesh(tested))
        return 1.0f;
    const float withOccluders = static_cast<float>(CountVisibleSamples(tested, set, camera));
    const float alone = static_cast<float>(CountVisibleSamples(tested, BICameraChangeFinder::PrimitiveSet(), camera));
    return withOccluders / alone;
}

u32 BICameraChangeFinderOcclusionTesterRIM::CountVisibleSamples(BIBrick* tested,
                                                                const BICameraChangeFinder::PrimitiveSet& set,
                                                                StorageScene2::Camera* camera)
{
    SingleMesh* mesh = GetBrickMesh(tested);
    if (!mesh || !camera)
        return 0;
    Texture* previous = render->BeginOcclusionQueries(renderTarget.Get());
    render->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
    SetCamera(camera);
    DrawOccluders(tested, set);
    const u32 count = render->CountVisibleSamples(mesh, Matrix3D::GetIdentity());
    render->EndOcclusionQueries(previous);
    return count;
}

void BICameraChangeFinderOcclusionTesterRIM::SetCamera(StorageScene2::Camera* camera)
{
    const Matrix3D& placement = camera->transformation;
    const Vector3 target = Vector3(0.0f, 0.0f, -camera->distance) * placement;
    Vector3 eye = placement.GetTranslation();
    if ((eye - target).GetLength() < kClosestEyeDistance)
    {
        // Back along the camera's own z axis, the way it looks from.
        Vector3 back = Vector3(0.0f, 0.0f, 1.0f).GetRotated(placement);
        back.Normalize();
        eye = target + back * kClosestEyeDistance;
    }
    Matrix3D view;
    view.SetLookAt(eye, target, Vector3(0.0f, 1.0f, 0.0f));
    render->SetViewMatrix(view);
    render->SetProjectionMatrix(BICameraChangeFinder::MakeProjection(width, height));
}

void BICameraChangeFinderOcclusionTesterRIM::DrawOccluders(BIBrick* tested,
                                                           const BICameraChangeFinder::PrimitiveSet& set)
{
    if (set.IsEmpty())
        return;
    RenderQueue* queue = render->GetRenderQueue(0);
    for (BIBrickPrimitive* occluder : set)
        if (!tested->Overlaps(occluder))
            if (SingleMesh* mesh = GetBrickMesh(occluder))
                queue->Add(mesh, Matrix3D::GetIdentity(), 0.0f, 0, 1.0f);
    queue->Draw(0.1f, true, true);
    queue->Clear();
}

SingleMesh* BICameraChangeFinderOcclusionTesterRIM::GetBrickMesh(BIBrick* tested)
{
    if (RefPointer<SingleMesh>* cached = meshMap->Lookup(tested->GetSerial()))
        return cached->Get();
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
    for (PrimitiveElement* element : tested->GetElements())
    {
        const BasicArray<Primitive::CollisionVolume>* volumes = GetElementCollisionVolumes(element);
        if (!volumes)
            continue;
        Matrix3D world;
        element->GetTransformation(world);
        for (const Primitive::CollisionVolume& volume : *volumes)
            if (GetCollisionVolumeBox(volume, box))
                AddBoxToVertexBuffer(box, world * volume.transformation, buffer.Get(), boxIndex++);
    }
    RefPointer<SingleMesh> mesh = Make<SingleMesh>(material.Get(), buffer.Get());
    meshMap->Insert(tested->GetSerial(), mesh);
    return mesh.Get();
}

bool BICameraChangeFinderOcclusionTesterRIM::GetCollisionVolumeBox(const Primitive::CollisionVolume& volume,
                                                                   BoundingBox& box)
{
    const Vector3& size = volume.size;
    switch (volume.type)
    {
    case Primitive::CollisionVolume::Box:
        box = BoundingBox(-size.x, -size.y, -size.z, size.x, size.y, size.z);
        return true;
    case Primitive::CollisionVolume::Sphere:
        box = BoundingBox(-size.x, -size.x, -size.x, size.x, size.x, size.x);
        return true;
    case Primitive::CollisionVolume::Capsule:
    {
        const float half = size.y * 0.5f;
        box = BoundingBox(0.0f, -half, -half, size.x, half, half);
        return true;
    }
    default:
        return false;
    }
}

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
        const Vector3 normal = Vector3(face.normal[0], face.normal[1], face.normal[2]).GetRotated(transformation);
        for (const auto& corner : face.corners)
        {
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
    buffer->SetIndices(kOcclusionBoxIndices, boxIndex * IndicesPerBox, IndicesPerBox, firstVertex);
}

} // namespace VARO
