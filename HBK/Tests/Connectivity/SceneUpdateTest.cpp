/*
 * Checks what a scene tells its observers, in which order and at what moment. The fixture places
 * one-brick structures into a scene on a fake physics, and its recording observers write what they
 * hear into one shared journal that the tests compare as text. Edits are collected between
 * BeginUpdate and EndUpdate and told when the outermost bracket closes, so most tests open a
 * bracket, edit, close it and then read the journal. The later tests look at clearing and
 * releasing the scene, solver calls, the visual debugger and the bounding box.
 */
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneObserver.h"
#include "Connectivity/SceneTestSupport.h"
#include "ConnectionFields/VisualDebugger.h"
#include "Support/FakePhysics/FakeSolver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using Journal = std::vector<std::string>;

// Bounds of 0.8 by 0.96 by 0.8 that stand on y = 0. The bounding box test relies on these numbers,
// so a change here has to be carried over there.
const char* const brickBody = R"(
  <Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>
  <Collision><Box sX="0.39" sY="0.47" sZ="0.39" ty="0.48"/></Collision>)";

// Writes every notification into a journal, named, with the list sizes.
class RecordingObserver : public SceneObserver
{
public:
    RecordingObserver(const std::string& observerName, Journal* events) : name(observerName), journal(events) {}

    void OnElementsMoved() override { Record("moved"); }
    void OnElementsChanged() override { Record("elements"); }
    // Entries read "name rigid added changed removed", so "a rigid 2 0 0" means two new elements
    // and nothing else.
    void OnRigidElementsChanged(const BasicArray<RigidElement*>& added, const BasicArray<RigidElement*>& changed,
                                const BasicArray<RigidElement*>& removed) override
    {
        // These are plain pointers that hold nothing. After the notification a removed element may
        // be gone, so tests may compare the pointers in lastRemoved but must not follow them.
        lastAdded = added;
        lastChanged = changed;
        lastRemoved = removed;
        // The count has to be read here, inside the notification, because the scene may drop its
        // last reference as soon as the observers were told.
        for (RigidElement* element : removed)
            removedWereAlive.push_back(element->GetRefCount() > 0);
        Record("rigid " + std::to_string(added.GetSize()) + " " + std::to_string(changed.GetSize()) + " " +
               std::to_string(removed.GetSize()));
        // Runs after the entry is written, so whatever the hook causes, such as a disconnect,
        // stands behind it in the journal.
        if (onRigid)
            onRigid();
    }
    void OnBrickGroupsChanged(const BasicArray<RefPointer<BrickGroup>>& added,
                              const BasicArray<RefPointer<BrickGroup>>& changed,
                              const BasicArray<RefPointer<BrickGroup>>& topLevelChanged,
                              const BasicArray<RefPointer<BrickGroup>>& removed) override
    {
        // The order is fixed: 0 added, 1 changed, 2 top level changed, 3 removed.
        // GroupListsFollowTheirRules compares by these positions. The copies hold references, so a
        // removed group stays alive until the next group notification replaces them.
        groupLists = {added, changed, topLevelChanged, removed};
        Record("groups");
    }
    void OnDisconnect(Scene*) override { Record("disconnect"); }

    BasicArray<RigidElement*> lastAdded;
    BasicArray<RigidElement*> lastChanged;
    BasicArray<RigidElement*> lastRemoved;
    std::vector<bool> removedWereAlive;
    std::vector<BasicArray<RefPointer<BrickGroup>>> groupLists;
    // Optional hook for a test that wants to act in the middle of a notification; empty means
    // nothing is run.
    std::function<void()> onRigid;

private:
    void Record(const std::string& event) { journal->push_back(name + " " + event); }

    std::string name;
    Journal* journal;
};

// GoogleTest builds a new fixture for each test, so journal, scene and observers start out empty.
// The brick database behind them is shared by the whole run.
class SceneUpdateTest : public ::testing::Test
{
protected:
    // The returned pointer is borrowed from the observers list, which keeps the observer alive
    // until the fixture goes, even after it has disconnected. The order of the calls is the order
    // of connection, which several expected journals depend on.
    RecordingObserver* Watch(const std::string& name)
    {
        observers.push_back(Make<RecordingObserver>(name, &journal));
        observers.back()->Connect(world.scene.Get());
        return observers.back().Get();
    }

