/*
 * Drives the move tool with simulated mouse input and checks the bricks' places, the undo stack
 * and the gizmo's drawing. A press on a brick and a drag beyond the threshold lift the bricks out
 * of the model into the tool's own content scene; later drags on the gizmo's handles shift them
 * there. Releasing the mouse places nothing: making another tool, or none, current commits the
 * move or puts the bricks back. That is why many tests detach the tool before they read final
 * places.
 */
#include "KIVLib/Tools/MoveTool.h"

#include "Connectivity/PrimitiveElement.h"
#include "Render/OpenGLRender/OpenGLRecorder.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr u32 MoveBrick2x4 = 3001;
// The distance between studs in world units; a drag by this much moves a brick one stud along.
constexpr float StudPitch = 0.8f;

// The move tool with Space held or not, as the test says.
class SpaceMoveTool : public MoveTool
{
public:
    using MoveTool::MoveTool;
    // Tests set this directly instead of sending key events; it is read through IsSpaceHeld.
    bool spaceHeld = false;

protected:
    bool IsSpaceHeld() const override { return spaceHeld; }
};

// A base brick with a brick on top, and a brick alone to the left.
class MoveToolTest : public ToolFixture
{
protected:
    MoveToolTest() : ToolFixture("movetool") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        base = PutBrick(MoveBrick2x4, Translation(Vector3(0.0f, 0.0f, 0.0f)));
        top = PutBrick(MoveBrick2x4, Translation(Vector3(0.0f, 0.96f, 0.0f)));
        // Four studs of 0.8 make a brick at most 3.2 long, so 3.5 to the left leaves a gap to the
        // base.
        aside = PutBrick(MoveBrick2x4, Translation(Vector3(-3.5f, 0.0f, 0.0f)));
        view->RebuildSceneMeshes();
        manager->SetBrickConnect(creator.Get());
        // The tool that becomes current when an undo gives up a move.
        manager->SetDefaultTool(defaultTool.Get());
        tool = Make<SpaceMoveTool>(manager.Get());
        ASSERT_TRUE(tool->Initialize(manager->GetRender(), manager.Get()));
        Attach(tool.Get());
    }

    void TearDown() override
    {
        // Detaching comes first, so that a move still open ends while the tool and the scene are
        // alive.
        manager->SetCurrentTool(nullptr);
        tool->FinalRelease();
        ToolFixture::TearDown();
    }

    // A press on the brick, a drag just past the threshold, and the release.
    void StartMoving(Brick* brick)
    {
        // Taken once, before the press, because the drag takes the brick out of the model.
        const Vector2 at = ScreenOf(brick);
        Press(at);
        // Just enough to start: 4 is more than 3 one way and 2 is more than 1 the other.
        MoveTo(at + Vector2(4.0f, 2.0f));
        Release(at + Vector2(4.0f, 2.0f));
    }

    // A press at the world point, a drag to the point moved by `by`, and the release.
    void DragHandle(const Vector3& from, const Vector3& by)
    {
        // The press chooses the handle, so `from` must lie on one for the drag to move anything.
        Press(ScreenOf(from));
        MoveTo(ScreenOf(from + by));
        Release(ScreenOf(from + by));
    }

    // The place of the gizmo, from which tests reckon the points on its handles.
    Vector3 GrabPoint() const { return tool->GetDragFrame().GetTranslation(); }

    static Vector3 PlaceOf(Brick* brick)
    {
        Matrix3D world;
        ElementOf(brick)->GetTransformation(world);
        return world.GetTranslation();
    }

    // False for a brick being carried, which is in the tool's content scene meanwhile.
    bool InModel(Brick* brick) const { return scene->GetBricks().Contains(RefPointer<Brick>(brick)); }

    RefPointer<Brick> base;
    RefPointer<Brick> top;
    RefPointer<Brick> aside;
    RefPointer<BrickConnectSceneControlTool> defaultTool = Make<BrickConnectSceneControlTool>();
    RefPointer<SpaceMoveTool> tool;
};

