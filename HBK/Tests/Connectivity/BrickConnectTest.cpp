/*
 * Checks what the creator hands out: the preset box configurations, the pool of shared collision
 * shapes, scenes, and clones of bricks, parts and elements. Each SceneWorld brings a fresh creator
 * and a fake physics whose counters tell how many shapes were really made, so sharing is tested
 * both by comparing pointers and by counting. Building a world already makes four preset boxes,
 * which is why box counts elsewhere are taken as a difference. The concurrency test relies on the
 * same counters after its threads have been joined.
 */
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/Part.h"
#include "Connectivity/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <thread>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// One box of a configuration. When turned is set the box is rotated a quarter turn about Y, so its
// X and Z extents change places in the world.
struct ExpectedEntry
{
    Vector3 halfExtents;
    Vector3 position;
    bool turned;
};

// Half extents, not full sizes. With their centres at y 0.088 and 0.2255 the low and the high
// boxes all have their underside at 0.01: 0.088 - 0.078 and 0.2255 - 0.2155.
const Vector3 G1(0.16f, 0.078f, 0.16f);
const Vector3 G2(0.015f, 0.078f, 0.114f);
const Vector3 G3(0.317f, 0.2155f, 0.317f);
const Vector3 G4(0.0285f, 0.2155f, 0.23f);

TEST(BrickConnectTest, TheSevenPresetConfigurationsAreRegisteredInTheirOrderWithTheirBoxes)
{
    SceneWorld world;
    auto* configable = static_cast<FakeGeometryConfigable*>(world.creator->GetConfigurableGeometry());
    ASSERT_NE(configable, nullptr);
    // The order of registration is fixed as well as the set of ids, and it is not ascending.
    EXPECT_EQ(std::vector<u32>(configable->registrationOrder.begin(), configable->registrationOrder.end()),
              (std::vector<u32>{1, 4, 3, 2, 5, 6, 7}));
    // Seven presets plus the empty configuration 0.
    EXPECT_EQ(configable->GetConfigurationCount(), 8u);
    EXPECT_EQ(configable->GetGeometryCount(0), 0u);
    // The seven presets place 16 boxes between them but use only four different sizes.
    EXPECT_EQ(world.physics->boxesMade.load(), 4u);

    const std::vector<ExpectedEntry> edge = {{G2, Vector3(-0.19f, 0.088f, 0), false},
                                             {G2, Vector3(0.19f, 0.088f, 0), false},
                                             {G2, Vector3(0, 0.088f, -0.19f), true},
                                             {G2, Vector3(0, 0.088f, 0.19f), true}};
    const std::vector<ExpectedEntry> wall = {{G4, Vector3(-0.3775f, 0.2255f, 0), false},
                                             {G4, Vector3(0.3775f, 0.2255f, 0), false},
                                             {G4, Vector3(0, 0.2255f, -0.3775f), true},
                                             {G4, Vector3(0, 0.2255f, 0.3775f), true}};
    // Indexed by configuration id, so the empty first entry stands for id 0 and must stay in
    // place.
    const std::vector<std::vector<ExpectedEntry>> configurations = {
        {},
        {{G1, Vector3(0, 0.088f, 0), false}},
        edge,
        {edge[0], edge[1], edge[2]},
        {edge[0]},
        {{G3, Vector3(0, 0.2255f, 0), false}},
        wall,
        {wall[0], wall[1]},
    };
    for (u32 id = 1; id <= 7; ++id)
    {
        SCOPED_TRACE("configuration " + std::to_string(id));
        ASSERT_EQ(configable->GetGeometryCount(id), configurations[id].size());
        for (u32 index = 0; index < configurations[id].size(); ++index)
        {
            const ExpectedEntry& expected = configurations[id][index];
            PhysicsPlacedGeometry entry;
            // Asserted, because the entry's geometry is dereferenced on the next lines.
            ASSERT_TRUE(configable->GetGeometry(id, index, entry));
            ASSERT_EQ(entry.geometry->GetType(), PhysicsGeometryType::Box);
            EXPECT_EQ(static_cast<PhysicsGeometryBox*>(entry.geometry)->GetHalfExtents(), expected.halfExtents);
            Matrix3D placement;
            if (expected.turned)
                placement.SetRotationY(std::numbers::pi_v<float> / 2);
            placement.SetTranslation(expected.position);
            EXPECT_EQ(entry.placement, placement) << "entry " << index;
        }
    }
    // The presets of one shape share it: four boxes in all.
    PhysicsPlacedGeometry first;
    PhysicsPlacedGeometry second;
    // Entry 0 of configuration 2 is unturned and entry 2 of configuration 3 is turned. They still
    // share one box, since the turn belongs to the placement and not to the shape.
    configable->GetGeometry(2, 0, first);
    configable->GetGeometry(3, 2, second);
    EXPECT_EQ(first.geometry, second.geometry);
}

