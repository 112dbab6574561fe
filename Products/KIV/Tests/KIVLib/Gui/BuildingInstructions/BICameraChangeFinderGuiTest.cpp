#include "KIVLib/BuildingInstructions/BICameraChangeFinder.h"

#include "../../BuildingInstructions/BICameraTestSupport.h"
#include "Base/SystemUpdater.h"
#include "Base/Thread.h"
#include "Base/TraceHook.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinderInitializeRIM.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinderOcclusionTesterRIM.h"
#include "KIVLib/BuildingInstructions/BICameraPosition.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Support/OpenGLGuiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr float kViewWidth = 640.0f;
constexpr float kViewHeight = 480.0f;
// The camera positions' indices: 0 looks from above, 4 from below.
constexpr u32 kCameraAbove = 0;
constexpr u32 kCameraBelow = 4;

// A small brick (design 1, at (10, 0, 0)) under a wide plate (design 2, its volume 2 above
// the brick): hidden from above, seen from below.
std::map<u32, std::string> BrickUnderPlate()
{
    return {{1, PrimitiveWith(BoxVolume(Vector3(0.4f, 0.4f, 0.4f)), 0.4f)},
            {2, PrimitiveWith(BoxVolume(Vector3(5.0f, 0.2f, 5.0f), Vector3(-10.0f, 2.0f, 0.0f)), 12.0f)}};
}

// Brick 1 under a plate (design 3) and brick 2 on a plate (design 4): one seen only from
// below, the other only from above while its plate is there.
std::map<u32, std::string> BricksUnderAndOnPlates()
{
    const std::string brick = PrimitiveWith(BoxVolume(Vector3(0.4f, 0.4f, 0.4f)), 0.4f);
    return {{1, brick},
            {2, brick},
            {3, PrimitiveWith(BoxVolume(Vector3(5.0f, 0.2f, 5.0f), Vector3(-20.0f, 2.0f, 0.0f)), 22.0f)},
            {4, PrimitiveWith(BoxVolume(Vector3(5.0f, 0.2f, 5.0f), Vector3(-20.0f, -2.0f, 0.0f)), 22.0f)}};
}

// The bricks and plates above over and over, the n-th time as designs 4n+1 to 4n+4: taken
// out in that order, the bricks seen only from above and only from below take turns.
std::map<u32, std::string> RowOfBricksUnderAndOnPlates(u32 times)
{
    const std::map<u32, std::string> once = BricksUnderAndOnPlates();
    std::map<u32, std::string> primitives;
    for (u32 n = 0; n < times; ++n)
        for (const auto& [design, primitive] : once)
            primitives[4 * n + design] = primitive;
    return primitives;
}

// Brick 1 inside the box of design 2.
std::map<u32, std::string> BrickInsideABox()
{
    return {{1, PrimitiveWith(BoxVolume(Vector3(0.4f, 0.4f, 0.4f)), 0.4f)},
            {2, PrimitiveWith(BoxVolume(Vector3(2.0f, 2.0f, 2.0f), Vector3(-10.0f, 0.0f, 0.0f)), 12.0f)}};
}

// Small bricks in a row, none in front of another from any corner of the cube.
std::map<u32, std::string> TenBricksApart()
{
    std::map<u32, std::string> primitives;
    for (u32 design = 1; design <= 10; ++design)
        primitives[design] = PrimitiveWith(BoxVolume(Vector3(0.4f, 0.4f, 0.4f)), 0.4f);
    return primitives;
}

