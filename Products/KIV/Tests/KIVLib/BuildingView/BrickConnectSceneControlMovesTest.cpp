/*
 * Checks moving elements in the building view, by setting transformations directly and by
 * restoring a physics snapshot, together with the undo steps these leave. Two loose bricks stand
 * at x = 0 and x = 8, and the tests move the first along x and read its place back from the scene.
 * The undo manager is shared with the view, so the size of its stack shows whether a move was
 * recorded.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/BuildingView/UndoMoveSnapshot.h"
#include "../Application/ModelEditTestSupport.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"
#include "SceneControlTestSupport.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;
using Transforms = BrickConnectSceneControl::ElementTransforms;

// Counts notices, not elements, so it can tell one notice for a whole change from one notice per
// element.
class MoveCounter : public BrickConnectSceneControlObserver
{
public:
    void OnElementsMoved() override { ++moves; }
    int moves = 0;
};

class SceneControlMovesTest : public SceneControlFixture<>
{
protected:
    SceneControlMovesTest() : SceneControlFixture("scenemoves") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());
        a = PutBrick(Brick2x4, Translation(Vector3()));
        // 8 away from the first brick, so the two do not connect and remain two elements.
        b = PutBrick(Brick2x4, Translation(Vector3(8.0f, 0.0f, 0.0f)));
    }

    // The element of the brick moved to x along the ground.
    static Transforms To(Brick* brick, float x)
    {
        return Transforms{{ElementOf(brick), Translation(Vector3(x, 0.0f, 0.0f))}};
    }

    // Reads the place from the element itself, so it also sees moves made by undo or by the
    // physics.
    static float XOf(Brick* brick)
    {
        Matrix3D world;
        ElementOf(brick)->GetTransformation(world);
        return world.GetTranslation().x;
    }

    // These references keep the bricks alive even after they leave the scene, so a test that wants
    // a brick gone must reset its pointer.
    RefPointer<Brick> a, b;
};

TEST_F(SceneControlMovesTest, ADragFindsOnlyTheElementsThatReallyMoved)
{
    Transforms start;
    view->GetElementTransforms(start);
    ASSERT_EQ(start.GetSize(), 2u);
    struct Case
    {
        const char* what;
        float ax;
        u32 moved;
    };
    // The cases run on the same scene, which works because To sets an absolute place. A shift of
    // 0.000004 lies below 1e-5 and counts as no move, while 16 reports one element.
    for (const Case& test : {Case{"back at the start", 0.0f, 0u}, Case{"within 1e-5", 0.000004f, 0u},
                             Case{"moved", 16.0f, 1u}})
    {
        SCOPED_TRACE(test.what);
        view->SetElementTransforms(To(a.Get(), test.ax), false);
        Transforms moved;
        view->GetElementTransformsOf(start, moved);
        ASSERT_EQ(moved.GetSize(), test.moved);
        if (test.moved)
        {
            EXPECT_EQ(moved[0].first, ElementOf(a.Get()));
            // The result carries the transformation from start, not the current one, so it can
            // serve to put the element back.
            EXPECT_EQ(PlacementText(moved[0].second), PlacementText(start[0].second)) << "the recorded place";
        }
    }
    EXPECT_FALSE(undo->CanUndo()) << "moves without record leave no step";
}

TEST_F(SceneControlMovesTest, ARecordedMoveUndoesAndRedoes)
{
    view->SetElementTransforms(To(a.Get(), 16.0f), true);
    EXPECT_FLOAT_EQ(XOf(a.Get()), 16.0f);
    undo->Undo();
    EXPECT_FLOAT_EQ(XOf(a.Get()), 0.0f);
    ASSERT_TRUE(undo->CanRedo());
    undo->Redo();
    EXPECT_FLOAT_EQ(XOf(a.Get()), 16.0f);

    undo->Clear();
    // The brick already stands at 16 after the redo, so this move changes nothing.
    view->SetElementTransforms(To(a.Get(), 16.0f), true);
    EXPECT_EQ(undo->GetUndoStack().GetSize(), 1u) << "a move to where it stands still records";
}

TEST_F(SceneControlMovesTest, ApplyingASnapshotIsOneStepAndOneMoveNotice)
{
    InterfacePointer<PhysicsSnapshot> snapshot;
    view->CreateMoveSnapshot(snapshot);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->GetCount(), 2u);
    // The stand-in physics records when told; the kit's records when made.
    snapshot->Capture();
    // The simulation moves a body; a structure change would void the snapshot.
    BaseBrickPhysicsRigidElement* body = ElementOf(a.Get())->GetPrimitiveRigidElement()->GetRigidElement()->GetPhysicsElement();
    // Moves the body behind the view's back: no undo step and no move notice come from this, so
    // those counted below belong to ApplyMoveSnapshot.
    Matrix3D pose;
    body->GetTransformation(pose);
    pose.GetTranslation().x += 16.0f;
    body->SetTransformation(pose);
    ASSERT_FLOAT_EQ(XOf(a.Get()), 16.0f);
    // The state with the first brick at 16. The restore takes it to 0, and undoing the restore
    // must bring back this state and not the captured one.
    const ModelState moved = StateOf(*scene);
    const RefPointer<MoveCounter> counter = Make<MoveCounter>();
    counter->Connect(view.Get());

    view->ApplyMoveSnapshot(snapshot.Get(), true);
    EXPECT_EQ(counter->moves, 1);
    EXPECT_EQ(undo->GetUndoStack().GetSize(), 1u);
    EXPECT_FLOAT_EQ(XOf(a.Get()), 0.0f);
    undo->Undo();
    EXPECT_EQ(StateOf(*scene), moved) << "the undo returns to before the restore";
    counter->Disconnect();

    view->Clear();
    // The pointer still holds the earlier snapshot, so the call has to reset it and not merely
    // leave it alone.
    view->CreateMoveSnapshot(snapshot);
    EXPECT_FALSE(snapshot) << "an empty scene gives no snapshot";
}

TEST_F(SceneControlMovesTest, UndoingAMoveWhoseBrickLeftTheModelForGoodTouchesNothing)
{
    view->SetElementTransforms(To(a.Get(), 16.0f), true);
    view->RemoveBricks(BasicArray<RefPointer<Brick>>{a});
    // The removal's step goes (as a cancelled carrying's does), so nothing else holds the
    // brick once the test lets go of it.
    undo->RemoveAction(undo->GetUndoStack().GetLast().Get());
    // Drops the last reference, so the recorded move now names a brick that no longer exists.
    a = nullptr;
    // The step of the move is still on the stack; undoing it must cope with the missing brick and
    // leave the other one at 8.
    ASSERT_TRUE(undo->CanUndo());
    undo->Undo();
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
    EXPECT_FLOAT_EQ(XOf(b.Get()), 8.0f);
    EXPECT_FALSE(undo->CanRedo()) << "nothing moved, so its inverse moves nothing either";
}

} // namespace
} // namespace VARO
