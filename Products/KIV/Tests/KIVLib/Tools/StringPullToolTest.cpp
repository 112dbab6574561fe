/*
 * Tests pulling a flexible hose by strings, from the click that fastens one to the ways a pull can
 * end. A click on a bone adds an anchor and makes the view modal, dragging the gizmo moves the
 * anchor's free end, and heartbeats let the solver draw the hose after it. Detaching the tool or
 * pressing Return keeps the bend as one undo step, while Escape puts the hose back and records
 * nothing. The tool under test is a subclass that fakes the Space key and notes the solver's step
 * values.
 */
#include "KIVLib/Tools/StringPullTool.h"

#include "PullToolTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// The string-pull tool with Space held or not, as the test says, noting the value each
// heartbeat hands the solver.
class RecordingStringPullTool : public StringPullTool
{
public:
    bool spaceHeld = false;
    std::vector<float> stepValues;

protected:
    bool IsSpaceHeld() const override { return spaceHeld; }
    // Notes the value and then passes it on; without the call to the base the solver would not run
    // and the hose would never follow its strings.
    void StepSolver(Scene& scene, float value) override
    {
        stepValues.push_back(value);
        StringPullTool::StepSolver(scene, value);
    }
};

class StringPullToolTest : public PullToolTest<RecordingStringPullTool>
{
protected:
    // A string on the middle of a hose bone.
    void AddStringOnBone(u32 index) { Click(ScreenOfBone(hose.Get(), index)); }

    // `string` is a position in the anchor list, and a deletion can put another string at that
    // position.
    Vector3 FreeEnd(u32 string) const { return tool->GetAnchors()[string]->targetFrame.GetTranslation(); }

    // A press on the gizmo at a point in the free end's frame, a drag by `by`, the release.
    void DragGizmo(u32 string, const Vector3& onGizmo, const Vector3& by)
    {
        // The offset is added without being turned, which is right as long as the free end's axes
        // run along the world's. The start is worked out before the press, so the drag does not
        // chase the moving end.
        const Vector3 from = FreeEnd(string) + onGizmo;
        Press(ScreenOf(from));
        MoveTo(ScreenOf(from + by));
        Release(ScreenOf(from + by));
    }
};

TEST_F(StringPullToolTest, AttachingClearsTheSelectionAndShowsTheOpenHand)
{
    // The selection has to be made while no tool is current, so that it is the attaching below
    // that clears it.
    manager->SetCurrentTool(nullptr);
    view->SetSelection(BasicArray<RefPointer<Part>>{brick->GetParts()[0]});
    Attach(tool.Get());
    EXPECT_TRUE(view->GetSelection().IsEmpty());
    EXPECT_EQ(view->GetCursorShape(), PullTool::GrabCursor);
    EXPECT_FALSE(tool->IsPulling());
}

TEST_F(StringPullToolTest, OnlyBodiesOfFlexiblePartsArePulled)
{
    BasicArray<BaseBrickPhysicsRigidElement*> bodies;
    // Bone 3 is asked for, not the first, so the order check below can tell "clicked first" from
    // plain hose order.
    CollectPullBodies(bodies, RigidOf(Bone(hose.Get(), 3)));
    EXPECT_EQ(bodies.GetSize(), kHoseBones) << "every bone moves";
    EXPECT_EQ(bodies[0], RigidOf(Bone(hose.Get(), 3))->GetPhysicsElement()) << "the clicked one first";

    // Emptied so that the check below speaks for the second call only.
    bodies.Clear();
    CollectPullBodies(bodies, RigidOf(ElementOf(brick.Get())));
    EXPECT_TRUE(bodies.IsEmpty()) << "an ordinary brick is never pulled";

    // A click on the ordinary brick starts nothing.
    Click(ScreenOf(brick.Get()));
    EXPECT_FALSE(tool->IsPulling());
    EXPECT_TRUE(tool->GetAnchors().IsEmpty());
    EXPECT_EQ(controls->GetModalControl(), nullptr);
}