TEST_F(MoveToolTest, AMoveStartsOnlyBeyondTheDragThreshold)
{
    struct Case
    {
        float dx;
        float dy;
        bool starts;
    };
    // One offset must exceed 3 pixels and the other 1, whatever their signs. So (10, 0) fails on
    // its second value, (3, 3) has none above 3, and (4, 1) stops exactly at the lower limit.
    const std::vector<Case> cases = {{10.0f, 0.0f, false}, {3.0f, 3.0f, false}, {4.0f, 1.0f, false},
                                     {4.0f, 2.0f, true},   {2.0f, 4.0f, true},  {-4.0f, -2.0f, true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.dx << "," << test.dy);
        const Vector2 at = ScreenOf(top.Get());
        Press(at);
        MoveTo(at + Vector2(test.dx, test.dy));
        EXPECT_EQ(tool->GetMoveState(), test.starts ? MoveTool::Moving : MoveTool::Idle);
        EXPECT_EQ(InModel(top.Get()), !test.starts);
        Release(at + Vector2(test.dx, test.dy));
        // Leaving the tool puts the bricks back; the next attach starts idle.
        manager->SetCurrentTool(nullptr);
        EXPECT_TRUE(InModel(top.Get()));
        // A started move has an entry on the stack while it is open, so an empty stack shows that
        // leaving the tool took it away again.
        EXPECT_TRUE(undo->GetUndoStack().IsEmpty()) << "nothing moved, nothing recorded";
        Attach(tool.Get());
    }
}

TEST_F(MoveToolTest, APickUpTakesTheSelectionAndTheGrabbedBrick)
{
    // The selected brick is not the one pressed, so the two bricks carried must come from both
    // sources. The base stays, although the pressed brick stands on it.
    view->SetSelection(BasicArray<RefPointer<Part>>{aside->GetParts()[0]});
    StartMoving(top.Get());
    ASSERT_EQ(tool->GetMoveState(), MoveTool::Moving);
    EXPECT_EQ(tool->GetContentScene()->GetBricks().GetSize(), 2u);
    EXPECT_TRUE(InModel(base.Get()));
    EXPECT_FALSE(InModel(top.Get()));
    EXPECT_FALSE(InModel(aside.Get()));
    EXPECT_TRUE(tool->HasPendingUndo());
    // The entry is there from the pick-up on, before anything has been placed.
    EXPECT_EQ(undo->GetUndoStack().GetSize(), 1u);
    EXPECT_EQ(view->GetCursorShape(), MoveTool::CarryCursor);
    // Two brick heights of 0.96 give the upper face of the stack; the tolerance leaves room for a
    // hit on a stud.
    EXPECT_NEAR(GrabPoint().y, 1.92f, 0.3f) << "the gizmo stands where the press hit the brick";

    // A press on empty space chooses no handle, and dragging then moves nothing.
    const Matrix3D before = tool->GetDragFrame();
    Press(Vector2(2.0f, 2.0f));
    MoveTo(Vector2(40.0f, 30.0f));
    EXPECT_EQ(tool->GetAxis(), MoveTool::NoAxis);
    EXPECT_TRUE(tool->GetDragFrame().IsEqual(before, 1e-6f));
}

TEST_F(MoveToolTest, APressChoosesTheNearestHandle)
{
    StartMoving(top.Get());
    ASSERT_EQ(tool->GetMoveState(), MoveTool::Moving);
    const Vector3 grab = GrabPoint();
    struct Case
    {
        const char* name;
        Vector3 at;
        u32 axis;
    };
    // The points are offsets from the gizmo's centre, and the axes count X, Y, Z as 0, 1, 2. The
    // last point lies on the negative side of X and Z, away from the handles.
    const std::vector<Case> cases = {
        {"the middle of X", grab + Vector3(0.5f, 0.1f, 0.0f), 0},
        {"the middle of Z", grab + Vector3(0.0f, 0.1f, 0.5f), 2},
        {"the cap of Y, above the others", grab + Vector3(0.0f, 1.0f, 0.0f), 1},
        {"beside every handle", grab + Vector3(-0.5f, 0.0f, -0.5f), MoveTool::NoAxis},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Press(ScreenOf(test.at));
        EXPECT_EQ(tool->GetAxis(), test.axis);
        // Releasing where the press was drags nothing, so `grab` stays valid for the next case.
        Release(ScreenOf(test.at));
    }
}

