/*
 * Checks a tool that grabs one bone of a flexible hose with a click, drags it through a physics
 * solver as the pointer moves, and ends the pull by a second click, Return, Escape or a change of
 * tool. A subclass records the solver steps and can replace the solver's status and connections
 * with scripted ones, so each way of ending can be forced. The tests compare bone positions before
 * and after, together with the undo count, the anchors, the highlights and the modal control.
 */
#include "KIVLib/Tools/ClickPullTool.h"

#include "PullToolTestSupport.h"
#include "Render/OpenGLRender/RenderQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// The length in seconds that each solver step must have while a pull settles at its end.
constexpr float ReleaseStep = 1.0f / 60.0f;

// The click-pull tool, noting every solver step; its status may follow a script instead
// of the solver.
class ScriptedClickPullTool : public ClickPullTool
{
public:
    std::vector<float> stepValues;
    // Unset means the real solver answers; an empty script means still moving. The tests use 0 for
    // moving, 1 for at rest with constraints unmet and 2 for constraints met. It is mutable
    // because the const status query takes entries off the front.
    mutable std::optional<std::deque<int>> statuses;
    // In place of the callback's answer when set.
    std::optional<Scene::ConnectionResult> connections;

protected:
    // Records the step and still runs it, so the bones really move even when the status is
    // scripted.
    void StepSolver(Scene& scene, float value) override
    {
        stepValues.push_back(value);
        ClickPullTool::StepSolver(scene, value);
    }
    int GetPullStatus() const override
    {
        if (!statuses)
            return ClickPullTool::GetPullStatus();
        // Still moving once the script runs out.
        if (statuses->empty())
            return 0;
        // Each query uses up one entry, so a script lists the answers in the order the tool asks,
        // not one per tick.
        const int status = statuses->front();
        statuses->pop_front();
        return status;
    }
    void GetPullConnections(Scene::ConnectionResult& result) const override
    {
        if (connections)
            result = *connections;
        else
            ClickPullTool::GetPullConnections(result);
    }
};

class ClickPullToolTest : public PullToolTest<ScriptedClickPullTool>
{
protected:
    // Goes through a real click at the bone's place on screen, so picking under the pointer is
    // tested as well.
    void GrabBone(u32 index) { Click(ScreenOfBone(hose.Get(), index)); }

    // Grabs the last bone and carries it 1.5 to the front (towards the eye's side).
    void CarryLastBone()
    {
        GrabBone(kHoseBones - 1);
        ASSERT_TRUE(tool->IsPulling());
        MoveTo(ScreenOf(PlaceOf(Bone(hose.Get(), kHoseBones - 1)) + Vector3(0.0f, 0.0f, 1.5f)));
        // The move only sets a new target; the ticks let the solver bring the bone towards it.
        Tick(40);
    }

    // Carries the last bone, then ends the pull by `end` while the grab's status follows the
    // script; `start` is where the bones were before the carry.
    void CarryAndEnd(const std::deque<int>& statuses, const std::function<void()>& end, std::vector<Vector3>& start)
    {
        start = BonePlaces();
        // The start places are taken before this carry, and the script is set only after it, so
        // the carry itself runs on the real solver.
        ASSERT_NO_FATAL_FAILURE(CarryLastBone());
        ASSERT_FALSE(SamePlaces(BonePlaces(), start)) << "the carried bone moved";
        tool->statuses = statuses;
        // Drops the steps recorded during the carry, leaving only those that ending the pull
        // makes.
        tool->stepValues.clear();
        end();
        // Hands the status back to the solver, so what is left of a script cannot steer a later
        // pull.
        tool->statuses.reset();
    }

    std::vector<Vector3> BonePlaces() const
    {
        std::vector<Vector3> places;
        for (u32 i = 0; i < kHoseBones; ++i)
            places.push_back(PlaceOf(Bone(hose.Get(), i)));
        return places;
    }

    // Compares positions only, to within a thousandth, so rounding in the solver or in undo does
    // not count as movement. Both lists need the same length, which BonePlaces ensures with one
    // entry per hose bone.
    static bool SamePlaces(const std::vector<Vector3>& a, const std::vector<Vector3>& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
        {
            if (!a[i].IsEqual(b[i], 1e-3f))
                return false;
        }
        return true;
    }

    bool InModel(Brick* placed) const { return scene->GetBricks().Contains(RefPointer<Brick>(placed)); }
};

TEST_F(ClickPullToolTest, AClickGrabsABrickOfAFlexiblePartOnly)
{
    EXPECT_EQ(view->GetCursorShape(), PullTool::GrabCursor);
    Click(ScreenOf(brick.Get()));
    EXPECT_FALSE(tool->IsPulling()) << "an ordinary brick is not pulled";
    EXPECT_TRUE(tool->GetAnchors().IsEmpty());
    Click(Vector2(2.0f, 2.0f));
    EXPECT_FALSE(tool->IsPulling()) << "nothing under the pointer";

    GrabBone(4);
    ASSERT_TRUE(tool->IsPulling());
    ASSERT_EQ(tool->GetAnchors().GetSize(), 1u);
    EXPECT_EQ(tool->GetAnchors()[0]->element, Bone(hose.Get(), 4));
    EXPECT_TRUE(tool->GetAnchors()[0]->GetSolverAnchor());
    // The view stays modal after the click, which lets the pull follow the pointer with no button
    // held.
    EXPECT_EQ(controls->GetModalControl(), static_cast<Control*>(view.Get()));
}