TEST_F(StringPullToolTest, AClickOnAFlexibleBrickFastensAStringAndStartsThePull)
{
    AddStringOnBone(4);
    ASSERT_TRUE(tool->IsPulling());
    ASSERT_EQ(tool->GetAnchors().GetSize(), 1u);
    EXPECT_EQ(controls->GetModalControl(), static_cast<Control*>(view.Get())) << "the view keeps the input";
    ASSERT_TRUE(tool->GetCallback());
    const PullTool::Anchor& string = *tool->GetAnchors()[0];
    EXPECT_EQ(string.element, Bone(hose.Get(), 4));
    // A fatal check, since the string must have a solver anchor before its ends are worth
    // comparing.
    ASSERT_TRUE(string.GetSolverAnchor());
    // Both ends of the string start at the clicked point on the hose.
    EXPECT_TRUE(string.GetAttachPoint().IsEqual(string.targetFrame.GetTranslation(), 1e-4f));
    // A bone's place is at its end, so the clicked middle lies half a bone length further along X.
    EXPECT_NEAR(string.targetFrame.GetTranslation().x, PlaceOf(Bone(hose.Get(), 4)).x + kHoseBoneLength * 0.5f,
                0.1f);
    // Fastening a string does not select it; that takes a press on its gizmo.
    EXPECT_EQ(tool->GetSelectedAnchor(), StringPullTool::NoAnchor);

    // A second string joins the same pull.
    AddStringOnBone(7);
    EXPECT_EQ(tool->GetAnchors().GetSize(), 2u);
    EXPECT_EQ(tool->GetAnchors()[1]->element, Bone(hose.Get(), 7));
}

