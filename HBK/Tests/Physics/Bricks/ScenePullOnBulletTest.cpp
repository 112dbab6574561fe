#include "Connectivity/LibrarySceneSupport.h"

#include "Connectivity/ClickPullSolverCallback.h"
#include "Connectivity/ClickPullSolverCallbackAnchor.h"
#include "Connectivity/StringPullSolverCallback.h"
#include "Physics/BulletBrickPhysics.h"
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
        creator = new BrickConnect(physics.Get(), GetLibraryDatabase());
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

} // namespace
} // namespace VARO::Testing