TEST_F(ClickPullToolTest, PointerMovesReAimTheGrabWithoutAButtonHeld)
{
    GrabBone(kHoseBones - 1);
    ASSERT_TRUE(tool->IsPulling());
    // The same solver anchor is read before and after the move, so its target must be changed in
    // place.
    AnchorPhysicsSolverAnchor* solverAnchor = tool->GetAnchors()[0]->GetSolverAnchor();
    ASSERT_TRUE(solverAnchor);
    const Vector3 before = solverAnchor->GetTargetTransformation().GetTranslation();
    MoveTo(ScreenOf(before + Vector3(0.0f, 0.0f, 1.5f)));
    EXPECT_GT((solverAnchor->GetTargetTransformation().GetTranslation() - before).GetLength(), 0.5f);
}

TEST_F(ClickPullToolTest, ASecondClickSettlesWithinTwentyStepsOrPutsEverythingBack)
{
    // The status is asked before each step. With {0, 0, 2} the tool steps twice and then finds the
    // constraints met; with {2} it takes no step at all. Nineteen zeros and a 2 still commit,
    // while an empty script runs through all twenty steps and puts the bones back.
    const struct
    {
        const char* name;
        std::deque<int> statuses;
        size_t steps;
        bool committed;
    } cases[] = {
        {"constraints met at once", {2}, 0, true},
        {"met after two steps", {0, 0, 2}, 2, true},
        {"met at the last try", std::deque<int>(19, 0), 19, true},
        {"come to rest unmet", {0, 1}, 1, false},
        {"still moving after twenty steps", {}, 20, false},
    };
    for (auto test : cases)
    {
        SCOPED_TRACE(test.name);
        // The table can fill a deque only with equal values, so the closing 2 is added here. That
        // is why the loop works on a copy of each case.
        if (test.committed && test.statuses.size() == 19)
            test.statuses.push_back(2);
        const u32 undoBefore = UndoCount();
        std::vector<Vector3> start;
        ASSERT_NO_FATAL_FAILURE(CarryAndEnd(
            test.statuses, [this] { Click(ScreenOf(PlaceOf(Bone(hose.Get(), kHoseBones - 1)))); }, start));

        // One comparison covers both the number of steps and the length of each.
        EXPECT_EQ(tool->stepValues, std::vector<float>(test.steps, ReleaseStep));
        EXPECT_FALSE(tool->IsPulling());
        EXPECT_TRUE(tool->GetAnchors().IsEmpty());
        EXPECT_TRUE(tool->GetHighlighted().IsEmpty());
        EXPECT_EQ(controls->GetModalControl(), nullptr);
        EXPECT_TRUE(InModel(hose.Get()));
        // The hose is in the model either way; only its bones tell a commit from a pull put back.
        EXPECT_EQ(SamePlaces(BonePlaces(), start), !test.committed);
        EXPECT_EQ(UndoCount(), undoBefore + (test.committed ? 1u : 0u));
        if (test.committed)
        {
            undo->Undo();
            EXPECT_TRUE(SamePlaces(BonePlaces(), start)) << "one step undoes the pull";
            // Undo leaves a step that could be redone; clearing it gives the next case an empty
            // stack.
            undo->Clear();
        }
    }
}

TEST_F(ClickPullToolTest, ACommittedPullOnTheRealSolverReinsertsTheHoseAsOneUndoStep)
{
    const std::vector<Vector3> start = BonePlaces();
    // No script is set here, so the click settles by the solver's own status and the tool's own
    // connections.
    ASSERT_NO_FATAL_FAILURE(CarryLastBone());
    Click(ScreenOf(PlaceOf(Bone(hose.Get(), kHoseBones - 1))));
    EXPECT_FALSE(tool->IsPulling());
    ASSERT_TRUE(InModel(hose.Get()));
    EXPECT_FALSE(SamePlaces(BonePlaces(), start));
    ASSERT_EQ(UndoCount(), 1u);
    undo->Undo();
    EXPECT_TRUE(SamePlaces(BonePlaces(), start));
}

