#include "Connectivity/LibrarySceneSupport.h"

#include "Connectivity/ClickPullSolverCallback.h"
#include "Connectivity/ClickPullSolverCallbackAnchor.h"
#include "Connectivity/PlanarAligner.h"
#include "Connectivity/StringPullSolverCallback.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/BulletPhysicsScene.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"

#include <gtest/gtest.h>


namespace VARO::Testing {
namespace {

// The shipped library in a scene on the real physics, pulled as the pull tools pull it.
class ScenePullOnBulletTest : public ::testing::Test
{
protected:
    ScenePullOnBulletTest()
    {
        creator = VARO::Make<BrickConnect>(physics.Get(), GetLibraryDatabase());
        scene = creator->CreateSceneWithPhysics(nullptr);
    }
    ~ScenePullOnBulletTest() override { scene->StopSolver(false); }

    PrimitiveElement* Insert(u32 designID, const Matrix3D& placement)
    {
        Primitive* primitive = LibraryScene::Design(designID);
        RefPointer<Brick> brick(creator->CreateBrick(designID));
        RefPointer<Part> part(creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        RefPointer<PrimitiveElement> element(creator->CreatePrimitiveElement(primitive, 0, placement));
        part->SetElement(0, element.Get());
        Scene::ConnectionResult result;
        EXPECT_TRUE(scene->TestInsertWithConnections(brick.Get(), Matrix3D(), result)) << designID;
        scene->Insert(brick.Get(), result);
        return element.Get();
    }
    static BaseBrickPhysicsRigidElement* BodyOf(PrimitiveElement* element)
    {
        return element->GetPrimitiveRigidElement()->GetRigidElement()->GetPhysicsElement();
    }
    static Vector3 PositionOf(PrimitiveElement* element)
    {
        Matrix3D world;
        element->GetTransformation(world);
        return world.GetTranslation();
    }
    // The anchor frame of a world point on the body.
    static Matrix3D OnBody(PrimitiveElement* element, const Vector3& worldPoint)
    {
        Matrix3D body;
        BodyOf(element)->GetTransformation(body);
        Matrix3D inverse;
        inverse.Invert(body);
        Matrix3D frame;
        frame.SetTranslationMatrix(worldPoint * inverse);
        return frame;
    }

    struct PullOutcome
    {
        // The first heartbeat after which the pulled brick sat locked in, or -1.
        int firstLocked = -1;
        // Locked from then on to the release.
        bool lockedToEnd = false;
        u32 alignersMade = 0;
        bool reachedAtRelease = false;
        Scene::ConnectionResult connections;
    };

    // A click pull as the tool drives it: the brick is grabbed on a stud, the pointer goes
    // straight to a point above the target, the tool steps the solver on every heartbeat
    // (a tenth of a second of simulation) and asks for the status and the connections, and
    // the grab is released after the given number of heartbeats.
    PullOutcome ClickPull(PrimitiveElement* pulled, const Vector3& grabPoint, const Vector3& pointer,
                          u32 heartbeats)
    {
        PullOutcome outcome;
        InterfacePointer<ClickPullSolverCallback> callback = scene->CreateClickPullSolverCallback();
        EXPECT_TRUE(callback);
        if (!callback)
            return outcome;
        BaseBrickPhysicsRigidElement* body = BodyOf(pulled);
        Matrix3D targetFrame;
        targetFrame.SetTranslationMatrix(grabPoint);
        const Vector3 up(0.0f, 20.0f, 0.0f);
        auto anchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(callback->AddAnchor(
            body, OnBody(pulled, grabPoint), targetFrame, 1, &body, grabPoint + up, Down, pulled, grabPoint));
        EXPECT_TRUE(anchor);
        if (!anchor)
            return outcome;
        callback->PickAll(pointer + up, Down);
        Aligner* last = nullptr;
        for (u32 beat = 0; beat < heartbeats; ++beat)
        {
            scene->RunSolver(1.0f / 60.0f);
            Aligner* now = callback->GetAnchorCount() ? callback->GetAnchor(0)->GetAligner() : nullptr;
            if (now && now != last)
                ++outcome.alignersMade;
            last = now;
            auto* planar = dynamic_cast<PlanarAligner*>(now);
            const bool locked = planar && planar->GetState() == PlanarAligner::Locked;
            if (locked && outcome.firstLocked < 0)
            {
                outcome.firstLocked = static_cast<int>(beat);
                outcome.lockedToEnd = true;
            }
            if (!locked && outcome.firstLocked >= 0)
                outcome.lockedToEnd = false;
            callback->GetStatus();
            Scene::ConnectionResult asked;
            callback->GetConnections(asked);
        }
        outcome.reachedAtRelease = callback->GetStatus() == AnchorPhysicsSolverAnchor::Reached;
        if (outcome.reachedAtRelease)
            callback->GetConnections(outcome.connections);
        anchor->Remove();
        scene->StopSolver(false);
        return outcome;
    }

    InterfacePointer<BulletBrickPhysics> physics =
        InterfacePointer<BulletBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> scene;
};

TEST_F(ScenePullOnBulletTest, AClickPullDragsTheBrickAlongThePointer)
{
    PrimitiveElement* pulled = Insert(Brick2x2, At(Vector3(6.0f, 0.0f, 6.0f)));
    InterfacePointer<ClickPullSolverCallback> callback = scene->CreateClickPullSolverCallback();
    ASSERT_TRUE(callback);
    const Vector3 grabPoint = PositionOf(pulled);
    BaseBrickPhysicsRigidElement* body = BodyOf(pulled);
    Matrix3D targetFrame;
    targetFrame.SetTranslationMatrix(grabPoint);
    auto anchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(
        callback->AddAnchor(body, OnBody(pulled, grabPoint), targetFrame, 1, &body,
                            grabPoint + Vector3(0, 0, 20), Vector3(0, 0, -1), pulled, grabPoint));
    ASSERT_TRUE(anchor) << "the real anchor solver answers its interface";

    const Vector3 goal = grabPoint + Vector3(3.0f, 2.0f, 0.0f);
    callback->PickAll(goal + Vector3(0, 0, 20), Vector3(0, 0, -1));
    EXPECT_TRUE(anchor->GetTargetTransformation().GetTranslation().IsEqual(goal, 0.001f));
    for (u32 step = 0; step < 60; ++step)
        ASSERT_EQ(scene->RunSolver(1.0f / 60.0f), SolverStatus::Running);
    Matrix3D moved;
    BodyOf(pulled)->GetTransformation(moved);
    EXPECT_LT(Distance(moved.GetTranslation(), goal), 0.5f * Distance(grabPoint, goal))
        << "followed the pointer";

    anchor->Remove();
    EXPECT_EQ(callback->GetAnchorCount(), 0u);
}

TEST_F(ScenePullOnBulletTest, AStringAnchorIsMadeAndDroppedThroughTheRealSolver)
{
    PrimitiveElement* pulled = Insert(Brick2x2, At(Vector3(6.0f, 0.0f, 6.0f)));
    InterfacePointer<StringPullSolverCallback> callback = scene->CreateStringPullSolverCallback();
    ASSERT_TRUE(callback);
    BaseBrickPhysicsRigidElement* body = BodyOf(pulled);
    Matrix3D targetFrame;
    targetFrame.SetTranslationMatrix(PositionOf(pulled) + Vector3(0.0f, 3.0f, 0.0f));
    auto anchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(
        callback->AddAnchor(body, OnBody(pulled, PositionOf(pulled)), targetFrame, 1, &body));
    ASSERT_TRUE(anchor);
    EXPECT_EQ(callback->GetAnchorCount(), 1u);
    for (u32 step = 0; step < 10; ++step)
        scene->RunSolver(1.0f / 60.0f);
    anchor->Remove();
    EXPECT_EQ(callback->GetAnchorCount(), 0u);
    scene->StopSolver(false);
    EXPECT_EQ(callback->GetSolver(), nullptr);
}


// Pulled by a stud onto the free studs of a 2 × 2, a brick goes in square, connects within a
// few seconds of simulated time and stays there; one alignment does it.
TEST_F(ScenePullOnBulletTest, AClickPullOntoFreeStudsConnectsAndStays)
{
    struct Case
    {
        u32 design;
        // The stud of the pulled brick that is grabbed and aligned, from its origin.
        Vector3 stud;
    };
    for (const Case& pull : {Case{Plate1x1, Vector3()}, Case{Brick2x2, Vector3(0.4f, 0.0f, 0.4f)},
                             Case{Brick2x4, Vector3(0.4f, 0.0f, 1.2f)}})
    {
        scene->Clear();
        PrimitiveElement* target = Insert(Brick2x2, At(Vector3()));
        PrimitiveElement* pulled = Insert(pull.design, At(Vector3(1.2f, 2.5f, -0.9f)));
        BoundingBox box;
        pulled->GetBoundingBox(box, false);
        const Vector3 grab = PositionOf(pulled) + pull.stud + Vector3(0.0f, box.max.y, 0.0f);
        const Vector3 targetStud(0.4f, BrickHeight, 0.4f);
        const PullOutcome outcome = ClickPull(pulled, grab, targetStud, 150);
        EXPECT_GE(outcome.firstLocked, 0) << pull.design;
        EXPECT_LE(outcome.firstLocked, 100) << pull.design;
        EXPECT_TRUE(outcome.lockedToEnd) << pull.design;
        EXPECT_EQ(outcome.alignersMade, 1u) << pull.design;
        ASSERT_TRUE(outcome.reachedAtRelease) << pull.design;
        bool joinsTarget = false;
        for (const PrimitiveConnectionInfo& info : outcome.connections.connections)
            joinsTarget = joinsTarget || info.elementA == target || info.elementB == target;
        EXPECT_TRUE(joinsTarget) << pull.design;
        const Vector3 landed = PositionOf(pulled);
        EXPECT_TRUE(landed.IsEqual(targetStud - pull.stud, 0.01f))
            << pull.design << " at " << landed.x << ", " << landed.y << ", " << landed.z;
    }
}

// Where the brick cannot go in (a wall stands where its far end would be), the alignment
// gives up once, the pull does not count as arrived, nothing connects to the target, and
// the brick sinks into nothing.
TEST_F(ScenePullOnBulletTest, AClickPullOntoABlockedPlaceGivesUpOnce)
{
    PrimitiveElement* target = Insert(Brick2x2, At(Vector3()));
    Insert(Brick2x2, At(Vector3(0.0f, BrickHeight, -1.6f)));
    PrimitiveElement* pulled = Insert(Brick2x4, At(Vector3(1.2f, 2.5f, -0.9f)));
    const Vector3 stud(0.4f, 0.0f, 1.2f);
    const Vector3 grab = PositionOf(pulled) + stud + Vector3(0.0f, BrickHeight, 0.0f);
    const PullOutcome outcome = ClickPull(pulled, grab, Vector3(0.4f, BrickHeight, 0.4f), 600);
    EXPECT_EQ(outcome.alignersMade, 1u);
    EXPECT_EQ(outcome.firstLocked, -1);
    // Not reached: the tool's release puts the brick back where it started.
    EXPECT_FALSE(outcome.reachedAtRelease);
    for (const PrimitiveConnectionInfo& info : outcome.connections.connections)
        EXPECT_FALSE(info.elementA == target || info.elementB == target);
    BasicArray<ActiveRigidElement> held;
    held.Append(ActiveRigidElement{BodyOf(pulled), Matrix3D(), {}, 0});
    auto* physicsScene = dynamic_cast<BulletPhysicsScene*>(scene->GetPhysicsScene());
    ASSERT_NE(physicsScene, nullptr);
    EXPECT_FALSE(physicsScene->CheckCollision(held));
}

} // namespace
} // namespace VARO::Testing
