#include "Connectivity/LibrarySceneSupport.h"

#include "Physics/BulletBrickPhysics.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"
#include "Physics/Kit/KitProbeOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numbers>
#include <vector>

namespace VARO::Testing {
namespace {

// Refuses every contact it is offered and keeps them.
struct RefusingCallback : PhysicsCollisionCallback
{
    u32 IsAllowed(const PhysicsCollisionVolume& a, const PhysicsCollisionVolume& b) override
    {
        offered.emplace_back(a, b);
        return 0;
    }
    std::vector<std::pair<PhysicsCollisionVolume, PhysicsCollisionVolume>> offered;
};

// The shipped brick library in a scene on the real physics: every element gets its Bullet
// body and every placement its collision test.
class ScenePlacementOnBulletTest : public ::testing::Test
{
protected:
    ScenePlacementOnBulletTest()
    {
        creator = VARO::Make<BrickConnect>(physics.Get(), GetLibraryDatabase());
        scene = creator->CreateSceneWithPhysics(nullptr);
    }

    RefPointer<Brick> Make(u32 designID, const Matrix3D& placement)
    {
        Primitive* primitive = LibraryScene::Design(designID);
        RefPointer<Brick> brick(creator->CreateBrick(designID));
        RefPointer<Part> part(creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
        {
            RefPointer<PrimitiveElement> element(creator->CreatePrimitiveElement(
                primitive, bone, placement * primitive->GetBone(bone).transformation));
            part->SetElement(bone, element.Get());
        }
        return brick;
    }

    // As the building view drops a brick: tested where it stands, put in when it may be.
    bool Insert(Brick* brick)
    {
        Scene::ConnectionResult result;
        if (!scene->TestInsertWithConnections(brick, Matrix3D(), result))
            return false;
        scene->Insert(brick, result);
        return true;
    }

    bool Fits(u32 designID, const Vector3& at)
    {
        RefPointer<Brick> brick = Make(designID, At(at));
        Scene::ConnectionResult result;
        return scene->TestInsertWithConnections(brick.Get(), Matrix3D(), result);
    }

    static PrimitiveElement* ElementOf(Brick* brick) { return brick->GetParts()[0]->GetElements()[0].Get(); }

    u32 RigidElementCount()
    {
        u32 count = 0;
        for (const RefPointer<HingedElement>& hinged : scene->GetHingedElements())
            count += hinged->GetRigidElements().GetSize();
        return count;
    }

    // Copies of one brick all at one place, batch-inserted as a load inserts them: the
    // pair tests the physics ran.
    u64 PairTestsOfCopies(u32 count)
    {
        scene->Clear();
        BasicArray<RefPointer<Brick>> copies;
        for (u32 i = 0; i < count; ++i)
            copies.Append(Make(Brick2x4, At(Vector3())));
        BasicArray<RefPointer<Brick>> notInserted;
        const u64 before = KitProbeOperations::GetPairTestCount();
        scene->BatchInsert(copies, notInserted, nullptr, true, nullptr);
        const u64 pairTests = KitProbeOperations::GetPairTestCount() - before;
        EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
        EXPECT_EQ(notInserted.GetSize(), count - 1);
        if (!notInserted.IsEmpty())
        {
            EXPECT_EQ(notInserted[0].Get(), copies[1].Get()) << "the first copy stays";
        }
        return pairTests;
    }

    // How far the collision boxes of a design reach along x, both ways.
    static void BoxesAlongX(u32 designID, float& low, float& high)
    {
        low = std::numeric_limits<float>::max();
        high = -low;
        for (const Primitive::CollisionVolume& volume :
             LibraryScene::Design(designID)->GetBone(0).collisionVolumes)
        {
            if (volume.type != Primitive::CollisionVolume::Box)
                continue;
            const float center = volume.transformation.GetTranslation().x;
            low = std::min(low, center - volume.size.x);
            high = std::max(high, center + volume.size.x);
        }
    }

    InterfacePointer<BulletBrickPhysics> physics =
        InterfacePointer<BulletBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> scene;
};

TEST_F(ScenePlacementOnBulletTest, BricksSideBySidePassUntilTheirVolumesSinkDeeperThanTheTolerance)
{
    RefPointer<Brick> base = Make(Brick2x4, At(Vector3()));
    ASSERT_TRUE(Insert(base.Get()));
    float low = 0.0f;
    float high = 0.0f;
    BoxesAlongX(Brick2x4, low, high);
    // Here the collision boxes touch face to face, overlapping by their two margins.
    const float touching = high - low;
    EXPECT_TRUE(Fits(Brick2x4, Vector3(touching, 0, 0)));
    EXPECT_FALSE(Fits(Brick2x4, Vector3(touching - 0.0001f, 0, 0)));
    EXPECT_TRUE(Fits(Brick2x4, Vector3(-touching, 0, 0)));
    EXPECT_FALSE(Fits(Brick2x4, Vector3(-touching + 0.0001f, 0, 0)));
}

TEST_F(ScenePlacementOnBulletTest, AStudInsideItsTubeIsAllowedByTheConnectionTest)
{
    RefPointer<Brick> base = Make(Brick2x4, At(Vector3()));
    ASSERT_TRUE(Insert(base.Get()));
    RefPointer<Brick> top = Make(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    Scene::ConnectionResult result;
    ASSERT_TRUE(scene->TestInsertWithConnections(top.Get(), Matrix3D(), result));
    EXPECT_FALSE(result.connections.IsEmpty());

    // The same placement with nothing allowed: the studs do sink into the brick above.
    BaseBrickPhysicsPrimitiveElement* tested = ElementOf(top.Get())->GetPhysicsElement();
    Matrix3D placement;
    ElementOf(top.Get())->GetTransformation(placement);
    RefusingCallback refuse;
    EXPECT_EQ(scene->GetPhysicsScene()->TestInsertPrimitiveElements(1, &tested, &placement, &refuse, nullptr),
              PlacementTest::Collides);
    ASSERT_EQ(refuse.offered.size(), 1u);
    const auto& [probe, other] = refuse.offered[0];
    EXPECT_EQ(probe.element, tested);
    EXPECT_EQ(other.element, ElementOf(base.Get())->GetPhysicsElement());
    u32 field = 0;
    u32 point = 0;
    EXPECT_TRUE(ElementOf(top.Get())->GetFieldPointOfShape(probe.volume, field, point) ||
                ElementOf(base.Get())->GetFieldPointOfShape(other.volume, field, point))
        << "the contact is on a stud";

    scene->Insert(top.Get(), result);
    EXPECT_FALSE(Fits(Brick2x4, Vector3(0, BrickHeight, 0))) << "the place is taken now";
}

TEST_F(ScenePlacementOnBulletTest, ABatchOnBulletKeepsTheStackAndRejectsTheBrickThatSinksIn)
{
    RefPointer<Brick> base = Make(Brick2x4, At(Vector3()));
    RefPointer<Brick> top = Make(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    RefPointer<Brick> sunk = Make(Brick2x4, At(Vector3(0.4f, BrickHeight, 0.8f)));
    BasicArray<RefPointer<Brick>> batch;
    batch.Append(base);
    batch.Append(top);
    batch.Append(sunk);
    BasicArray<RefPointer<Brick>> notInserted;
    scene->BatchInsert(batch, notInserted, nullptr, true, nullptr);
    ASSERT_EQ(notInserted.GetSize(), 1u);
    EXPECT_EQ(notInserted[0].Get(), sunk.Get());
    EXPECT_EQ(scene->GetBricks().GetSize(), 2u);
    EXPECT_NE(ElementOf(top.Get())->GetPrimitiveRigidElement(), nullptr);
}

// Each brick put on the one before as the building view puts it: the stack grows as one
// body, whose bounds follow it up, so the picks of the next placement find its top.
TEST_F(ScenePlacementOnBulletTest, FiveBricksPutOneByOneAreOneBodyAndA2x2FitsOnTheTop)
{
    for (int level = 0; level < 5; ++level)
    {
        RefPointer<Brick> brick = Make(Brick2x4, At(Vector3(0, BrickHeight * static_cast<float>(level), 0)));
        ASSERT_TRUE(Insert(brick.Get())) << "level " << level;
    }
    EXPECT_EQ(scene->GetHingedElements().GetSize(), 1u);
    EXPECT_EQ(RigidElementCount(), 1u);

    RefPointer<Brick> top = Make(Brick2x2, At(Vector3(0, 5 * BrickHeight, 0)));
    Scene::ConnectionResult result;
    ASSERT_TRUE(scene->TestInsertWithConnections(top.Get(), Matrix3D(), result));
    EXPECT_FALSE(result.connections.IsEmpty()) << "the 2x2 stands on the studs of the fifth brick";
    EXPECT_FALSE(Fits(Brick2x2, Vector3(0, 4.5f * BrickHeight, 0))) << "half sunk into the top brick";
}

// A wall of 2x4 bricks in running bond, 20 courses of 50, each brick inserted on its own:
// every brick holds on to the course below, so the wall is one body and nothing is refused.
TEST_F(ScenePlacementOnBulletTest, ARunningBondWallBuiltBrickByBrickIsOneBody)
{
    constexpr u32 Courses = 20;
    constexpr u32 PerCourse = 50;
    u32 refused = 0;
    for (u32 course = 0; course < Courses; ++course)
    {
        const float shift = course % 2 == 1 ? 2 * StudPitch : 0.0f;
        for (u32 i = 0; i < PerCourse; ++i)
        {
            const Vector3 at(0, BrickHeight * static_cast<float>(course),
                             shift + 4 * StudPitch * static_cast<float>(i));
            RefPointer<Brick> brick = Make(Brick2x4, At(at));
            if (!Insert(brick.Get()))
                ++refused;
        }
    }
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(scene->GetBricks().GetSize(), Courses * PerCourse);
    EXPECT_EQ(scene->GetHingedElements().GetSize(), 1u);
    EXPECT_EQ(RigidElementCount(), 1u);
}

// A cross axle through the round holes of two bricks turns freely in them: at every turn
// about its own axis it is placed and connected, as the hinge tool may leave it.
TEST_F(ScenePlacementOnBulletTest, AnAxleInRoundHolesIsPlacedAtEveryTurnAboutItsAxis)
{
    constexpr u32 BrickWithPinHole = 3700;
    constexpr u32 Axle4 = 3705;
    constexpr float HoleHeight = 0.58f;
    for (const float x : {-0.8f, 0.8f})
        ASSERT_TRUE(Insert(Make(BrickWithPinHole, At(Vector3(x, 0, 0))).Get()));
    for (int step = 0; step <= 12; ++step)
    {
        const float degrees = 7.5f * static_cast<float>(step);
        Matrix3D placement;
        placement.SetRotationX(degrees * std::numbers::pi_v<float> / 180.0f);
        placement.SetTranslation(Vector3(0, HoleHeight, 0));
        RefPointer<Brick> axle = Make(Axle4, placement);
        Scene::ConnectionResult result;
        EXPECT_TRUE(scene->TestInsertWithConnections(axle.Get(), Matrix3D(), result)) << degrees << " degrees";
        EXPECT_EQ(result.connections.GetSize(), 2u) << degrees << " degrees";
    }
}

// A model of copies of one brick in one place keeps the first: each later copy meets the
// kept one alone, not every copy refused before it.
TEST_F(ScenePlacementOnBulletTest, CopiesInOnePlaceAreRefusedWithPairTestsLinearInTheirNumber)
{
    const u64 hundred = PairTestsOfCopies(100);
    const u64 fourHundred = PairTestsOfCopies(400);
    EXPECT_GT(hundred, 0u);
    EXPECT_LE(fourHundred, 4 * hundred + 4 * hundred / 10) << hundred << " pair tests for 100 copies";
}

} // namespace
} // namespace VARO::Testing