TEST(BrickConnectTest, SharedShapesAreFoundWithinTheirToleranceAndMadeOtherwise)
{
    struct Case
    {
        const char* name;
        float first;
        float second;
        bool shared;
    };
    // Spheres are matched more loosely than boxes: 0.0005 apart is still one sphere, while 0.00002
    // apart is already two boxes. The last row takes two floats a few representable steps apart,
    // which must not split one decimal size into two shapes.
    const Case sphereCases[] = {
        {"equal", 0.5f, 0.5f, true},
        {"within 0.001", 0.5f, 0.5005f, true},
        {"two thousandths apart", 0.5f, 0.502f, false},
        {"a decimal size met from above and below", 0.3f, 0.3000001f, true},
    };
    for (const Case& testCase : sphereCases)
    {
        SCOPED_TRACE(std::string("sphere ") + testCase.name);
        // A new world for each row, or a shape left from an earlier row could answer the request
        // and upset the count.
        SceneWorld world;
        PhysicsGeometrySphere* first = world.creator->GetSharedSphere(testCase.first);
        PhysicsGeometrySphere* second = world.creator->GetSharedSphere(testCase.second);
        EXPECT_EQ(first == second, testCase.shared);
        EXPECT_EQ(world.physics->spheresMade.load(), testCase.shared ? 1u : 2u);
    }
    // Here first and second are the Y half extent alone; X and Z are the same in both requests.
    const Case boxCases[] = {
        {"equal", 0.16f, 0.16f, true},
        {"below 1e-5", 0.16f, 0.160004f, true},
        {"2e-5 apart", 0.16f, 0.16002f, false},
    };
    for (const Case& testCase : boxCases)
    {
        SCOPED_TRACE(std::string("box ") + testCase.name);
        SceneWorld world;
        const u32 presetBoxes = world.physics->boxesMade.load();
        PhysicsGeometryBox* first = world.creator->GetSharedBox(Vector3(0.4f, testCase.first, 0.2f));
        PhysicsGeometryBox* second = world.creator->GetSharedBox(Vector3(0.4f, testCase.second, 0.2f));
        EXPECT_EQ(first == second, testCase.shared);
        EXPECT_EQ(world.physics->boxesMade.load() - presetBoxes, testCase.shared ? 1u : 2u);
        // The shape is made at the size its key stands for.
        EXPECT_TRUE(first->GetHalfExtents().IsEqual(Vector3(0.4f, 0.16f, 0.2f), 1e-6f));
    }
    SceneWorld world;
    EXPECT_EQ(world.creator->GetSharedCapsule(0.2f, 1.2f), world.creator->GetSharedCapsule(0.200004f, 1.2f));
    EXPECT_NE(world.creator->GetSharedCapsule(0.2f, 1.2f), world.creator->GetSharedCapsule(0.2f, 1.3f));
    PhysicsGeometryCapsule* capsule = world.creator->GetSharedCapsule(0.2f, 1.2f);
    EXPECT_FLOAT_EQ(capsule->GetRadius(), 0.2f);
    EXPECT_FLOAT_EQ(capsule->GetHeight(), 1.2f);
    // Five requests, two capsules: 0.2 and 0.200004 at height 1.2 are one, height 1.3 is the
    // other, and the last request finds the first again.
    EXPECT_EQ(world.physics->capsulesMade.load(), 2u);
}

TEST(BrickConnectTest, WhichSphereARequestFindsDoesNotDependOnTheOrderOfRequests)
{
    // Three radii each within 0.001 of the next but not of both: a tolerant comparison
    // would answer by what was made first.
    const float radii[] = {0.5001f, 0.5008f, 0.5015f};
    std::vector<std::vector<bool>> sharing;
    // Starts sorted, because next_permutation stops when it wraps round to sorted order; from here
    // it visits all six orders.
    std::vector<u32> order = {0, 1, 2};
    do
    {
        SceneWorld world;
        PhysicsGeometrySphere* shapes[3] = {};
        // Stored by radius and not by time of request, so that the answers of different orders can
        // be compared.
        for (u32 index : order)
            shapes[index] = world.creator->GetSharedSphere(radii[index]);
        sharing.push_back({shapes[0] == shapes[1], shapes[1] == shapes[2], shapes[0] == shapes[2]});
    } while (std::next_permutation(order.begin(), order.end()));
    for (const std::vector<bool>& answer : sharing)
        EXPECT_EQ(answer, sharing.front());
}