TEST_F(ClickPullToolTest, TheGreenBoxesShowOnlyWhileTheConstraintsAreMetEachElementOnce)
{
    ASSERT_NO_FATAL_FAILURE(CarryLastBone());
    // The last bone would join the brick twice and the first bone once.
    PrimitiveElement* last = Bone(hose.Get(), kHoseBones - 1);
    PrimitiveElement* first = Bone(hose.Get(), 0);
    PrimitiveElement* other = ElementOf(brick.Get());
    Scene::ConnectionResult found;
    // The three connections name six elements but only three different ones. The highlight list
    // must keep each once, in the order first met: last, other, first.
    for (const auto& [a, b] : {std::pair{last, other}, std::pair{last, other}, std::pair{first, other}})
    {
        PrimitiveConnectionInfo connection;
        connection.elementA = a;
        connection.elementB = b;
        found.connections.Append(connection);
    }
    tool->connections = found;

    tool->statuses = std::deque<int>{0};
    Tick(1);
    EXPECT_TRUE(tool->GetHighlighted().IsEmpty()) << "still moving";

    // The second 2 is a spare: a further status query would still read met, where an exhausted
    // script would fall back to 0.
    tool->statuses = std::deque<int>{2, 2};
    Tick(1);
    EXPECT_EQ(tool->GetHighlighted(), (BasicArray<RefPointer<PrimitiveElement>>{RefPointer<PrimitiveElement>(last),
                                                                               RefPointer<PrimitiveElement>(other),
                                                                               RefPointer<PrimitiveElement>(first)}));
    RefPointer<RenderQueue> queue = Make<RenderQueue>(manager->GetRender(), 16);
    tool->OnRender(Matrix3D(), manager->GetRender(), queue.Get(), nullptr);
    // Six boxes would be queued if the repeated elements were not dropped.
    EXPECT_EQ(queue->GetList(RenderQueue::kOpaque).GetSize(), 3u) << "one box each";

    // The scripted connections are still set, so it is the status alone that empties the
    // highlights.
    tool->statuses = std::deque<int>{1};
    Tick(1);
    EXPECT_TRUE(tool->GetHighlighted().IsEmpty()) << "come to rest unmet";
    // The pull is still going on when the test ends, so tear-down runs on the tool's real answers
    // again.
    tool->statuses.reset();
    tool->connections.reset();
}

// Unlike a second click, Return keeps the carried bricks even where they connect to nothing.
TEST_F(ClickPullToolTest, ReturnEndsThePullAndKeepsWhatItMovedAsOneUndoStep)
{
    // The statuses and step counts match those of the second click, but here all three endings
    // keep the moved bones and add one undo step.
    const struct
    {
        const char* name;
        std::deque<int> statuses;
        size_t steps;
    } cases[] = {
        {"constraints met: connected", {2}, 0},
        {"come to rest unmet: kept where it is", {0, 1}, 1},
        {"still moving after twenty steps: kept where it is", {}, 20},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const u32 undoBefore = UndoCount();
        std::vector<Vector3> start;
        ASSERT_NO_FATAL_FAILURE(CarryAndEnd(test.statuses, [this] { PressKey(Key::Return); }, start));
        // Taken before any undo, so the redo below can be checked against the exact places where
        // the pull ended.
        const std::vector<Vector3> kept = BonePlaces();

        EXPECT_EQ(tool->stepValues, std::vector<float>(test.steps, ReleaseStep));
        EXPECT_FALSE(tool->IsPulling());
        EXPECT_TRUE(tool->GetAnchors().IsEmpty());
        EXPECT_TRUE(tool->GetHighlighted().IsEmpty());
        EXPECT_EQ(controls->GetModalControl(), nullptr);
        // Return ends the pull but not the tool, which stays current and ready for another grab.
        EXPECT_EQ(manager->GetCurrentTool(), tool.Get());
        EXPECT_TRUE(InModel(hose.Get()));
        EXPECT_FALSE(SamePlaces(kept, start)) << "what the pull moved stays";
        ASSERT_EQ(UndoCount(), undoBefore + 1);
        undo->Undo();
        EXPECT_TRUE(SamePlaces(BonePlaces(), start)) << "one step undoes the pull";
        undo->Redo();
        EXPECT_TRUE(SamePlaces(BonePlaces(), kept)) << "and redoes it";
        // Brings the hose back to its start before the stack is cleared, so the next case carries
        // it from the same places.
        undo->Undo();
        undo->Clear();
    }
}

TEST_F(ClickPullToolTest, LeavingTheToolOrEscapeDuringAPullPutsEverythingBackWithoutAnUndoStep)
{
    // Both ways out must cancel alike. Changing the tool comes first, as it leaves this tool
    // detached and the Escape round needs it attached again.
    for (bool escape : {false, true})
    {
        SCOPED_TRACE(escape ? "Escape" : "another tool");
        const std::vector<Vector3> start = BonePlaces();
        ASSERT_NO_FATAL_FAILURE(CarryLastBone());
        ASSERT_FALSE(SamePlaces(BonePlaces(), start));
        if (escape)
            PressKey(Key::Escape);
        else
            manager->SetCurrentTool(nullptr);
        EXPECT_FALSE(tool->IsPulling());
        EXPECT_TRUE(tool->GetAnchors().IsEmpty());
        EXPECT_EQ(controls->GetModalControl(), nullptr);
        EXPECT_TRUE(SamePlaces(BonePlaces(), start));
        // The stack stays empty in both rounds, so a cancelled pull leaves nothing behind to undo.
        EXPECT_EQ(UndoCount(), 0u);
        if (!escape)
            Attach(tool.Get());
    }
}

} // namespace
} // namespace VARO