TEST_F(MoveToolTest, AnAxisDragIsCommittedOnDetachAndUndoneAsOneStep)
{
    // Read while the brick is still in the model, to compare with after the commit and after the
    // undo.
    const Vector3 start = PlaceOf(top.Get());
    StartMoving(top.Get());
    const Vector3 onX = GrabPoint() + Vector3(0.5f, 0.1f, 0.0f);
    DragHandle(onX, Vector3(StudPitch, 0.0f, 0.0f));
    ASSERT_EQ(tool->GetAxis(), 0u);
    ASSERT_TRUE(tool->IsConnected()) << "one stud on, the brick still sits on the base";
    // The shown placement is an offset from where the bricks started, not a place in the world:
    // one stud along X gives 0.8.
    EXPECT_NEAR(tool->GetShownPlacement().GetTranslation().x, StudPitch, 0.01f);
    EXPECT_NEAR(tool->GetShownPlacement().GetTranslation().z, 0.0f, 0.01f);
    EXPECT_FALSE(InModel(top.Get())) << "releasing places nothing";

    manager->SetCurrentTool(nullptr);
    ASSERT_TRUE(InModel(top.Get()));
    EXPECT_NEAR(PlaceOf(top.Get()).x, start.x + StudPitch, 0.01f);
    EXPECT_NEAR(PlaceOf(top.Get()).y, start.y, 0.01f);
    EXPECT_FALSE(tool->HasPendingUndo());
    // The entry made at the pick-up does not stay beside the finished move, so one undo takes
    // everything back.
    ASSERT_EQ(undo->GetUndoStack().GetSize(), 1u) << "the move alone";

    undo->Undo();
    EXPECT_NEAR(PlaceOf(top.Get()).x, start.x, 0.01f);
    EXPECT_NEAR(PlaceOf(top.Get()).z, start.z, 0.01f);
}

TEST_F(MoveToolTest, WithSpaceHeldTheBricksMoveInThePlaneAcrossTheAxis)
{
    const Vector3 start = PlaceOf(top.Get());
    StartMoving(top.Get());
    // The cap of the upward handle; across it lies the ground's plane.
    const Vector3 onYCap = GrabPoint() + Vector3(-0.05f, 1.0f, -0.05f);
    // Set before the press, so that the whole drag runs in the plane.
    tool->spaceHeld = true;
    DragHandle(onYCap, Vector3(StudPitch, 0.0f, StudPitch));
    // Space does not change which handle is chosen, only how the drag is constrained: Y is still
    // the axis, yet the bricks move along X and Z.
    ASSERT_EQ(tool->GetAxis(), 1u);
    ASSERT_TRUE(tool->IsConnected());
    EXPECT_NEAR(tool->GetShownPlacement().GetTranslation().x, StudPitch, 0.01f);
    // Zero although the brick stands at 0.96, since the placement is relative to the start.
    EXPECT_NEAR(tool->GetShownPlacement().GetTranslation().y, 0.0f, 0.01f);
    EXPECT_NEAR(tool->GetShownPlacement().GetTranslation().z, StudPitch, 0.01f);

    // Without Space the same handle slides along its own axis instead.
    tool->spaceHeld = false;
    const Vector3 frameBefore = GrabPoint();
    MoveTo(ScreenOf(onYCap + Vector3(StudPitch * 2.0f, 0.0f, StudPitch)));
    EXPECT_NEAR(GrabPoint().x, frameBefore.x, 0.01f);
    EXPECT_NEAR(GrabPoint().z, frameBefore.z, 0.01f);

    manager->SetCurrentTool(nullptr);
    EXPECT_NEAR(PlaceOf(top.Get()).x, start.x + StudPitch, 0.01f);
    EXPECT_NEAR(PlaceOf(top.Get()).z, start.z + StudPitch, 0.01f);
}

TEST_F(MoveToolTest, UndoDuringAMovePutsTheBricksBackAndLeavesTheTool)
{
    const Vector3 start = PlaceOf(top.Get());
    StartMoving(top.Get());
    DragHandle(GrabPoint() + Vector3(0.5f, 0.1f, 0.0f), Vector3(StudPitch, 0.0f, 0.0f));
    ASSERT_TRUE(tool->IsConnected());
    // The open move's entry is the only one on the stack, so this undo meets the move itself and
    // not an earlier step.
    undo->Undo();
    EXPECT_TRUE(InModel(top.Get()));
    EXPECT_NEAR(PlaceOf(top.Get()).x, start.x, 0.01f);
    EXPECT_EQ(manager->GetCurrentTool(), defaultTool.Get());
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_FALSE(undo->CanRedo()) << "a given-up move cannot be redone";
}