// A lattice of boxes, 3 x 3 x 3 unless told, with gaps narrower than the boxes: from every
// corner of the cube most boxes are partly hidden by others, nearer and farther ones side by
// side. Boxes spaced wider than they are wide, in a lattice large enough, cover a pixel or
// two each, and many lie in the picture a fraction of a pixel from one another.
std::map<u32, std::string> BoxLattice(int side = 3, int layers = 3, float spacing = 2.0f, float halfSide = 0.7f)
{
    std::map<u32, std::string> primitives;
    u32 design = 1;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < layers; ++y)
            for (int z = 0; z < side; ++z, ++design)
            {
                const Vector3 at(spacing * static_cast<float>(x), spacing * static_cast<float>(y),
                                 spacing * static_cast<float>(z));
                // Each design stands at (10 n, 0, 0); the volume and its bounds are moved into
                // the lattice.
                const Vector3 offset = at - Vector3(10.0f * static_cast<float>(design), 0, 0);
                const Vector3 half(halfSide, halfSide, halfSide);
                std::string primitive = PrimitiveWith(BoxVolume(half, offset), 1.0f);
                const std::string bounds = "<AABB minX=\"" + CameraTestNumber(offset.x - half.x) + "\" minY=\"" +
                                           CameraTestNumber(offset.y - half.y) + "\" minZ=\"" +
                                           CameraTestNumber(offset.z - half.z) + "\" maxX=\"" +
                                           CameraTestNumber(offset.x + half.x) + "\" maxY=\"" +
                                           CameraTestNumber(offset.y + half.y) + "\" maxZ=\"" +
                                           CameraTestNumber(offset.z + half.z) + "\"/>";
                const std::size_t from = primitive.find("<AABB");
                primitive.replace(from, primitive.find("/>", from) + 2 - from, bounds);
                primitives[design] = primitive;
            }
    return primitives;
}

class BICameraChangeFinderGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
    }

    RefPointer<BICameraChangeFinder> MakeFinder()
    {
        RefPointer<BICameraChangeFinder> finder = Make<BICameraChangeFinder>(
            render.Get(), 128, 128, 4, 0.2f, BICameraPosition::MakeStandardPositions());
        finder->SetViewSize(kViewWidth, kViewHeight);
        return finder;
    }

    // Takes the bricks out in the model's order and returns the events in building order.
    static BIEvent::EventList RunFinder(BICameraChangeFinder& finder, CameraTestModel& model)
    {
        finder.Initialize(model.set);
        for (BIBrickPrimitive* primitive : model.ordered)
            EXPECT_TRUE(finder.RemoveBrick(primitive));
        BIEvent::EventList out;
        finder.InsertCameraEvents(out);
        return out;
    }

    // Runs work on a worker thread while this, the main thread, ticks until it is done;
    // returns the number of ticks.
    static u32 RunOnWorkerWhileTicking(const std::function<void()>& work)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        u32 ticks = 0;
        const RefPointer<Updater> systemUpdater = SystemUpdater::Get();
        while (!done)
        {
            systemUpdater->Update();
            ++ticks;
            std::this_thread::yield();
        }
        worker.join();
        return ticks;
    }

    // Measures every measuredEvery-th brick of the model through every camera, drawing only
    // what can cover it, and expects the ratios of drawing every other brick (not a number
    // for a brick that covers no sample, which allSeen forbids); at least leastPartlyHidden
    // of the measures must find a brick partly hidden.
    void ExpectRatiosOfDrawingEveryOccluder(CameraTestModel& model, u32 measuredEvery, u32 leastPartlyHidden,
                                            bool allSeen);

    // Per camera event: how many bricks came before it and which camera (by index) it shows.
    static std::vector<std::pair<u32, int>> CameraEvents(const BIEvent::EventList& events,
                                                         const BICameraChangeFinder& finder)
    {
        std::vector<std::pair<u32, int>> found;
        u32 bricks = 0;
        for (const RefPointer<BIEvent>& event : events)
        {
            if (event->GetKind() == BIEvent::BrickKind)
                ++bricks;
            if (event->GetKind() != BIEvent::StepKind)
                continue;
            const StorageScene2::Camera* camera = static_cast<BIEventStep*>(event.Get())->GetCamera();
            int index = -1;
            for (u32 i = 0; i < finder.GetCameras().GetSize(); ++i)
                if (finder.GetCameras()[i].Get() == camera)
                    index = static_cast<int>(i);
            found.push_back({bricks, index});
        }
        return found;
    }
};

