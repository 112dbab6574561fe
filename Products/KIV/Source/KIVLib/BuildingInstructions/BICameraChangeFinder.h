#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Plane.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingInstructions/BICameraEventRecorder.h"
#include "KIVLib/BuildingInstructions/BICameraOcclusionMeshes.h"
#include "KIVLib/BuildingInstructions/BICameraPosition.h"
#include "KIVLib/BuildingInstructions/BIEvent.h"

namespace VARO {

class BICameraChangeFinderGroupRIM;
class Material;
class Render;
class SingleMesh;
class Texture;

// Chooses, while a generator takes a model apart brick by brick, from which of a fixed set
// of cameras each short run of removed bricks is best seen, and turns the removal sequence
// into building-order events with a camera event in front of every run. The renderer is
// used only in jobs run on the main thread; the finder itself is driven by one thread,
// which goes on taking bricks out while such a job groups those it was told of before.
class BICameraChangeFinder : public Object, public BICameraEventRecorder
{
public:
    using CameraArray = BasicArray<RefPointer<StorageScene2::Camera>>;
    using PrimitiveSet = BIBrick::PrimitiveSet;
    using EventList = BIEvent::EventList;
    using MeshMap = BICameraOcclusionMeshes;

    static constexpr float MinimumCameraDistance = 50.0f;
    // Every framed camera is pulled back this much beyond the tightest fit.
    static constexpr float PullBack = 1.33f;

    // Hears every plane-pushing volume of the framed primitives.
    class TestDistancesCollisionVolumeVisitor : public PrimitiveElement::CollisionVolumeVisitor
    {
    public:
        explicit TestDistancesCollisionVolumeVisitor(Plane* fourPlanes) : planes(fourPlanes) {}

        void VisitSphere(PhysicsGeometrySphere* sphere, const Matrix3D& world) override;
        void VisitBox(PhysicsGeometryBox* box, const Matrix3D& world) override;
        void VisitCapsule(PhysicsGeometryCapsule* capsule, const Matrix3D& world) override;

    private:
        Plane* planes;
    };

    // Runs the renderer's set-up on the main thread and waits for it.
    BICameraChangeFinder(Render* render, u32 targetWidth, u32 targetHeight, u32 groupSize,
                         float visibilityThreshold, const BasicArray<BICameraPosition>& positions);
    ~BICameraChangeFinder() override;

    void SetViewSize(float width, float height);
    // Starts a run over a model of these primitives.
    void Initialize(const PrimitiveSet& primitives) override;
    // The brick is taken out of the model next. With occlusion tests it is grouped with
    // the next few, in one visit to the main thread.
    bool RemoveBrick(BIBrick* brick) override;
    // Groups the bricks handed to the main thread, in their order; there, while the
    // driving thread goes on.
    void GroupHandedBricks();
    // Waits until the main thread has grouped the bricks handed to it.
    void FinishGrouping();
    // Appends the run's brick events in building order, a camera event in front of each group.
    void InsertCameraEvents(EventList& out) override;

    bool IsOcclusionSupported() const { return occlusionSupported; }
    const CameraArray& GetCameras() const { return cameras; }

    // The lens of every instruction camera: a fixed horizontal field of view, the vertical
    // one by the view's aspect (a view without a size counts as square).
    static float GetHorizontalFieldOfView();
    static float GetVerticalFieldOfView(float viewWidth, float viewHeight);
    static Matrix3D MakeProjection(float viewWidth, float viewHeight);

    // A camera looking along -direction that frames every collision volume of primitives,
    // then pulled back, and at least minimumDistance from its target.
    static RefPointer<StorageScene2::Camera> CreateCamera(const Vector3& direction, const PrimitiveSet& primitives,
                                                          float viewWidth, float viewHeight, float minimumDistance);
    // Moves eye and target along and across the view so that the frustum just holds the
    // primitives' volumes; the target becomes the view axis' point nearest their centre.
    static void FitCamera(const Matrix3D& view, Vector3& eye, Vector3& target, float viewWidth, float viewHeight,
                          const PrimitiveSet& primitives);
    // Moves each of the four planes outwards until the sphere of radius round the
    // transformed point lies on its inner side.
    static void PushPlanesOut(const Vector3& point, float radius, const Matrix3D& transformation, Plane* planes);

private:
    // Hands the removed bricks not grouped yet to the main thread, once it has grouped
    // those handed before.
    void StartGrouping();
    BasicArray<float> MeasureVisibility(BIBrick* brick);
    void UpdateCameraGroups(BIBrick* brick);
    // True when the brick was taken into a group, false when it closed the open group
    // and must be looked at again.
    bool TryGroupBrick(BIBrick* brick);
    CameraArray FindBestCamera(const BasicArray<float>& visibility) const;
    void CloseOpenGroup(u32 lastEvent);
    // Takes the open group's bricks out of the occluders and empties it.
    void ClearPendingBricks();
    void ForgetOccluder(BIBrick* brick);
    void ChooseOneCameraPerGroup();

    // Bricks grouped per visit to the main thread: each visit waits for that thread's next
    // tick (the generation's modal loop ticks every 10 ms), and a brick's pictures take far
    // less; a visit still stays short enough for the progress to move.
    static constexpr u32 BricksPerVisit = 32;

    bool occlusionSupported = false;
    RefPointer<Texture> renderTarget;
    RefPointer<Material> occlusionMaterial;
    Render* render;
    float threshold;
    BasicArray<BICameraPosition> positions;
    MeshMap meshMap;
    u32 groupSize;
    BIBrick::BrickSet pendingBricks;
    BasicMap<u32, CameraArray> groupMap;
    CameraArray currentCandidates;
    CameraArray cameras;
    PrimitiveSet visiblePrimitives;
    // The visible primitives, those of the open group's bricks and those of the brick being
    // measured: what may hide the measured brick, which itself is never counted.
    PrimitiveSet occluders;
    // Removed, in order, and not handed to the main thread yet.
    BasicArray<BIBrick*> ungrouped;
    // Handed to the main thread and grouped there by the job, until it is done.
    BasicArray<BIBrick*> handed;
    RefPointer<BICameraChangeFinderGroupRIM> groupJob;
    EventList events;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
};

} // namespace VARO
