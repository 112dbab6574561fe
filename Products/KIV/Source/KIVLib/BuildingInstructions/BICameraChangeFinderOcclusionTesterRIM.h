#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Base/RunInMainThreadObserver.h"
#include "Base/Updater.h"
#include "BrickDatabase/Primitive.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinder.h"

#include <utility>
#include <vector>

namespace VARO {

class Material;
class Render;
class SingleMesh;
class Texture;
class BICameraCoverCells;
class VertexBuffer;

// On the main thread: how much of a brick each camera still sees past the occluders, by
// drawing coarse meshes (one box per collision volume) and counting the brick's samples.
class BICameraChangeFinderOcclusionTesterRIM : public RunInMainThreadObserver
{
public:
    static constexpr u32 VerticesPerBox = 24;
    static constexpr u32 IndicesPerBox = 36;

    BICameraChangeFinderOcclusionTesterRIM(Render* renderer, float viewWidth, float viewHeight,
                                           BICameraChangeFinder::MeshMap* meshes, Texture* target,
                                           Material* occlusionMaterial);

    void SetBrick(BIBrick* tested) { brick = tested; }
    void SetOccluders(BICameraChangeFinder::PrimitiveSet set)
    {
        occluders = std::move(set);
        sharedOccluders = nullptr;
    }
    // A set the caller keeps unchanged until the tester has run, used without a copy. From
    // one clearing of the mesh map to the next it only loses members: where they land is
    // then learnt once and kept in the map.
    void ShareOccluders(const BICameraChangeFinder::PrimitiveSet* set) { sharedOccluders = set; }
    void SetCameras(const BICameraChangeFinder::CameraArray& array) { cameras = array; }
    // One visible fraction per camera, in camera order.
    const BasicArray<float>& GetResults() const { return results; }

    void Update() override;

    // The samples with occluders over the samples without; not a number when the brick
    // covers none, 1 when its mesh cannot be made.
    float GetVisibleRatio(BIBrick* tested, const BICameraChangeFinder::PrimitiveSet& set,
                          StorageScene2::Camera* camera);
    u32 CountVisibleSamples(BIBrick* tested, const BICameraChangeFinder::PrimitiveSet& set,
                            StorageScene2::Camera* camera);
    // Owned by the mesh map; null when the brick has no volume to box or the renderer
    // makes no vertex buffer.
    SingleMesh* GetBrickMesh(BIBrick* tested);
    // The box of a collision-volume record in its own coordinates; false for a kind that
    // has none.
    static bool GetCollisionVolumeBox(const Primitive::CollisionVolume& volume, BoundingBox& box);
    static void AddBoxToVertexBuffer(const BoundingBox& box, const Matrix3D& transformation, VertexBuffer* buffer,
                                     u32 boxIndex);

private:
    // The camera's view and projection as the pictures are drawn with them.
    struct CameraView
    {
        Matrix3D view;
        Matrix3D projection;
        u32 index = 0;
    };

    // The tickets of one camera's counts: the brick alone, and behind what covers it when
    // anything does.
    struct PictureCounts
    {
        u32 alone = 0;
        u32 behind = 0;
        bool covered = false;
    };

    CameraView LookThrough(StorageScene2::Camera* camera);
    void BeginPicture(const CameraView& camera);
    // The occluders that can cover a sample of the tested brick; drawing only these counts
    // the same samples as drawing them all.
    BasicArray<SingleMesh*> CollectCoveringMeshes(BIBrick* tested, const BICameraChangeFinder::PrimitiveSet& set,
                                                 const CameraView& camera);
    // The same of the shared set, looking only at the occluders that land near the brick.
    BasicArray<SingleMesh*> CollectCoveringMeshesNear(BIBrick* tested, const BICameraOcclusionMeshes::Extent& extent,
                                                     const CameraView& camera, float pixelWidth, float pixelHeight);
    BICameraCoverCells& PlaceSharedOccluders(const CameraView& camera);
    void AppendIfCovering(BIBrick* tested, const BICameraOcclusionMeshes::Extent& testedExtent,
                          BIBrickPrimitive* occluder, const CameraView& camera, float pixelWidth, float pixelHeight,
                          BasicArray<SingleMesh*>& covering);
    void DrawMeshes(const BasicArray<SingleMesh*>& meshes);
    // The meshes copied into the mesh map's joined mesh; null when they cannot be.
    SingleMesh* JoinMeshes(const BasicArray<SingleMesh*>& meshes);
    VertexBuffer* ReserveJoinedMesh(u32 vertices, u32 indices);
    BasicArray<PictureCounts> DrawCountedPictures(SingleMesh* mesh, BIBrick* tested,
                                                  const BICameraChangeFinder::PrimitiveSet& set,
                                                  const BICameraChangeFinder::CameraArray& through);
    float ReadVisibleRatio(const PictureCounts& picture);
    BasicArray<float> MeasureVisibleRatios(BIBrick* tested, const BICameraChangeFinder::PrimitiveSet& set,
                                           const BICameraChangeFinder::CameraArray& through);

    Render* render;
    BICameraChangeFinder::MeshMap* meshMap;
    float width;
    float height;
    BasicArray<float> results;
    RefPointer<Texture> renderTarget;
    RefPointer<Material> material;
    BIBrick* brick = nullptr;
    BICameraChangeFinder::PrimitiveSet occluders;
    const BICameraChangeFinder::PrimitiveSet* sharedOccluders = nullptr;
    BICameraChangeFinder::CameraArray cameras;
};

} // namespace VARO