TEST_F(BICameraChangeFinderGuiTest, AHiddenBrickShowsNothingAndAnUnobstructedOneAll)
{
    CameraTestModel model(BrickUnderPlate());
    ASSERT_EQ(model.ordered.GetSize(), 2u);
    BIBrickPrimitive* brick = model.ordered[0];
    RefPointer<BICameraChangeFinder> finder = MakeFinder();
    ASSERT_TRUE(finder->IsOcclusionSupported());
    finder->Initialize(model.set);
    const StorageScene2::Camera* above = finder->GetCameras()[kCameraAbove].Get();
    const StorageScene2::Camera* below = finder->GetCameras()[kCameraBelow].Get();

    RefPointer<BICameraChangeFinderInitializeRIM> setup = Make<BICameraChangeFinderInitializeRIM>(render.Get(), 128, 128);
    setup->RunAndWait();
    ASSERT_TRUE(setup->GetRenderTarget());
    BICameraChangeFinder::MeshMap meshes;
    RefPointer<BICameraChangeFinderOcclusionTesterRIM> tester = Make<BICameraChangeFinderOcclusionTesterRIM>(
        render.Get(), kViewWidth, kViewHeight, &meshes, setup->GetRenderTarget().Get(), setup->GetMaterial().Get());
    BIBrick::PrimitiveSet plate;
    plate.Insert(model.ordered[1]);
    EXPECT_EQ(tester->GetVisibleRatio(brick, plate, const_cast<StorageScene2::Camera*>(above)), 0.0f);
    EXPECT_EQ(tester->GetVisibleRatio(brick, plate, const_cast<StorageScene2::Camera*>(below)), 1.0f);
    // The brick itself among the occluders hides nothing of itself.
    EXPECT_EQ(tester->GetVisibleRatio(brick, model.set, const_cast<StorageScene2::Camera*>(below)), 1.0f);
    EXPECT_GT(tester->CountVisibleSamples(brick, BIBrick::PrimitiveSet(), const_cast<StorageScene2::Camera*>(above)),
              0u);
    EXPECT_EQ(meshes.GetSize(), 2u) << "one mesh per brick, made once";
}