TEST(BrickConnectTest, ShapesAskedForByManyThreadsAtOnceAreMadeOnce)
{
    SceneWorld world;
    const u32 presetBoxes = world.physics->boxesMade.load();
    // Set before the threads start, so that none of them reads the flag while it is being written.
    world.physics->pauseInCreation = true;
    constexpr int threadCount = 8;
    std::vector<std::thread> threads;
    // Sized in advance, and each thread writes only its own slot, so the results need no lock.
    std::vector<PhysicsGeometrySphere*> spheres(threadCount);
    std::vector<PhysicsGeometryBox*> boxes(threadCount);
    for (int i = 0; i < threadCount; ++i)
    {
        // i is captured by value, since the loop goes on changing it while the thread runs.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round)
            {
                spheres[i] = world.creator->GetSharedSphere(0.25f + 0.001f * static_cast<float>(round % 5));
                boxes[i] = world.creator->GetSharedBox(Vector3(0.1f, 0.2f, 0.3f));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // round % 5 gives the five radii 0.250 to 0.254, each asked for four times by each of the
    // eight threads.
    EXPECT_EQ(world.physics->spheresMade.load(), 5u);
    EXPECT_EQ(world.physics->boxesMade.load() - presetBoxes, 1u);
    for (int i = 1; i < threadCount; ++i)
        EXPECT_EQ(boxes[i], boxes[0]);
}

TEST(BrickConnectTest, WithoutAPhysicsSceneNoSceneIsMade)
{
    SceneWorld world;
    // The world already has its scene at this point, so only the new one is refused.
    world.physics->refuseScenes = true;
    EXPECT_EQ(world.creator->CreateSceneWithPhysics(nullptr), nullptr);
    // The scene holds the only reference to its physics scene.
    EXPECT_EQ(world.scene->GetPhysicsScene()->GetReferenceCount(), 1u);
}

TEST(BrickConnectTest, ClonesHaveTheDesignThePrimitiveAndTheWorldPlacement)
{
    SceneWorld world;
    RefPointer<Primitive> primitive = MakePrimitive(7100, R"(
      <Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>
      <Collision><Box sX="0.39" sY="0.47" sZ="0.39" ty="0.48"/><Sphere radius="0.24" ty="1.0"/></Collision>)");
    RefPointer<Brick> brick(world.creator->CreateBrick(7100));
    RefPointer<Brick> brickClone(world.creator->CloneBrick(brick.Get()));
    // A cloned brick takes over the design; neither it nor its source has been given a part.
    EXPECT_EQ(brickClone->GetDesignID(), 7100u);
    EXPECT_EQ(brickClone->GetNumberOfParts(), 0u);

    RefPointer<Part> part(world.creator->CreatePart(primitive.Get()));
    RefPointer<Part> partClone(world.creator->ClonePart(part.Get()));
    EXPECT_EQ(partClone->GetPrimitive(), primitive.Get());

    Matrix3D at;
    at.SetTranslation(Vector3(1, 2, 3));
    RefPointer<PrimitiveElement> element(world.creator->CreatePrimitiveElement(primitive.Get(), 0, at));
    // Placed before cloning, because the clone is to take the placement the element has in the
    // world.
    world.Place(element.Get());
    RefPointer<PrimitiveElement> elementClone(world.creator->ClonePrimitiveElement(element.Get()));
    Matrix3D cloneAt;
    elementClone->GetTransformation(cloneAt);
    EXPECT_EQ(cloneAt, at);
    // The placement is copied but the tie to a rigid element is not, so the clone starts outside
    // any.
    EXPECT_EQ(elementClone->GetPrimitiveRigidElement(), nullptr);

    // Its physics volumes are the shared shapes.
    auto* physicsElement = static_cast<FakePrimitiveElement*>(elementClone->GetPhysicsElement());
    ASSERT_EQ(physicsElement->shapes.GetSize(), 2u);
    // The sizes in the collision XML are used directly as half extents, which is why the same
    // three numbers find the shared box. The shapes keep the order of the XML, the box before the
    // sphere.
    EXPECT_EQ(physicsElement->shapes[0].geometry.Get(), world.creator->GetSharedBox(Vector3(0.39f, 0.47f, 0.39f)));
    EXPECT_EQ(physicsElement->shapes[1].geometry.Get(), world.creator->GetSharedSphere(0.24f));
}

} // namespace
} // namespace VARO