TEST_F(MoveToolTest, AMoveToAFreePlaceIsCommittedThere)
{
    // Alone in the model, the brick finds nothing to join: a place where it fits will do.
    scene->RemoveBricks(BasicArray<RefPointer<Brick>>{base, top});
    const Vector3 start = PlaceOf(aside.Get());
    StartMoving(aside.Get());
    ASSERT_EQ(tool->GetMoveState(), MoveTool::Moving);
    // Half a unit is no multiple of the stud pitch of 0.8, so the result shows that the brick
    // stays where it was dragged, without being drawn to a stud grid.
    DragHandle(GrabPoint() + Vector3(0.5f, 0.1f, 0.0f), Vector3(-0.5f, 0.0f, 0.0f));
    ASSERT_EQ(tool->GetAxis(), 0u);
    // True with no neighbour at all: here it means that a place was found where the brick fits.
    EXPECT_TRUE(tool->IsConnected());
    manager->SetCurrentTool(nullptr);
    ASSERT_TRUE(InModel(aside.Get()));
    EXPECT_NEAR(PlaceOf(aside.Get()).x, start.x - 0.5f, 0.01f);
    EXPECT_EQ(undo->GetUndoStack().GetSize(), 1u);
}

TEST_F(MoveToolTest, BricksThatNoLongerFitWhereTheyStartedStillReturnToTheModel)
{
    StartMoving(top.Get());
    ASSERT_FALSE(InModel(top.Get()));
    // Something takes the emptied place while the move has no result.
    const RefPointer<Brick> intruder = PutBrick(MoveBrick2x4, Translation(Vector3(0.0f, 0.96f, 0.0f)));
    ASSERT_TRUE(InModel(intruder.Get()));
    manager->SetCurrentTool(nullptr);
    EXPECT_TRUE(InModel(top.Get())) << "a move never takes bricks out of the model for good";
    // The brick is back in the model alone, not left in both scenes.
    EXPECT_TRUE(tool->GetContentScene()->IsEmpty());
}

TEST_F(MoveToolTest, TheGizmoShowsThroughTheBricksFirstThenSolid)
{
    OpenGLRecorder& recorder = driver.recorder;
    recorder.ClearCalls();
    tool->OnRenderOverlay(manager->GetRender());
    EXPECT_TRUE(recorder.GetCalls().empty()) << "no gizmo before a move";

    StartMoving(top.Get());
    ASSERT_EQ(tool->GetMoveState(), MoveTool::Moving);
    // Drops the calls made during the pick-up, so that only the overlay's own remain.
    recorder.ClearCalls();
    tool->OnRenderOverlay(manager->GetRender());
    // Each pass places the gizmo at the drag frame after setting its states.
    using Call = OpenGLRecorder;
    // In the expected order. The first pass blends with the depth test off, so the gizmo shows
    // through bricks, and with depth writes off, so it leaves no depth behind to disturb the
    // second pass. The last three restore the states for the solid pass.
    const std::vector<std::string> states = {
        Call::Call("glEnable", GL_BLEND),      Call::Call("glDisable", GL_DEPTH_TEST),
        Call::Call("glDepthMask", 0),          Call::Call("glDepthMask", 1),
        Call::Call("glEnable", GL_DEPTH_TEST), Call::Call("glDisable", GL_BLEND),
    };
    std::vector<std::string> seen;
    for (const std::string& call : recorder.GetCalls())
    {
        // Draw calls and the like are skipped. Matrix loads are matched by their start alone,
        // because their numbers depend on the drag frame.
        if (std::find(states.begin(), states.end(), call) != states.end())
            seen.push_back(call);
        else if (call.rfind("glLoadMatrixf", 0) == 0)
            seen.push_back("place");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{states[0], states[1], states[2], "place", states[3], states[4],
                                              states[5], "place"}));
}

} // namespace
} // namespace VARO