TEST_F(BICameraChangeFinderGuiTest, OcclusionMeshesHoldOneBoxPerCollisionVolume)
{
    CameraTestModel model(
        {{1, PrimitiveWith(BoxVolume(Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 5.0f, 0.0f)) + CapsuleVolume(2.0f, 1.0f),
                           6.0f)}});
    RefPointer<BICameraChangeFinderInitializeRIM> setup = Make<BICameraChangeFinderInitializeRIM>(render.Get(), 128, 128);
    setup->RunAndWait();
    BICameraChangeFinder::MeshMap meshes;
    RefPointer<BICameraChangeFinderOcclusionTesterRIM> tester = Make<BICameraChangeFinderOcclusionTesterRIM>(
        render.Get(), kViewWidth, kViewHeight, &meshes, setup->GetRenderTarget().Get(), setup->GetMaterial().Get());
    SingleMesh* mesh = tester->GetBrickMesh(model.ordered[0]);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(tester->GetBrickMesh(model.ordered[0]), mesh);
    VertexBuffer* buffer = mesh->GetVertexBuffer();
    ASSERT_EQ(buffer->GetMaxVertexCount(), 48u);
    ASSERT_EQ(buffer->GetMaxIndexCount(), 72u);
    u32 stride = 0;
    const float* positions = buffer->GetPositions(stride, 0);
    const u32* indices = buffer->GetIndices();
    ASSERT_TRUE(positions && indices);
    if (stride == 0)
        stride = 3 * sizeof(float);
    const auto position = [&](u32 vertex) {
        const float* p = reinterpret_cast<const float*>(reinterpret_cast<const u8*>(positions) + stride * vertex);
        return Vector3(p[0], p[1], p[2]);
    };
    // Box 0: the box volume, box 1: the capsule of length 2 and width 1, brick at (10, 0, 0).
    const BoundingBox expected[2] = {BoundingBox(9, 4, -1, 11, 6, 1), BoundingBox(10, -0.5f, -0.5f, 12, 0.5f, 0.5f)};
    for (u32 box = 0; box < 2; ++box)
    {
        BoundingBox found;
        found.SetEmpty();
        for (u32 vertex = box * 24; vertex < box * 24 + 24; ++vertex)
            found.Union(BoundingBox(position(vertex), Vector3()));
        EXPECT_EQ(found.min, expected[box].min) << "box " << box;
        EXPECT_EQ(found.max, expected[box].max) << "box " << box;
        for (u32 index = box * 36; index < box * 36 + 36; ++index)
        {
            EXPECT_GE(indices[index], box * 24) << index;
            EXPECT_LT(indices[index], box * 24 + 24) << index;
        }
    }

    // A brick without collision volumes has no mesh: it counts as seen and hides nothing.
    CameraTestModel bare({{1, PrimitiveWith("", 1.0f)}, {2, PrimitiveWith(BoxVolume(Vector3(1.0f, 1.0f, 1.0f)), 1.0f)}});
    const RefPointer<StorageScene2::Camera> camera = BICameraChangeFinder::CreateCamera(
        Vector3(1, 1, 1), bare.set, kViewWidth, kViewHeight, BICameraChangeFinder::MinimumCameraDistance);
    EXPECT_EQ(tester->GetBrickMesh(bare.ordered[0]), nullptr);
    EXPECT_EQ(tester->GetVisibleRatio(bare.ordered[0], bare.set, camera.Get()), 1.0f);
    EXPECT_EQ(tester->GetVisibleRatio(bare.ordered[1], bare.set, camera.Get()), 1.0f);

    Primitive::CollisionVolume capsule;
    capsule.type = Primitive::CollisionVolume::Capsule;
    capsule.size = Vector3(2.0f, 1.0f, 0.0f);
    BoundingBox box;
    ASSERT_TRUE(BICameraChangeFinderOcclusionTesterRIM::GetCollisionVolumeBox(capsule, box));
    EXPECT_EQ(box.min, Vector3(0.0f, -0.5f, -0.5f));
    EXPECT_EQ(box.max, Vector3(2.0f, 0.5f, 0.5f));
    Primitive::CollisionVolume unknown;
    unknown.type = 7;
    EXPECT_FALSE(BICameraChangeFinderOcclusionTesterRIM::GetCollisionVolumeBox(unknown, box));
}

