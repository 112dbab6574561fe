/*
 * Finds the cameras from which the bricks of a model can be watched as they go on, working through
 * the bricks in removal order. SetViewSize comes before Initialize, which frames the whole model
 * once per camera position; RemoveBrick then follows for each brick, and InsertCameraEvents ends
 * the run. Bricks are handed over in batches to a job that measures their visibility and gathers
 * consecutive ones into groups sharing at least one camera. At the end one camera is chosen per
 * group and the events are written backwards, in building order. The grouping state is shared with
 * the job, so FinishGrouping must come before this thread touches it.
 */
#include "KIVLib/BuildingInstructions/BICameraChangeFinder.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Sphere.h"
#include "Base/String.h"
#include "Base/SystemUpdater.h"
#include "Base/Thread.h"
#include "Base/TraceHook.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinderClearMeshMapRIM.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinderGroupRIM.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinderInitializeRIM.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinderOcclusionTesterRIM.h"
#include "KIVLib/BuildingInstructions/BICameraGraph.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Texture.h"

#include <cmath>

namespace VARO {

namespace {

// The lens: a 35 wide picture 160 from the eye, seen through a 0.9 to 2500 deep frustum.
constexpr float kLensHalfWidth = 35.0f;
constexpr float kLensDistance = 160.0f;
constexpr float kCameraNearPlane = 0.9f;
constexpr float kCameraFarPlane = 2500.0f;
// Every framed volume keeps this much room to the frustum.
constexpr float kFramingMargin = 0.025f;
// Lengths up to this count as zero, both for a requested minimum distance and for an eye that sits
// on its target.
constexpr float kSmallestCameraMinimumDistance = 0.00001f;
constexpr u32 kCameraFrustumSideCount = 4;

const Vector3 kCameraUp(0.0f, 1.0f, 0.0f);

// The points of two lines nearest each other; parallel lines pair the first point with
// its foot on the second.
void ClosestPointsOfLines(const Vector3& p1, const Vector3& d1, const Vector3& p2, const Vector3& d2, Vector3& a,
                          Vector3& b)
{
    const Vector3 w = p1 - p2;
    const float aa = d1.Dot(d1);
    const float ab = d1.Dot(d2);
    const float bb = d2.Dot(d2);
    const float aw = d1.Dot(w);
    const float bw = d2.Dot(w);
    // Zero when the lines are parallel, or when a direction has no length; the defaults below then
    // stand, with t1 at the first point and t2 at its foot on the second line.
    const float denominator = aa * bb - ab * ab;
    float t1 = 0.0f;
    float t2 = bb > 0.0f ? bw / bb : 0.0f;
    if (std::fabs(denominator) > 1e-12f)
    {
        // For the x axis and a line along z through (2, 3, 0), aw is -2 and bw is 0, so t1 is 2
        // and t2 is 0: the points are (2, 0, 0) and (2, 3, 0).
        t1 = (ab * bw - bb * aw) / denominator;
        t2 = (aa * bw - ab * aw) / denominator;
    }
    a = p1 + d1 * t1;
    b = p2 + d2 * t2;
}

Vector3 GetFramedCentre(const BICameraChangeFinder::PrimitiveSet& primitives, const Vector3& fallback)
{
    if (primitives.IsEmpty())
        return fallback;
    BoundingBox box;
    box.SetEmpty();
    for (BIBrickPrimitive* primitive : primitives)
        box.Union(primitive->GetBoundingBox());
    // Written as a negation so that a bound that is not a number also leads to the fallback, as
    // does a box whose minimum lies above its maximum.
    if (!(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z))
        return fallback;
    return Sphere(box).center;
}

// Lets go of OpenGL objects on the main thread, without making anyone wait for it.
class BICameraChangeFinderReleaseJob : public UpdateObserver
{
public:
    // Takes the members by reference and moves them out. With copies, the finder's destructor
    // would still hold references and could be the one to drop the last of them on its own thread.
    BICameraChangeFinderReleaseJob(BICameraChangeFinder::MeshMap& meshes, RefPointer<Texture>& target,
                                   RefPointer<Material>& material)
    {
        meshMap = std::move(meshes);
        renderTarget = std::move(target);
        occlusionMaterial = std::move(material);
    }