TEST_F(StringPullToolTest, APressChoosesTheNearestGizmoAxis)
{
    AddStringOnBone(2);
    struct Case
    {
        const char* name;
        Vector3 onGizmo;
        s32 anchor;
        u32 axis;
    };
    // Axes 0, 1 and 2 are X, Y and Z. The first two points lie 0.05 beside their axis, so a press
    // need not hit it exactly. The last point lies 0.08 from Y, 0.15 from Z and 0.17 from X, and Y
    // must win.
    const std::vector<Case> cases = {
        {"the middle of X", Vector3(0.5f, 0.0f, 0.05f), 0, 0},
        {"the middle of Z", Vector3(0.05f, 0.0f, 0.5f), 0, 2},
        {"the cap of Y", Vector3(0.0f, 1.0f, 0.0f), 0, 1},
        {"the foot of Y, in front of X and Z", Vector3(0.0f, 0.15f, 0.08f), 0, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The free end is read anew for each row, and a click without a move only selects.
        Click(ScreenOf(FreeEnd(0) + test.onGizmo));
        EXPECT_EQ(tool->GetSelectedAnchor(), test.anchor);
        EXPECT_EQ(tool->GetSelectedAxis(), test.axis);
    }
    // Empty space lets go of the axis and adds no string.
    Click(Vector2(2.0f, 2.0f));
    EXPECT_EQ(tool->GetSelectedAnchor(), StringPullTool::NoAnchor);
    EXPECT_EQ(tool->GetSelectedAxis(), StringPullTool::NoAxis);
    // Still the one string: a click on empty space has no bone to fasten another to.
    EXPECT_EQ(tool->GetAnchors().GetSize(), 1u);
}

TEST_F(StringPullToolTest, DraggingAnAxisMovesTheFreeEndAlongItOrAcrossItWithSpace)
{
    AddStringOnBone(2);
    const Vector3 start = FreeEnd(0);
    DragGizmo(0, Vector3(0.5f, 0.0f, 0.05f), Vector3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(tool->GetSelectedAxis(), 0u);
    // The moved coordinate gets a loose tolerance because the drag goes by way of screen points;
    // the other two must not move at all and are held to 1e-4.
    EXPECT_NEAR(FreeEnd(0).x, start.x + 1.0f, 0.05f);
    EXPECT_NEAR(FreeEnd(0).y, start.y, 1e-4f);
    EXPECT_NEAR(FreeEnd(0).z, start.z, 1e-4f);
    // The tool keeps its own frame for the free end and the solver has another; both must move
    // together, or the hose would be drawn to the old place.
    EXPECT_TRUE(tool->GetAnchors()[0]->GetSolverAnchor()->GetTargetTransformation().IsEqual(
        tool->GetAnchors()[0]->targetFrame, 1e-5f))
        << "the solver pulls towards the moved end";

    // With Space held the Y axis moves the free end in the ground's plane.
    tool->spaceHeld = true;
    const Vector3 before = FreeEnd(0);
    // The same axis now means the plane across it: X and Z each change by 0.5 and the height
    // stays.
    DragGizmo(0, Vector3(0.0f, 1.0f, 0.0f), Vector3(0.5f, 0.0f, 0.5f));
    ASSERT_EQ(tool->GetSelectedAxis(), 1u);
    EXPECT_NEAR(FreeEnd(0).x, before.x + 0.5f, 0.05f);
    EXPECT_NEAR(FreeEnd(0).y, before.y, 1e-4f);
    EXPECT_NEAR(FreeEnd(0).z, before.z + 0.5f, 0.05f);

    // Without the left button held the pointer moves nothing.
    const Vector3 resting = FreeEnd(0);
    MoveTo(ScreenOf(resting + Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(FreeEnd(0).IsEqual(resting, 1e-6f));
}

TEST_F(StringPullToolTest, DeleteRemovesTheSelectedStringAndThePullGoesOn)
{
    AddStringOnBone(1);
    AddStringOnBone(4);
    AddStringOnBone(7);
    // Selects the string in slot 0, on bone 1. Deleting it moves the last string into the gap, so
    // bones 1, 4, 7 become 7, 4 and not 4, 7.
    Click(ScreenOf(FreeEnd(0) + Vector3(0.5f, 0.0f, 0.05f)));
    ASSERT_EQ(tool->GetSelectedAnchor(), 0);
    PressKey(Key::Delete);
    ASSERT_EQ(tool->GetAnchors().GetSize(), 2u);
    EXPECT_EQ(tool->GetAnchors()[0]->element, Bone(hose.Get(), 7)) << "the last string takes its place";
    EXPECT_EQ(tool->GetAnchors()[1]->element, Bone(hose.Get(), 4));
    EXPECT_EQ(tool->GetSelectedAnchor(), StringPullTool::NoAnchor);
    EXPECT_EQ(tool->GetSelectedAxis(), StringPullTool::NoAxis);

    // Delete without a selected string does nothing; the pull goes on without strings.
    PressKey(Key::Delete);
    EXPECT_EQ(tool->GetAnchors().GetSize(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        // Each deletion also drops the selection, so the next string must be clicked first. Slot 0
        // works both times because the remaining string fills it.
        Click(ScreenOf(FreeEnd(0) + Vector3(0.5f, 0.0f, 0.05f)));
        PressKey(Key::Delete);
    }
    EXPECT_TRUE(tool->GetAnchors().IsEmpty());
    EXPECT_TRUE(tool->IsPulling());
}

TEST_F(StringPullToolTest, EachHeartbeatStepsByOneOverTheMillisecondsSinceTheLast)
{
    AddStringOnBone(2);
    tool->Update();
    // The test clock moves only when told to, so the gaps are exact: 40 ms gives 1/40, and a gap
    // of 0 counts as 1 ms and gives 1.
    clock.AdvanceMilliseconds(40);
    tool->Update();
    // Two heartbeats within one millisecond must not divide by zero.
    tool->Update();
    ASSERT_EQ(tool->stepValues.size(), 3u);
    EXPECT_FLOAT_EQ(tool->stepValues[0], 1.0f / 16.0f) << "the first tick counts as one frame";
    EXPECT_FLOAT_EQ(tool->stepValues[1], 1.0f / 40.0f);
    EXPECT_FLOAT_EQ(tool->stepValues[2], 1.0f);
}

TEST_F(StringPullToolTest, APullMovesTheHoseAndIsOneUndoStepWhenTheToolIsDetached)
{
    // Both ends are noted before the pull, because undo has to bring back the whole hose and not
    // just the pulled bone.
    const Vector3 firstBone = PlaceOf(Bone(hose.Get(), 0));
    const Vector3 lastBone = PlaceOf(Bone(hose.Get(), kHoseBones - 1));
    AddStringOnBone(kHoseBones - 1);
    DragGizmo(0, Vector3(0.05f, 0.0f, 0.5f), Vector3(0.0f, 0.0f, 2.0f));
    ASSERT_EQ(tool->GetSelectedAxis(), 2u);
    // The drag moves only the free end of the string; the bones follow during these heartbeats.
    Tick(60);
    EXPECT_GT(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).z, lastBone.z + 0.5f) << "the pulled end follows";
    EXPECT_EQ(UndoCount(), 0u) << "nothing is recorded while the pull runs";

    // Taking the tool away ends the pull: strings, modal view and callback go, and the bend
    // becomes a single undo step.
    manager->SetCurrentTool(nullptr);
    EXPECT_FALSE(tool->IsPulling());
    EXPECT_TRUE(tool->GetAnchors().IsEmpty());
    EXPECT_EQ(controls->GetModalControl(), nullptr);
    EXPECT_FALSE(tool->GetCallback());
    ASSERT_EQ(UndoCount(), 1u);

    undo->Undo();
    EXPECT_TRUE(PlaceOf(Bone(hose.Get(), 0)).IsEqual(firstBone, 1e-3f));
    EXPECT_TRUE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(lastBone, 1e-3f));
}

TEST_F(StringPullToolTest, APullThatMovedNothingRecordsNothing)
{
    AddStringOnBone(3);
    // No heartbeat has run since the string was fastened, so the hose lies as before and there is
    // nothing to undo.
    manager->SetCurrentTool(nullptr);
    EXPECT_FALSE(tool->IsPulling());
    EXPECT_EQ(UndoCount(), 0u);
}

// The way out of the modal view that keeps the work: the tool stays for the next pull.
TEST_F(StringPullToolTest, ReturnEndsThePullAndKeepsTheBendAsOneUndoStep)
{
    // Both keys run on the same hose, so each round has to leave it as it found it.
    for (Key key : {Key::Return, Key::NumpadEnter})
    {
        SCOPED_TRACE(static_cast<int>(key));
        const Vector3 lastBone = PlaceOf(Bone(hose.Get(), kHoseBones - 1));
        AddStringOnBone(kHoseBones - 1);
        DragGizmo(0, Vector3(0.05f, 0.0f, 0.5f), Vector3(0.0f, 0.0f, 2.0f));
        ASSERT_EQ(tool->GetSelectedAxis(), 2u);
        Tick(60);
        const Vector3 pulled = PlaceOf(Bone(hose.Get(), kHoseBones - 1));
        ASSERT_GT(pulled.z, lastBone.z + 0.5f);
        // Counted before the key, so the check below measures what this one pull adds.
        const u32 undoBefore = UndoCount();

        PressKey(key);
        EXPECT_FALSE(tool->IsPulling());
        EXPECT_TRUE(tool->GetAnchors().IsEmpty());
        EXPECT_EQ(tool->GetSelectedAnchor(), StringPullTool::NoAnchor);
        EXPECT_EQ(tool->GetSelectedAxis(), StringPullTool::NoAxis);
        EXPECT_FALSE(tool->GetCallback());
        EXPECT_EQ(controls->GetModalControl(), nullptr) << "the rest of the screen answers again";
        EXPECT_EQ(manager->GetCurrentTool(), tool.Get()) << "the tool stays for the next pull";
        EXPECT_TRUE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(pulled, 0.05f)) << "the bend is kept";
        ASSERT_EQ(UndoCount(), undoBefore + 1);

        undo->Undo();
        EXPECT_TRUE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(lastBone, 1e-3f));
        undo->Redo();
        EXPECT_TRUE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(pulled, 0.05f));
        // Undone once more after the redo, and the history cleared, so the second key starts with
        // the unbent hose and no steps left over.
        undo->Undo();
        undo->Clear();
    }
}

TEST_F(StringPullToolTest, EscapeGivesThePullUpAndPutsTheHoseBack)
{
    const Vector3 lastBone = PlaceOf(Bone(hose.Get(), kHoseBones - 1));
    AddStringOnBone(kHoseBones - 1);
    DragGizmo(0, Vector3(0.05f, 0.0f, 0.5f), Vector3(0.0f, 0.0f, 2.0f));
    Tick(30);
    // Makes sure the hose has really moved; otherwise the check that Escape puts it back would
    // pass without proving anything.
    ASSERT_FALSE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(lastBone, 0.1f));

    PressKey(Key::Escape);
    EXPECT_FALSE(tool->IsPulling());
    EXPECT_TRUE(tool->GetAnchors().IsEmpty());
    EXPECT_EQ(tool->GetSelectedAnchor(), StringPullTool::NoAnchor);
    EXPECT_EQ(controls->GetModalControl(), nullptr) << "the rest of the screen answers again";
    EXPECT_TRUE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(lastBone, 1e-3f));
    // The bend is taken back directly and not through the undo history, which stays empty.
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_NE(manager->GetCurrentTool(), tool.Get()) << "Escape leaves the tool, too";
}

} // namespace
} // namespace VARO