void BICameraChangeFinderGuiTest::ExpectRatiosOfDrawingEveryOccluder(CameraTestModel& model, u32 measuredEvery,
                                                                     u32 leastPartlyHidden, bool allSeen)
{
    RefPointer<BICameraChangeFinder> finder = MakeFinder();
    finder->Initialize(model.set);
    RefPointer<BICameraChangeFinderInitializeRIM> setup = Make<BICameraChangeFinderInitializeRIM>(render.Get(), 128, 128);
    setup->RunAndWait();
    ASSERT_TRUE(setup->GetRenderTarget());
    BICameraChangeFinder::MeshMap meshes;
    const auto makeTester = [&] {
        return Make<BICameraChangeFinderOcclusionTesterRIM>(render.Get(), kViewWidth, kViewHeight, &meshes,
                                                             setup->GetRenderTarget().Get(), setup->GetMaterial().Get());
    };
    RefPointer<BICameraChangeFinderOcclusionTesterRIM> meshMaker = makeTester();
    const BICameraChangeFinder::CameraArray& cameras = finder->GetCameras();

    // One picture per count, every other box drawn: the plain reading of the test.
    const auto countPlainly = [&](BIBrick* brick, StorageScene2::Camera* camera, bool withOccluders) {
        const Vector3 target = Vector3(0.0f, 0.0f, -camera->distance) * camera->transformation;
        Matrix3D view;
        view.SetLookAt(camera->transformation.GetTranslation(), target, Vector3(0.0f, 1.0f, 0.0f));
        Texture* previous = render->BeginOcclusionQueries(setup->GetRenderTarget().Get());
        render->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
        render->SetViewMatrix(view);
        render->SetProjectionMatrix(BICameraChangeFinder::MakeProjection(kViewWidth, kViewHeight));
        if (withOccluders)
        {
            RenderQueue* queue = render->GetRenderQueue(0);
            for (BIBrickPrimitive* occluder : model.set)
                if (occluder != brick)
                    queue->Add(meshMaker->GetBrickMesh(occluder), Matrix3D::GetIdentity(), 0.0f, 0, 1.0f);
            queue->Draw(0.1f, true, true);
            queue->Clear();
        }
        const u32 count = render->CountVisibleSamples(meshMaker->GetBrickMesh(brick), Matrix3D::GetIdentity());
        render->EndOcclusionQueries(previous);
        return count;
    };

    u32 partlyHidden = 0;
    for (u32 k = 0; k < model.ordered.GetSize(); k += measuredEvery)
    {
        BIBrickPrimitive* brick = model.ordered[k];
        RefPointer<BICameraChangeFinderOcclusionTesterRIM> tester = makeTester();
        tester->SetBrick(brick);
        tester->SetOccluders(model.set);
        tester->SetCameras(cameras);
        tester->RunAndWait();
        const BasicArray<float>& ratios = tester->GetResults();
        ASSERT_EQ(ratios.GetSize(), cameras.GetSize());
        for (u32 i = 0; i < cameras.GetSize(); ++i)
        {
            const float seen = static_cast<float>(countPlainly(brick, cameras[i].Get(), true));
            const float alone = static_cast<float>(countPlainly(brick, cameras[i].Get(), false));
            if (alone == 0.0f)
            {
                ASSERT_FALSE(allSeen) << "brick " << brick->GetSerial() << ", camera " << i;
                EXPECT_TRUE(std::isnan(ratios[i])) << "brick " << brick->GetSerial() << ", camera " << i;
                continue;
            }
            EXPECT_EQ(ratios[i], seen / alone) << "brick " << brick->GetSerial() << ", camera " << i;
            partlyHidden += seen > 0.0f && seen < alone ? 1 : 0;
        }
    }
    EXPECT_GE(partlyHidden, leastPartlyHidden) << "the lattice hides many boxes only in part";
}