    // Puts a brick into a hinged element of its own, shifted along x. With a half width of 0.4,
    // bricks placed 2 apart leave a gap of 1.2.
    RigidElement* PlaceBrick(float x)
    {
        Matrix3D at;
        at.SetTranslation(Vector3(x, 0, 0));
        RefPointer<PrimitiveElement> element(world.creator->CreatePrimitiveElement(primitive.Get(), 0, at));
        return world.Place(element.Get());
    }

    // Declared first and so destroyed last: the observers keep a plain pointer to it and may still
    // write a disconnect while the observers and the scene are torn down.
    Journal journal;
    SceneWorld world;
    RefPointer<Primitive> primitive = MakePrimitive(3005, brickBody);
    std::vector<RefPointer<RecordingObserver>> observers;
};

TEST_F(SceneUpdateTest, OnlyTheOutermostEndUpdateNotifiesOnceInOrder)
{
    Watch("a");
    world.scene->BeginUpdate();
    world.scene->BeginUpdate();
    PlaceBrick(0);
    RigidElement* second = PlaceBrick(2);
    // Takes the depth from 2 to 1, so the edits stay pending and the journal is still empty.
    world.scene->EndUpdate();
    EXPECT_TRUE(journal.empty());
    // The element is new in this same bracket, so the mark adds nothing to the changed list: the
    // entry below is "2 0 0" and not "2 1 0".
    world.scene->MarkRigidElementChanged(second);
    RefPointer<BrickGroup> group(world.creator->CreateBrickGroup(world.scene.Get()));
    world.scene->MarkGroupAdded(group.Get());
    world.scene->EndUpdate();

    EXPECT_EQ(journal, (Journal{"a elements", "a rigid 2 0 0", "a groups"}));
    // Everything was told: a further bracket says nothing.
    journal.clear();
    world.scene->BeginUpdate();
    world.scene->EndUpdate();
    EXPECT_TRUE(journal.empty());
}

TEST_F(SceneUpdateTest, AnUpdateScopeEndsItsBracketOnEveryWayOutAndANullOneHoldsNothing)
{
    Watch("a");
    // The early return skips the checks inside the lambda; that way out is judged by the depth and
    // the journal after the call.
    const auto placeInScope = [&](bool leaveEarly) {
        Scene::UpdateScope update(world.scene.Get());
        Scene::UpdateScope none(nullptr);
        PlaceBrick(0);
        if (leaveEarly)
            return;
        // A depth of 1 with two scopes alive shows that the null scope opened no bracket.
        EXPECT_EQ(world.scene->GetUpdateDepth(), 1u);
        EXPECT_TRUE(journal.empty());
    };
    for (const bool leaveEarly : {false, true})
    {
        // The scene keeps the brick of the first round, but the second round still reports one
        // added element, since that brick was already told.
        journal.clear();
        placeInScope(leaveEarly);
        EXPECT_EQ(world.scene->GetUpdateDepth(), 0u) << leaveEarly;
        EXPECT_EQ(journal, (Journal{"a elements", "a rigid 1 0 0"})) << leaveEarly;
    }
}