    void Update() override
    {
        meshMap.Clear();
        renderTarget = nullptr;
        occlusionMaterial = nullptr;
        // One update is all the job needs, so it disconnects itself once everything is released.
        Disconnect();
    }

private:
    BICameraChangeFinder::MeshMap meshMap;
    RefPointer<Texture> renderTarget;
    RefPointer<Material> occlusionMaterial;
};

} // namespace

void BICameraChangeFinder::TestDistancesCollisionVolumeVisitor::VisitSphere(PhysicsGeometrySphere* sphere,
                                                                           const Matrix3D& world)
{
    PushPlanesOut(Vector3(), sphere->GetRadius() + kFramingMargin, world, planes);
}

void BICameraChangeFinder::TestDistancesCollisionVolumeVisitor::VisitBox(PhysicsGeometryBox* box,
                                                                        const Matrix3D& world)
{
    // The margin goes into the half extents, which is why the corners are pushed with a radius of
    // 0. A box is convex, so planes that clear its eight corners clear all of it.
    const Vector3 half = box->GetHalfExtents() + kFramingMargin;
    for (u32 corner = 0; corner < 8; ++corner)
    {
        // The three bits of corner pick the signs: corner 5 is binary 101 and gives +x, -y, +z.
        const Vector3 point((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                            (corner & 4) ? half.z : -half.z);
        PushPlanesOut(point, 0.0f, world, planes);
    }
}

void BICameraChangeFinder::TestDistancesCollisionVolumeVisitor::VisitCapsule(PhysicsGeometryCapsule* capsule,
                                                                            const Matrix3D& world)
{
    const float radius = capsule->GetRadius() + kFramingMargin;
    // The capsule runs from its local origin along x for its height. Clearing the spheres at both
    // ends clears the body between them.
    PushPlanesOut(Vector3(), radius, world, planes);
    PushPlanesOut(Vector3(capsule->GetHeight(), 0.0f, 0.0f), radius, world, planes);
}

BICameraChangeFinder::BICameraChangeFinder(Render* renderer, u32 targetWidth, u32 targetHeight, u32 size,
                                           float visibilityThreshold,
                                           const BasicArray<BICameraPosition>& cameraPositions)
    : render(renderer), threshold(visibilityThreshold), positions(cameraPositions), groupSize(size)
{
    RefPointer<BICameraChangeFinderInitializeRIM> job = Make<BICameraChangeFinderInitializeRIM>(
        render, static_cast<float>(targetWidth), static_cast<float>(targetHeight));
    // Blocks until the job has run, as the members below are read from its results.
    job->RunAndWait();
    renderTarget = job->GetRenderTarget();
    occlusionMaterial = job->GetMaterial();
    // Without support the finder still works: MeasureVisibility then reports a fixed value and no
    // pictures are taken.
    occlusionSupported = job->IsOcclusionSupported() && renderTarget && occlusionMaterial;
    if (!occlusionSupported)
        Trace(String("Building Guide: Occlusion testing not supported"), true);
}

BICameraChangeFinder::~BICameraChangeFinder()
{
    // A run left unfinished may still have a job waiting for the main thread.
    if (groupJob)
        groupJob->Abandon();
    // On the main thread the members can be released by their own destructors, and with nothing
    // held there is nothing to pass on.
    if (Thread::IsMainThread() || (meshMap.IsEmpty() && !renderTarget && !occlusionMaterial))
        return;
    SystemUpdater::QueueConnect(Make<BICameraChangeFinderReleaseJob>(meshMap, renderTarget, occlusionMaterial).Get());
}

void BICameraChangeFinder::SetViewSize(float width, float height)
{
    // Existing cameras keep the framing they were made with; the new size reaches them at the next
    // Initialize, while visibility measurements read it directly.
    viewWidth = width;
    viewHeight = height;
}

void BICameraChangeFinder::Initialize(const PrimitiveSet& primitives)
{
    // A job from an earlier run works on the state cleared below, so it has to end first.
    FinishGrouping();
    pendingBricks.Clear();
    ungrouped.Clear();
    events.Clear();
    groupMap.Clear();
    visiblePrimitives = primitives;
    // Both sets start as the whole model but shrink at different times: visiblePrimitives at once
    // in RemoveBrick, occluders only when the group of a brick is closed.
    occluders = primitives;
    cameras.Clear();
    currentCandidates.Clear();
    if (occlusionSupported)
        Make<BICameraChangeFinderClearMeshMapRIM>(&meshMap)->RunAndWait();
    // One camera per position in the same order; MeasureVisibility and ChooseOneCameraPerGroup
    // rely on the shared index.
    for (const BICameraPosition& position : positions)
        cameras.Append(CreateCamera(position.direction, visiblePrimitives, viewWidth, viewHeight,
                                    MinimumCameraDistance));
}

bool BICameraChangeFinder::RemoveBrick(BIBrick* brick)
{
    if (!brick)
        return true;
    PrimitiveSet removed;
    brick->CollectPrimitives(removed);
    for (BIBrickPrimitive* primitive : removed)
        visiblePrimitives.Erase(primitive);
    if (!occlusionSupported)
    {
        // Nothing has to be rendered here, so the brick is grouped at once on the calling thread.
        UpdateCameraGroups(brick);
        return true;
    }
    ungrouped.Append(brick);
    if (ungrouped.GetSize() >= BricksPerVisit)
        StartGrouping();
    return true;
}

void BICameraChangeFinder::StartGrouping()
{
    // Only one job runs at a time, since each batch continues the open group the previous batch
    // left behind.
    FinishGrouping();
    // The job reads only what this thread leaves alone until it has waited for it.
    handed = std::move(ungrouped);
    ungrouped.Clear();
    groupJob = Make<BICameraChangeFinderGroupRIM>(this);
    groupJob->Start();
}

void BICameraChangeFinder::FinishGrouping()
{
    if (!groupJob)
        return;
    // Once this returns, events, groupMap, occluders and the open group belong to the calling
    // thread again.
    groupJob->Wait();
    groupJob = nullptr;
}

void BICameraChangeFinder::GroupHandedBricks()
{
    // Measured in removal order against the occluders each left behind, as one by one.
    for (BIBrick* brick : handed)
        UpdateCameraGroups(brick);
    handed.Clear();
}

BasicArray<float> BICameraChangeFinder::MeasureVisibility(BIBrick* brick)
{
    BasicArray<float> visibility;
    if (!occlusionSupported)
    {
        // A single entry stands for the first camera alone, so with a threshold of at most 1 every
        // brick passes there and groups close only by size.
        visibility.Append(1.0f);
        return visibility;
    }
    RefPointer<BICameraChangeFinderOcclusionTesterRIM> tester = Make<BICameraChangeFinderOcclusionTesterRIM>(
        render, viewWidth, viewHeight, &meshMap, renderTarget.Get(), occlusionMaterial.Get());
    tester->SetBrick(brick);
    // This thread waits until the tester has run, so the set stays as it is meanwhile.
    tester->ShareOccluders(&occluders);
    // With a group open, the brick can only join it through a camera that shows the whole
    // group, and if none shows the brick it is measured again: what the other cameras see
    // is never asked, so they take no pictures.
    CameraArray wanted;
    // Cameras that are not wanted leave a null in their place, so that result i still belongs to
    // camera i.
    for (const RefPointer<StorageScene2::Camera>& camera : cameras)
        wanted.Append(pendingBricks.IsEmpty() || currentCandidates.Contains(camera)
                          ? camera
                          : RefPointer<StorageScene2::Camera>());
    tester->SetCameras(wanted);
    tester->RunAndWait();
    visibility = tester->GetResults();
    return visibility;
}

void BICameraChangeFinder::UpdateCameraGroups(BIBrick* brick)
{
    // A brick that closes the open group opens the next one, measured anew without the
    // closed group's bricks in front of it.
    while (!TryGroupBrick(brick))
    {
    }
}

// Tries to add one brick to the open group and keeps only the cameras that show all of it. If
// brick 1 is seen by A, B and C and brick 2 by B and C, the candidates shrink to B and C; a brick
// 3 seen by A alone closes the group with B and C and returns false, so that the caller tries it
// again on its own. Groups are stored under the event index of their last brick.
bool BICameraChangeFinder::TryGroupBrick(BIBrick* brick)
{
    const BasicArray<float> visibility = MeasureVisibility(brick);
    events.Append(Make<BIEventBrick>(brick));
    const u32 event = events.GetSize() - 1;
    CameraArray candidates;
    for (u32 i = 0; i < visibility.GetSize() && i < cameras.GetSize(); ++i)
    {
        // Not a number never passes.
        if (!(visibility[i] >= threshold))
            continue;
        if (pendingBricks.IsEmpty() || currentCandidates.Contains(cameras[i]))
            candidates.Append(cameras[i]);
    }
    if (candidates.IsEmpty() && pendingBricks.IsEmpty())
    {
        // No camera shows the brick well enough even alone, so it becomes a group of its own with
        // the camera that shows most of it.
        groupMap[event] = FindBestCamera(visibility);
        ForgetOccluder(brick);
        return true;
    }
    if (candidates.IsEmpty())
    {
        // The brick's event was appended before the decision, so the open group ends one index
        // earlier. Erasing it lets the retry append the brick at the same index.
        CloseOpenGroup(event - 1);
        events.Erase(event);
        return false;
    }
    // With a group size of 3, the third brick finds two pending and falls through to close the
    // group. Size 1 closes at every visible brick; size 0 never matches, so only visibility ends a
    // group.
    if (pendingBricks.GetSize() + 1 != groupSize)
    {
        currentCandidates = candidates;
        pendingBricks.Insert(brick);
        return true;
    }
    // The candidates are already narrowed to cameras that show the pending bricks too, so they
    // hold for the full group.
    groupMap[event] = candidates;
    ForgetOccluder(brick);
    ClearPendingBricks();
    currentCandidates.Clear();
    return true;
}

BICameraChangeFinder::CameraArray BICameraChangeFinder::FindBestCamera(const BasicArray<float>& visibility) const
{
    CameraArray best;
    if (cameras.IsEmpty() || visibility.IsEmpty())
        return best;
    // Ties keep the earlier camera: values of 0.1, 0.3 and 0.3 choose index 1.
    u32 chosen = 0;
    float bestValue = visibility[0];
    for (u32 i = 1; i < visibility.GetSize() && i < cameras.GetSize(); ++i)
        // A value that is not a number neither wins nor is beaten: the first stays.
        if (visibility[i] > bestValue)
        {
            chosen = i;
            bestValue = visibility[i];
        }
    best.Append(cameras[chosen]);
    return best;
}

void BICameraChangeFinder::CloseOpenGroup(u32 lastEvent)
{
    // The candidates must be stored before they are cleared, and the bricks stop hiding others
    // only now that the group is complete.
    groupMap[lastEvent] = currentCandidates;
    currentCandidates.Clear();
    ClearPendingBricks();
}

void BICameraChangeFinder::ClearPendingBricks()
{
    for (BIBrick* pending : pendingBricks)
        ForgetOccluder(pending);
    pendingBricks.Clear();
}

void BICameraChangeFinder::ForgetOccluder(BIBrick* brick)
{
    PrimitiveSet primitives;
    brick->CollectPrimitives(primitives);
    for (BIBrickPrimitive* primitive : primitives)
        occluders.Erase(primitive);
}

void BICameraChangeFinder::InsertCameraEvents(EventList& out)
{
    // The last batch is usually smaller than BricksPerVisit, so RemoveBrick has not started it
    // yet.
    if (!ungrouped.IsEmpty())
        StartGrouping();
    FinishGrouping();
    // Candidates are left exactly when a group is open, and its last brick is then the last event.
    if (!currentCandidates.IsEmpty())
        CloseOpenGroup(events.GetSize() - 1);
    ChooseOneCameraPerGroup();
    // Groups are keyed by the brick removed last, which is built first, so walking backwards puts
    // the camera step ahead of its group. With groups ending at 2 and 4 the output is step, 4, 3,
    // step, 2, 1, 0.
    for (u32 k = events.GetSize(); k > 0; --k)
    {
        const u32 index = k - 1;
        if (const CameraArray* group = groupMap.Lookup(index))
            if (!group->IsEmpty() && group->GetFirst())
                out.Append(Make<BIEventStep>(group->GetFirst().Get()));
        out.Append(events[index]);
    }
}

void BICameraChangeFinder::ChooseOneCameraPerGroup()
{
    RefPointer<BICameraGraph> graph = Make<BICameraGraph>();
    // The layers follow the order of groupMap, and the loop below walks the same map again, so
    // path[layer] belongs to the group that supplied that layer.
    for (const auto& entry : groupMap)
        graph->AddLayer(entry.second);
    for (u32 i = 0; i < cameras.GetSize() && i < positions.GetSize(); ++i)
        graph->SetPriority(cameras[i].Get(), positions[i].above);
    CameraArray path;
    graph->FindPath(path);
    u32 layer = 0;
    for (auto& entry : groupMap)
    {
        // The candidates give way to the one chosen camera. A group the path does not reach stays
        // empty, and InsertCameraEvents writes no step for it.
        entry.second.Clear();
        if (layer < path.GetSize())
            entry.second.Append(path[layer]);
        ++layer;
    }
}

float BICameraChangeFinder::GetHorizontalFieldOfView()
{
    return 2.0f * std::atan(kLensHalfWidth / kLensDistance);
}

float BICameraChangeFinder::GetVerticalFieldOfView(float viewWidth, float viewHeight)
{
    // Zero, negative, infinite and not-a-number sizes fall back to a square picture instead of
    // spoiling the angle.
    if (!(viewWidth > 0.0f && viewHeight > 0.0f) || !std::isfinite(viewWidth) || !std::isfinite(viewHeight))
        return GetHorizontalFieldOfView();
    // The width of the picture is fixed and its height follows the view: 800 by 600 gives a half
    // height of 26.25 at distance 160, about 18.6 degrees in all.
    return 2.0f * std::atan(kLensHalfWidth * viewHeight / (kLensDistance * viewWidth));
}

Matrix3D BICameraChangeFinder::MakeProjection(float viewWidth, float viewHeight)
{
    Matrix3D projection;
    projection.SetPerspective(GetHorizontalFieldOfView(), GetVerticalFieldOfView(viewWidth, viewHeight),
                              kCameraNearPlane, kCameraFarPlane);
    return projection;
}

RefPointer<StorageScene2::Camera> BICameraChangeFinder::CreateCamera(const Vector3& direction,
                                                                     const PrimitiveSet& primitives,
                                                                     float viewWidth, float viewHeight,
                                                                     float minimumDistance)
{
    // Only the direction from the origin matters here; FitCamera replaces both points and keeps
    // the direction between them.
    Vector3 eye = direction;
    Vector3 target;
    Matrix3D view;
    view.SetLookAt(eye, target, kCameraUp);
    FitCamera(view, eye, target, viewWidth, viewHeight, primitives);
    // Scales the fitted distance by PullBack while the target and the viewing direction stay put.
    eye = target + (eye - target) * PullBack;
    // A minimum of practically zero switches the limit off. For an empty primitive set the fitted
    // eye falls on the target, and this step is what gives the camera a distance.
    if (std::fabs(minimumDistance) >= kSmallestCameraMinimumDistance && (target - eye).GetLength() < minimumDistance)
    {
        Vector3 away = eye - target;
        // An eye on its target still looks along the direction it was given.
        if (away.GetLength() <= kSmallestCameraMinimumDistance)
            away = direction;
        away.Normalize();
        eye = target + away * minimumDistance;
    }
    RefPointer<StorageScene2::Camera> camera = Make<StorageScene2::Camera>();
    Matrix3D lookAt;
    lookAt.SetLookAt(eye, target, kCameraUp);
    // SetLookAt yields world to camera, whereas the camera stores its own placement in the world,
    // hence the inverse.
    camera->transformation.Invert(lookAt);
    camera->distance = (eye - target).GetLength();
    return camera;
}

void BICameraChangeFinder::FitCamera(const Matrix3D& view, Vector3& eye, Vector3& target, float viewWidth,
                                     float viewHeight, const PrimitiveSet& primitives)
{
    Matrix3D cameraToWorld;
    cameraToWorld.Invert(view);
    const float halfX = GetHorizontalFieldOfView() * 0.5f;
    const float halfY = GetVerticalFieldOfView(viewWidth, viewHeight) * 0.5f;
    // Mind the names: s holds the cosine of the half angle and c the sine. The four normals point
    // into the frustum, which looks along -z, in the order left, right, top, bottom.
    const float s = std::cos(halfY);
    const float c = std::sin(halfY);
    const Vector3 cameraNormals[kCameraFrustumSideCount] = {
        Vector3(std::cos(halfX), 0.0f, -std::sin(halfX)),
        Vector3(-std::cos(halfX), 0.0f, -std::sin(halfX)),
        Vector3(0.0f, -s, -c),
        Vector3(0.0f, s, -c),
    };
    // All four planes start through the centre of what is framed, so from there they only ever
    // need to move outwards.
    const Vector3 centre = GetFramedCentre(primitives, target);
    Plane planes[kCameraFrustumSideCount];
    for (u32 i = 0; i < kCameraFrustumSideCount; ++i)
    {
        // Normals are directions, so they take the rotation of the camera but not its position.
        Vector3 normal = cameraNormals[i].GetRotated(cameraToWorld);
        normal.Normalize();
        planes[i] = Plane(normal, centre);
    }

    TestDistancesCollisionVolumeVisitor visitor(planes);
    for (BIBrickPrimitive* primitive : primitives)
        for (PrimitiveElement* element : primitive->GetElements())
        {
            Matrix3D world;
            element->GetTransformation(world);
            element->VisitCollisionVolumes(visitor, world);
        }

    Vector3 sidePoint;
    Vector3 sideDirection;
    Vector3 topPoint;
    Vector3 topDirection;
    // The left and right planes meet in a line along the camera's up axis, the top and bottom ones
    // in a line across it. Width and height usually ask for different distances, so the two lines
    // pass each other at different depths.
    IntersectPlanes(planes[0], planes[1], sidePoint, sideDirection);
    IntersectPlanes(planes[2], planes[3], topPoint, topDirection);
    Vector3 a;
    Vector3 b;
    ClosestPointsOfLines(sidePoint, sideDirection, topPoint, topDirection, a, b);

    // Taken before eye is overwritten, as it carries the viewing direction to keep.
    const Vector3 offset = target - eye;
    // The point farther from the centre lies farther back, where both pairs of planes enclose the
    // model; the nearer one would cut off the other dimension.
    eye = (a - centre).GetSquaredLength() > (b - centre).GetSquaredLength() ? a : b;
    Vector3 forward = offset;
    forward.Normalize();
    // The target is the foot of the centre on the line of sight: eye (0, 0, 10) looking along -z
    // at centre (1, 2, 0) gives (0, 0, 0).
    target = eye + forward * forward.Dot(centre - eye);
}

// Expects four planes with unit normals pointing inwards. A sphere of radius 0.5 whose centre is
// 0.2 inside a plane moves that plane out by 0.3. Planes never move back in, so the order of the
// volumes does not matter. The radius is used as given; the transformation places only the point.
void BICameraChangeFinder::PushPlanesOut(const Vector3& point, float radius, const Matrix3D& transformation,
                                         Plane* planes)
{
    const Vector3 placed = point * transformation;
    for (u32 i = 0; i < kCameraFrustumSideCount; ++i)
        // Until the whole sphere lies on the inner side.
        if (planes[i].GetDistance(placed) < radius)
            planes[i].SetPoint(placed - planes[i].normal * radius);
}

} // namespace VARO