// The tester draws each brick only against what can cover it and reads every camera's
// counts at the end; the ratios must be those of drawing every occluder, one camera at a time:
// of boxes large in the picture, and of boxes a pixel or two wide, many of them a fraction of
// a pixel from a sample of another.
TEST_F(BICameraChangeFinderGuiTest, RatiosEqualThoseOfDrawingEveryOccluderCameraByCamera)
{
    struct Case
    {
        const char* name;
        std::map<u32, std::string> primitives;
        // Every how many-th brick of the model is measured.
        u32 measuredEvery;
        u32 leastPartlyHidden;
        // Whether every camera must see a sample of every brick.
        bool allSeen;
    };
    const std::vector<Case> cases = {
        {"large boxes", BoxLattice(), 1, 51, true},
        {"boxes of a pixel or two", BoxLattice(7, 7, 4.0f, 0.25f), 7, 20, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        CameraTestModel model(entry.primitives);
        ASSERT_EQ(model.ordered.GetSize(), entry.primitives.size());
        ExpectRatiosOfDrawingEveryOccluder(model, entry.measuredEvery, entry.leastPartlyHidden, entry.allSeen);
    }
}

// The finder shares its occluders with the tester and takes each brick out of them after it
// was measured; the tester then draws a brick only against the occluders it finds near it.
// The ratios must be those of a tester that looks at every occluder of a copy of the set.
TEST_F(BICameraChangeFinderGuiTest, RatiosOfASharedShrinkingSetEqualThoseOfLookingAtEveryOccluder)
{
    CameraTestModel model(BoxLattice());
    RefPointer<BICameraChangeFinder> finder = MakeFinder();
    finder->Initialize(model.set);
    RefPointer<BICameraChangeFinderInitializeRIM> setup = Make<BICameraChangeFinderInitializeRIM>(render.Get(), 128, 128);
    setup->RunAndWait();
    ASSERT_TRUE(setup->GetRenderTarget());
    BICameraChangeFinder::MeshMap sharedMeshes;
    BICameraChangeFinder::MeshMap copiedMeshes;
    const auto measure = [&](BICameraChangeFinder::MeshMap& meshes, BIBrickPrimitive* brick,
                             const BICameraChangeFinder::PrimitiveSet* shared,
                             const BICameraChangeFinder::PrimitiveSet& copied) {
        RefPointer<BICameraChangeFinderOcclusionTesterRIM> tester =
            Make<BICameraChangeFinderOcclusionTesterRIM>(render.Get(), kViewWidth, kViewHeight, &meshes,
                                                         setup->GetRenderTarget().Get(), setup->GetMaterial().Get());
        tester->SetBrick(brick);
        if (shared)
            tester->ShareOccluders(shared);
        else
            tester->SetOccluders(copied);
        tester->SetCameras(finder->GetCameras());
        tester->RunAndWait();
        return tester->GetResults();
    };

    BICameraChangeFinder::PrimitiveSet occluders = model.set;
    u32 partlyHidden = 0;
    for (BIBrickPrimitive* brick : model.ordered)
    {
        const BasicArray<float> near = measure(sharedMeshes, brick, &occluders, occluders);
        const BasicArray<float> every = measure(copiedMeshes, brick, nullptr, occluders);
        ASSERT_EQ(near.GetSize(), every.GetSize());
        for (u32 i = 0; i < every.GetSize(); ++i)
        {
            EXPECT_EQ(near[i], every[i]) << "brick " << brick->GetSerial() << ", camera " << i;
            partlyHidden += every[i] > 0.0f && every[i] < 1.0f ? 1 : 0;
        }
        occluders.Erase(brick);
    }
    EXPECT_GT(partlyHidden, 30u) << "the lattice hides many boxes in part";
}

TEST_F(BICameraChangeFinderGuiTest, GroupsAndCamerasWithAndWithoutOcclusionTests)
{
    struct Case
    {
        const char* name;
        u32 compatibilityLevel;
        std::map<u32, std::string> primitives;
        std::vector<std::pair<u32, int>> cameraEvents;
    };
    const std::vector<Case> cases = {
        // Groups of four in removal order; the shorter last group comes first when building.
        {"ten visible bricks", 0, TenBricksApart(), {{0, 0}, {2, 0}, {6, 0}}},
        {"a brick under a plate", 0, BrickUnderPlate(), {{0, static_cast<int>(kCameraBelow)}}},
        // The brick seen only from above closes the group of the one seen only from below.
        {"bricks under and on plates", 0, BricksUnderAndOnPlates(), {{0, 0}, {3, static_cast<int>(kCameraBelow)}}},
        // Seen from nowhere, the brick makes a group of its own with the first best camera.
        {"a brick inside a box", 0, BrickInsideABox(), {{0, 0}, {1, 0}}},
        {"ten bricks without occlusion tests", 80, TenBricksApart(), {{0, 0}, {2, 0}, {6, 0}}},
        {"a brick under a plate without occlusion tests", 80, BrickUnderPlate(), {{0, 0}}},
        {"bricks under and on plates without occlusion tests", 80, BricksUnderAndOnPlates(), {{0, 0}}},
    };
    RefPointer<TraceHook> trace = TraceHook::Get();
    const u32 savedFlags = trace->GetFlags();
    trace->SetFlags(savedFlags | kTraceKeepLines);
    for (const Case& entry : cases)
    {
        ASSERT_NO_FATAL_FAILURE(StartRenderer(entry.compatibilityLevel));
        trace->GetLog().Clear();
        CameraTestModel model(entry.primitives);
        RefPointer<BICameraChangeFinder> finder = MakeFinder();
        const bool traced =
            std::string(trace->GetLog().ToUTF8().GetData()).find("Building Guide: Occlusion testing not supported") !=
            std::string::npos;
        EXPECT_EQ(finder->IsOcclusionSupported(), entry.compatibilityLevel == 0) << entry.name;
        EXPECT_EQ(traced, !finder->IsOcclusionSupported()) << entry.name;

        const BIEvent::EventList events = RunFinder(*finder, model);
        EXPECT_EQ(CameraEvents(events, *finder), entry.cameraEvents) << entry.name;
        // The bricks come back in building order, the reverse of their removal.
        BasicArray<BIBrick*> bricks;
        for (const RefPointer<BIEvent>& event : events)
            if (BIBrick* brick = event->GetBrick())
                bricks.Append(brick);
        ASSERT_EQ(bricks.GetSize(), model.ordered.GetSize()) << entry.name;
        for (u32 i = 0; i < bricks.GetSize(); ++i)
            EXPECT_EQ(bricks[i], model.ordered[model.ordered.GetSize() - 1 - i]) << entry.name << " " << i;

        BIEvent::EventList none;
        finder->Initialize(model.set);
        finder->InsertCameraEvents(none);
        EXPECT_TRUE(none.IsEmpty()) << entry.name;
    }
    trace->SetFlags(savedFlags);
}

TEST_F(BICameraChangeFinderGuiTest, AFinderOnAWorkerThreadHasItsTestsRunOnMainThreadTicks)
{
    CameraTestModel model(BrickUnderPlate());
    RefPointer<BICameraChangeFinder> finder;
    BIEvent::EventList events;
    const u32 ticks = RunOnWorkerWhileTicking([&] {
        finder = MakeFinder();
        events = RunFinder(*finder, model);
    });
    EXPECT_GT(ticks, 0u);
    ASSERT_TRUE(finder->IsOcclusionSupported());
    EXPECT_EQ(CameraEvents(events, *finder), (std::vector<std::pair<u32, int>>{{0, static_cast<int>(kCameraBelow)}}));
    finder = nullptr;
}

// The driving thread hands the main thread the bricks of one visit and goes on taking the
// next ones out while they are measured: the groups and cameras must be those of a finder
// that measures each brick as it comes off.
TEST_F(BICameraChangeFinderGuiTest, AWorkerGoingOnWhileItsBricksAreMeasuredGetsTheEventsOfTheMainThread)
{
    // 80 bricks and plates: two full visits and a part of one.
    CameraTestModel model(RowOfBricksUnderAndOnPlates(20));
    ASSERT_EQ(model.ordered.GetSize(), 80u);
    RefPointer<BICameraChangeFinder> onMain = MakeFinder();
    const std::vector<std::pair<u32, int>> expected = CameraEvents(RunFinder(*onMain, model), *onMain);

    RefPointer<BICameraChangeFinder> finder;
    BIEvent::EventList events;
    RunOnWorkerWhileTicking([&] {
        finder = MakeFinder();
        events = RunFinder(*finder, model);
    });
    EXPECT_EQ(CameraEvents(events, *finder), expected);
    u32 bricks = 0;
    for (const RefPointer<BIEvent>& event : events)
        bricks += event->GetKind() == BIEvent::BrickKind ? 1 : 0;
    EXPECT_EQ(bricks, 80u);
    EXPECT_GT(expected.size(), 30u) << "bricks seen from above and from below make short groups";
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [](const auto& step) { return step.second >= static_cast<int>(kCameraBelow); }))
        << "the bricks under their plates are shown from below";
}

// A run given up halfway leaves a visit waiting for the main thread; a finder let go before
// that thread's next tick must leave that visit nothing to do.
TEST_F(BICameraChangeFinderGuiTest, AFinderLetGoWhileBricksWaitForTheMainThreadLeavesThemAlone)
{
    CameraTestModel model(BoxLattice(4, 3));
    ASSERT_EQ(model.ordered.GetSize(), 48u);
    RefPointer<BICameraChangeFinder> finder;
    RunOnWorkerWhileTicking([&] {
        finder = MakeFinder();
        finder->Initialize(model.set);
    });
    // Without ticks: the first 32 bricks are handed over and wait.
    std::thread worker([&] {
        for (BIBrickPrimitive* primitive : model.ordered)
            finder->RemoveBrick(primitive);
    });
    worker.join();
    finder = nullptr;
    SystemUpdater::Get()->Update();
    SystemUpdater::Get()->Update();
}

} // namespace
} // namespace VARO