TEST_F(SceneUpdateTest, RigidElementListsRecordEachElementOnceAndForgetWhatCameAndWent)
{
    RecordingObserver* observer = Watch("a");
    RigidElement* kept = PlaceBrick(0);
    RigidElement* changed = PlaceBrick(2);
    RigidElement* removed = PlaceBrick(4);
    // An empty bracket flushes anything the placing left pending, so the first row starts with
    // empty lists.
    world.scene->BeginUpdate();
    world.scene->EndUpdate();
    journal.clear();

    struct Step
    {
        const char* name;
        std::function<void()> edit;
        Journal expected;
    };
    // Each row is one bracket.
    const Step steps[] = {
        {"changed twice is listed once",
         [&] {
             world.scene->MarkRigidElementChanged(changed);
             world.scene->MarkRigidElementChanged(changed);
         },
         {"a rigid 0 1 0"}},
        {"new then changed is only new",
         [&] { world.scene->MarkRigidElementChanged(PlaceBrick(6)); },
         {"a elements", "a rigid 1 0 0"}},
        {"new then removed is listed nowhere",
         [&] {
             // Held here as the structure would hold it.
             RefPointer<RigidElement> passing(world.scene->CreateRigidElement(Matrix3D()));
             // The element came and went inside one bracket, so no observer ever knew it and the
             // journal is expected to stay empty.
             world.scene->MarkRigidElementRemoved(passing.Get());
         },
         {}},
        {"changed then removed is only removed",
         [&] {
             world.scene->MarkRigidElementChanged(removed);
             // Removal outweighs the earlier change, and the second mark is not counted again: "0
             // 0 1".
             world.scene->MarkRigidElementRemoved(removed);
             world.scene->MarkRigidElementRemoved(removed);
         },
         {"a rigid 0 0 1"}},
        {"no edit, no notification", [] {}, {}},
    };
    // The rows share one scene and run in order. Clearing the journal after each keeps its entry
    // from showing up in the next row.
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        world.scene->BeginUpdate();
        step.edit();
        world.scene->EndUpdate();
        EXPECT_EQ(journal, step.expected);
        journal.clear();
    }
    // The last row notifies nobody, so lastRemoved still holds the list of the row before it.
    EXPECT_TRUE(observer->lastRemoved.Contains(removed));
    EXPECT_FALSE(observer->lastRemoved.Contains(kept));
}

TEST_F(SceneUpdateTest, RemovedRigidElementsLiveUntilTheObserversWereTold)
{
    RecordingObserver* observer = Watch("a");
    world.scene->BeginUpdate();
    RefPointer<HingedElement> hinged = Make<HingedElement>(world.scene.Get());
    RigidElement* rigid = world.scene->CreateRigidElement(Matrix3D());
    hinged->AddRigidElement(rigid);
    // Closing this bracket makes the element known to the observers. If it were removed in the
    // bracket that created it, it would be listed nowhere and there would be no notification to
    // check.
    world.scene->EndUpdate();

    world.scene->BeginUpdate();
    world.scene->MarkRigidElementRemoved(rigid);
    // The structure lets go of it; the scene's removed list still holds it.
    hinged->ReleaseRigidElements();
    // With the structure's reference gone, a body still in the physics scene shows that the
    // removed list keeps the element alive.
    EXPECT_EQ(world.PhysicsScene().GetElements().GetSize(), 1u);
    world.scene->EndUpdate();

    ASSERT_EQ(observer->removedWereAlive.size(), 1u);
    EXPECT_TRUE(observer->removedWereAlive[0]);
    // Once everybody heard of it, it is gone, and its body left the physics scene.
    EXPECT_TRUE(world.PhysicsScene().GetElements().IsEmpty());
}

TEST_F(SceneUpdateTest, AnObserverThatLeavesDuringANotificationDoesNotSilenceTheOthers)
{
    RecordingObserver* first = Watch("a");
    Watch("b");
    Watch("c");
    // The observer leaves while the scene is walking its observers. The fixture's reference keeps
    // it alive until its own callback has returned.
    first->onRigid = [first] { first->Disconnect(); };
    world.scene->BeginUpdate();
    PlaceBrick(0);
    world.scene->EndUpdate();

    // One kind of notification goes to all observers before the next kind starts. The goodbye of
    // "a" falls inside its own rigid notification, and "b" and "c" are still reached after it.
    EXPECT_EQ(journal, (Journal{"a elements", "b elements", "c elements", "a rigid 1 0 0", "a disconnect",
                                "b rigid 1 0 0", "c rigid 1 0 0"}));
}

// The test holds the primitive element itself, so it outlives the cleared structure and must not
// go on pointing at the rigid element that held it.
TEST_F(SceneUpdateTest, AClearedSceneLeavesNoPrimitiveInADeadBody)
{
    Matrix3D at;
    RefPointer<PrimitiveElement> element(world.creator->CreatePrimitiveElement(primitive.Get(), 0, at));
    world.Place(element.Get());
    // Without this the check after Clear could pass for an element that never had a rigid element.
    ASSERT_NE(element->GetPhysicsElement()->GetRigidElement(), nullptr);
    world.scene->Clear();
    EXPECT_EQ(element->GetPhysicsElement()->GetRigidElement(), nullptr);
    EXPECT_TRUE(world.PhysicsScene().GetElements().IsEmpty());
    EXPECT_TRUE(world.scene->IsEmpty());
}

TEST_F(SceneUpdateTest, TheLastReleaseTellsEveryObserverGoodbyeLastConnectedFirst)
{
    Watch("a");
    Watch("b");
    PlaceBrick(0);
    journal.clear();
    // Gives up the last reference. The brick still in the scene brings no removal entry; the
    // observers just hear the goodbyes, in reverse order of connection.
    world.scene = nullptr;
    EXPECT_EQ(journal, (Journal{"b disconnect", "a disconnect"}));
    EXPECT_EQ(observers[0]->GetSubject(), nullptr);
}

TEST_F(SceneUpdateTest, SolverCallsWithoutASolverAnswerAtOnceAndTellNobody)
{
    Watch("a");
    EXPECT_EQ(world.scene->RunSolver(0.01f), SolverStatus::NoSolver);
    EXPECT_FALSE(world.scene->StopSolver(true));
    EXPECT_TRUE(journal.empty());

    auto* solver = new FakeSolver(&world.PhysicsScene(), nullptr, nullptr);
    world.PhysicsScene().SetActiveSolver(solver);
    EXPECT_EQ(world.scene->RunSolver(0.01f), SolverStatus::Running);
    EXPECT_TRUE(world.scene->StopSolver(true));
    // The two calls with a solver in place leave two "moved" entries, while the same calls without
    // one left none.
    EXPECT_EQ(journal, (Journal{"a moved", "a moved"}));
}

TEST_F(SceneUpdateTest, GroupListsFollowTheirRules)
{
    RecordingObserver* observer = Watch("a");
    RefPointer<BrickGroup> parent(world.creator->CreateBrickGroup(world.scene.Get()));
    RefPointer<BrickGroup> child(world.creator->CreateBrickGroup(world.scene.Get()));
    world.scene->BeginUpdate();
    world.scene->MarkGroupAdded(parent.Get());
    world.scene->AddTopLevelGroup(parent.Get());
    child->SetParentGroup(parent.Get());
    // From here the parent is a known top level group with one child, so the rows below see only
    // their own edits.
    world.scene->EndUpdate();
    journal.clear();

    using List = BasicArray<RefPointer<BrickGroup>>;
    RefPointer<BrickGroup> fresh(world.creator->CreateBrickGroup(world.scene.Get()));
    RefPointer<BrickGroup> passing(world.creator->CreateBrickGroup(world.scene.Get()));
    struct Step
    {
        const char* name;
        // False leaves the edit outside any bracket, where SetParentGroup has to notify by itself.
        bool bracketed;
        std::function<void()> edit;
        std::vector<List> expected;
    };
    const Step steps[] = {
        {"added then changed is only added", true,
         [&] {
             world.scene->MarkGroupAdded(fresh.Get());
             world.scene->MarkGroupChanged(fresh.Get());
             world.scene->MarkGroupTopLevelChanged(fresh.Get());
         },
         {List{fresh}, List{}, List{}, List{}}},
        {"added then removed is only removed", true,
         [&] {
             world.scene->MarkGroupAdded(passing.Get());
             // Groups differ from rigid elements here: a group added and removed in one bracket is
             // still told as removed, where a rigid element would vanish from all lists.
             world.scene->MarkGroupRemoved(passing.Get());
         },
         {List{}, List{}, List{}, List{passing}}},
        {"moved to the top level outside a bracket names it and its former parent", false,
         [&] { child->SetParentGroup(nullptr); },
         {List{}, List{parent}, List{child}, List{}}},
        {"moved back under the parent names it again", false,
         [&] { child->SetParentGroup(parent.Get()); },
         {List{}, List{parent}, List{child}, List{}}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        if (step.bracketed)
            world.scene->BeginUpdate();
        step.edit();
        if (step.bracketed)
            world.scene->EndUpdate();
        // Asserted before the lists are read, since without a notification groupLists would be
        // empty or left from the row before.
        ASSERT_EQ(journal, (Journal{"a groups"}));
        ASSERT_EQ(observer->groupLists.size(), 4u);
        for (u32 list = 0; list < 4; ++list)
            EXPECT_TRUE(observer->groupLists[list] == step.expected[list]) << "list " << list;
        journal.clear();
    }
    // The child ended up under its parent again, and the other two groups were only marked and not
    // entered as top level groups, so the parent alone remains.
    EXPECT_EQ(world.scene->GetGroups().GetSize(), 1u);
    EXPECT_EQ(world.scene->GetGroups()[0], parent);
}

// A debugger that records the sections it was asked to clear.
class RecordingDebugger : public VisualDebugger
{
public:
    // Counts references without deleting at zero, because the tests keep the debugger on the
    // stack.
    void AddRef() override { ++count; }
    void Release() override { --count; }
    u32 AddPoint(u32, u32 id, const Vector3&, const Color&, float) override { return id; }
    u32 AddLine(u32, u32 id, const Vector3&, const Vector3&, const Color&) override { return id; }
    u32 AddTriangle(u32, u32 id, const Vector3&, const Vector3&, const Vector3&, const Color&) override { return id; }
    void RemoveShape(u32, u32) override {}
    u32 CreateShapeId(u32) override { return 0; }
    void ClearSection(u32 section) override { cleared.push_back(section); }
    void ClearAll() override {}

    int count = 0;
    std::vector<u32> cleared;
};

TEST_F(SceneUpdateTest, TheOutermostBeginUpdateClearsTheScenesDebugShapes)
{
    RecordingDebugger debugger;
    world.scene->SetVisualDebugger(&debugger);
    EXPECT_EQ(debugger.count, 1);
    world.scene->BeginUpdate();
    world.scene->BeginUpdate();
    world.scene->EndUpdate();
    world.scene->EndUpdate();
    // Two brackets were opened but one section was cleared, so the inner BeginUpdate left the
    // shapes alone.
    EXPECT_EQ(debugger.cleared, (std::vector<u32>{0x6D736462}));
    // The debugger is a local and dies before the fixture's scene, so it has to be taken out
    // first.
    world.scene->SetVisualDebugger(nullptr);
    EXPECT_EQ(debugger.count, 0);
}

TEST_F(SceneUpdateTest, ConnectionFieldsReachTheDebuggerOfTheirElementsScene)
{
    RecordingDebugger debugger;
    Matrix3D at;
    RefPointer<PrimitiveElement> element(world.creator->CreatePrimitiveElement(primitive.Get(), 0, at));
    ConnectionFieldContext* context = element.Get();
    EXPECT_EQ(context->GetVisualDebugger(), nullptr);
    world.Place(element.Get());
    // Still null because the scene has no debugger yet. Setting one afterwards reaches the element
    // already placed, so the answer follows the scene's current state.
    EXPECT_EQ(context->GetVisualDebugger(), nullptr);
    world.scene->SetVisualDebugger(&debugger);
    EXPECT_EQ(context->GetVisualDebugger(), &debugger);
    world.scene->SetVisualDebugger(nullptr);
}

TEST_F(SceneUpdateTest, AnEmptySceneHasTheZeroBoxAndAFilledOneTheUnionOfItsElements)
{
    BoundingBox box;
    world.scene->GetBoundingBox(box, true);
    EXPECT_EQ(box.min, Vector3());
    EXPECT_EQ(box.max, Vector3());
    EXPECT_TRUE(world.scene->IsEmpty());

    PlaceBrick(0);
    PlaceBrick(2);
    world.scene->GetBoundingBox(box, true);
    EXPECT_EQ(box.min, Vector3(-0.4f, 0, -0.4f));
    // The brick at x = 2 gives 2 + 0.4 = 2.4 and the one at x = 0 gives the minimum of -0.4;
    // height and depth are the same for both.
    EXPECT_EQ(box.max, Vector3(2.4f, 0.96f, 0.4f));
}

} // namespace
} // namespace VARO
