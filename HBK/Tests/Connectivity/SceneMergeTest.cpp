/*
 * Checks that merging one scene into another moves its content over instead of copying it. A drag
 * scene is filled with bricks, the model scene is asked where they would connect, and the merge
 * applies that answer to everything in the drag scene. Afterwards the tests compare object
 * identities, physics bodies and joints, groups and behaviours on both sides. An observer on each
 * scene records what was announced, and is usually made to forget the setup just before the merge.
 */
#include "Connectivity/BrickGroup.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "LibrarySceneSupport.h"
#include "Support/FakePhysics/FakeConnection.h"
#include "Support/FakePhysics/FakePhysicsScene.h"
#include "Support/FakePhysics/FakeRigidElement.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO::Testing {
namespace {


// Records what a scene tells its observers.
struct RecordingObserver : SceneObserver
{
    // The list of changed rigid elements has no name and is not recorded; only arrivals and
    // departures are.
    void OnElementsChanged() override { ++elementsChanged; }
    void OnRigidElementsChanged(const BasicArray<RigidElement*>& newElements, const BasicArray<RigidElement*>&,
                                const BasicArray<RigidElement*>& removedElements) override
    {
        added.insert(added.end(), newElements.begin(), newElements.end());
        removed.insert(removed.end(), removedElements.begin(), removedElements.end());
    }
    void OnBrickGroupsChanged(const BasicArray<RefPointer<BrickGroup>>& addedGroups,
                              const BasicArray<RefPointer<BrickGroup>>&,
                              const BasicArray<RefPointer<BrickGroup>>&,
                              const BasicArray<RefPointer<BrickGroup>>& removedGroups) override
    {
        // Stored as plain pointers and used for comparing identity and order, so the record does
        // not keep a group alive.
        for (const RefPointer<BrickGroup>& group : addedGroups)
            groupsAdded.push_back(group.Get());
        for (const RefPointer<BrickGroup>& group : removedGroups)
            groupsRemoved.push_back(group.Get());
    }
    // Forgets what was heard so far.
    void Forget()
    {
        elementsChanged = 0;
        added.clear();
        removed.clear();
        groupsAdded.clear();
        groupsRemoved.clear();
    }
    int elementsChanged = 0;
    std::vector<RigidElement*> added;
    std::vector<RigidElement*> removed;
    std::vector<BrickGroup*> groupsAdded;
    std::vector<BrickGroup*> groupsRemoved;
};

// Only the name is set in the record; the rest keeps its defaults.
RefPointer<Behavior> MakeBehavior(const char* name)
{
    StorageScene2::Behavior record;
    record.name = String(name);
    return Make<Behavior>(record);
}

// The model scene (world) and a drag scene on the same creator, as the building view
// keeps them.
class SceneMergeTest : public ::testing::Test
{
protected:
    SceneMergeTest() : drag(world.creator->CreateSceneWithPhysics(nullptr)) {}

    // Puts a brick into the drag scene, standing on its own or joined to what it touches.
    RefPointer<Brick> PutDragged(u32 design, const Matrix3D& placement)
    {
        // The brick comes from the shared world but is inserted into the drag scene. The test
        // insertion fills in the connections that Insert then uses, so it has to run first.
        RefPointer<Brick> brick = world.Make(design, placement);
        Scene::ConnectionResult result;
        EXPECT_TRUE(drag->TestInsertWithConnections(brick.Get(), Matrix3D(), result));
        drag->Insert(brick.Get(), result);
        return brick;
    }

    // Where the element of the dragged brick would connect in the model at placement.
    Scene::ConnectionResult PlacementOf(Brick* brick, const Matrix3D& placement)
    {
        Matrix3D elementWorld;
        world.ElementOf(brick)->GetTransformation(elementWorld);
        Scene::ConnectionResult result;
        // The placement is applied on top of where the element now stands in the drag scene, which
        // gives its position in the model after the move.
        EXPECT_TRUE(world.scene->CanConnect(world.ElementOf(brick), placement * elementWorld, result));
        // Merge takes the movement of the whole drag scene, not the target of this one element, so
        // the placement itself is stored.
        result.transformation = placement;
        return result;
    }

    // The cast is unchecked and holds only because the scenes here run on the fake physics.
    static FakePhysicsScene& PhysicsOf(Scene* scene)
    {
        return *static_cast<FakePhysicsScene*>(scene->GetPhysicsScene());
    }

    // Takes the elements from the scene it is given, so either scene can be checked.
    std::vector<std::string> Faults(Scene& scene)
    {
        std::vector<PrimitiveElement*> placed;
        for (const RefPointer<PrimitiveElement>& element : scene.GetPrimitiveElements())
            placed.push_back(element.Get());
        return ConnectivityInvariants::Check(scene, placed);
    }

    // Asks each list besides the scene's own answer, so a group or behaviour left behind fails the
    // test too.
    static bool IsEmpty(const Scene& scene)
    {
        return scene.IsEmpty() && scene.GetBricks().IsEmpty() && scene.GetPrimitiveElements().IsEmpty() &&
               scene.GetGroups().IsEmpty() && scene.GetBehaviors().IsEmpty() && scene.GetBehaviorsInUse().IsEmpty();
    }

    void SetUp() override
    {
        model.Connect(world.scene.Get());
        dragged.Connect(drag.Get());
    }
    void ForgetWhatWasHeard()
    {
        model.Forget();
        dragged.Forget();
    }
    // Runs before the fixture's members are destroyed, so both scenes still exist when the
    // observers let go of them.
    void TearDown() override
    {
        model.Disconnect();
        dragged.Disconnect();
    }

    // Declared before the drag scene because its creator makes that scene in the constructor.
    LibraryScene world;
    RefPointer<Scene> drag;
    RecordingObserver model;
    RecordingObserver dragged;
};

// Merging a scene into itself must return without even a notification. Merging an empty scene
// still opens and closes an update on both sides, so each observer hears one change, but no rigid
// element is added.
TEST_F(SceneMergeTest, MergingItselfOrAnEmptySceneOnlyRunsTheBrackets)
{
    world.Put(Brick2x4, At(Vector3()));

    ForgetWhatWasHeard();
    world.scene->Merge(world.scene.Get(), Scene::ConnectionResult{At(Vector3(1, 0, 0)), {}});
    EXPECT_EQ(model.elementsChanged, 0) << "merging itself does nothing";
    EXPECT_EQ(world.scene->GetBricks().GetSize(), 1u);

    world.scene->Merge(drag.Get(), Scene::ConnectionResult{At(Vector3(1, 0, 0)), {}});
    EXPECT_EQ(model.elementsChanged, 1);
    EXPECT_EQ(dragged.elementsChanged, 1);
    EXPECT_TRUE(model.added.empty());
    EXPECT_EQ(world.scene->GetBricks().GetSize(), 1u);
    // Depths of zero show that each opened bracket was closed again, in both scenes and in the
    // model's physics.
    EXPECT_EQ(world.scene->GetUpdateDepth(), 0u);
    EXPECT_EQ(drag->GetUpdateDepth(), 0u);
    EXPECT_EQ(world.scene->GetPhysicsScene()->GetUpdateDepth(), 0u);
    EXPECT_EQ(Faults(*world.scene), std::vector<std::string>{});
}

// The drag scene holds a stack of two bricks and a single one beside it. Lifted by one brick
// height, the stack lands on the base and welds to it, while the single brick touches nothing and
// keeps its rigid element.
TEST_F(SceneMergeTest, MergeMovesTheBodiesAndConnectsAlongThePlacement)
{
    RefPointer<Brick> base = world.Put(Brick2x4, At(Vector3()));
    RefPointer<Brick> apart = world.Put(Brick1x1, At(Vector3(9, 0, 0)));
    RefPointer<Brick> lower = PutDragged(Brick2x4, At(Vector3()));
    RefPointer<Brick> upper = PutDragged(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    RefPointer<Brick> single = PutDragged(Brick1x1, At(Vector3(0, 0, 4)));
    RigidElement* stack = world.RigidOf(lower.Get());
    RigidElement* alone = world.RigidOf(single.Get());
    ASSERT_EQ(stack, world.RigidOf(upper.Get()));

    // Dropped onto the base's studs.
    const Matrix3D placement = At(Vector3(0, BrickHeight, 0));
    const Scene::ConnectionResult result = PlacementOf(lower.Get(), placement);
    // Without a connection found here, the stack would arrive loose and the weld checks below
    // would mean nothing.
    ASSERT_FALSE(result.connections.IsEmpty());
    ForgetWhatWasHeard();
    world.scene->Merge(drag.Get(), result);

    EXPECT_TRUE(IsEmpty(*drag));
    EXPECT_TRUE(PhysicsOf(drag.Get()).GetElements().IsEmpty()) << "no body stays behind";
    EXPECT_EQ(dragged.removed, (std::vector<RigidElement*>{stack, alone}));
    std::vector<Brick*> bricks;
    for (const RefPointer<Brick>& brick : world.scene->GetBricks())
        bricks.push_back(brick.Get());
    // The model's own bricks stay in front, and the merged ones follow in the order they had in
    // the drag scene.
    EXPECT_EQ(bricks, (std::vector<Brick*>{base.Get(), apart.Get(), lower.Get(), upper.Get(), single.Get()}));
    EXPECT_EQ(world.scene->GetPrimitiveElements().GetSize(), 5u);

    EXPECT_EQ(world.RigidOf(lower.Get()), world.RigidOf(base.Get())) << "the stack welds onto the base";
    EXPECT_EQ(world.RigidOf(upper.Get()), world.RigidOf(base.Get()));
    EXPECT_EQ(world.RigidOf(single.Get()), alone) << "what does not connect keeps its rigid element";
    // These are the base with the stack, the brick standing apart and the single brick.
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 3u);
    EXPECT_TRUE(PhysicsOf(world.scene.Get()).GetElements().Contains(alone->GetPhysicsElement()));
    EXPECT_EQ(std::count(model.added.begin(), model.added.end(), alone), 1);
    // The same placement moves all three: the upper brick goes from one brick height to two, and
    // the single one from (0, 0, 4) to one brick height above it.
    for (const auto& [brick, at] : {std::pair{lower.Get(), Vector3(0, BrickHeight, 0)},
                                    std::pair{upper.Get(), Vector3(0, 2 * BrickHeight, 0)},
                                    std::pair{single.Get(), Vector3(0, BrickHeight, 4)}})
    {
        Matrix3D moved;
        world.ElementOf(brick)->GetTransformation(moved);
        EXPECT_TRUE((moved.GetTranslation() - at).IsNearZero()) << moved.GetTranslation().y;
    }
    EXPECT_EQ(PhysicsOf(world.scene.Get()).GetElements().GetSize(), 3u) << "one body per rigid element";
    EXPECT_EQ(Faults(*world.scene), std::vector<std::string>{});
}

// The joint between two rigid elements is the same object before and after the merge, but its
// physics side belongs to one physics scene and has to be made anew in the model's. The helper
// counts show the move: none stays in the drag physics and one stands in the model's.
TEST_F(SceneMergeTest, AMergedHingeGetsItsJointRebuiltBetweenTheMovedBodies)
{
    RefPointer<Brick> base = PutDragged(HingeBase, At(Vector3()));
    RefPointer<Brick> top = PutDragged(HingeTop, TopOnBase(At(Vector3())));
    RigidElement* baseRigid = world.RigidOf(base.Get());
    RigidElement* topRigid = world.RigidOf(top.Get());
    ASSERT_NE(baseRigid, topRigid);
    RigidConnection* joint = baseRigid->FindConnection(topRigid);
    ASSERT_NE(joint, nullptr);
    ASSERT_EQ(joint->GetPhysicsType(), PhysicsConnectionType::Hinge);
    ASSERT_FALSE(PhysicsOf(drag.Get()).GetHelpers().IsEmpty());
    // Read before the merge, since the placement is later applied to this value to get the
    // expected position.
    Matrix3D baseBefore;
    baseRigid->GetWorldTransformation(baseBefore);

    const Matrix3D placement = At(Vector3(6, 0, 2), 0.5f);
    // No connections are passed, so the hinge pair arrives on its own and the joint checked below
    // is the one it brought along.
    world.scene->Merge(drag.Get(), Scene::ConnectionResult{placement, {}});

    ASSERT_EQ(baseRigid->FindConnection(topRigid), joint);
    ASSERT_EQ(topRigid->FindConnection(baseRigid), joint);
    auto* hinge = dynamic_cast<FakeHingeConnection*>(joint->GetPhysicsConnection());
    ASSERT_NE(hinge, nullptr) << "the hinge has a physics joint again";
    EXPECT_EQ(hinge->GetHelperScene(), world.scene->GetPhysicsScene());
    // Compared with the joint's own two sides, as the test does not assume whether the base or the
    // top comes first.
    EXPECT_EQ(hinge->GetFirstElement(), joint->GetRigidA()->GetPhysicsElement());
    EXPECT_EQ(hinge->GetSecondElement(), joint->GetRigidB()->GetPhysicsElement());
    EXPECT_TRUE(hinge->hasConstraint) << "built when the model's physics bracket closed";
    EXPECT_TRUE(PhysicsOf(drag.Get()).GetHelpers().IsEmpty());
    EXPECT_EQ(PhysicsOf(world.scene.Get()).GetHelpers().GetSize(), 1u);
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 1u);
    EXPECT_EQ(baseRigid->GetHingedElement(), topRigid->GetHingedElement());
    EXPECT_EQ(baseRigid->GetScene(), world.scene.Get());

    Matrix3D baseAfter;
    baseRigid->GetWorldTransformation(baseAfter);
    // The distance is squared, so the limit of 1e-8 allows an offset of 0.0001.
    EXPECT_TRUE(TranslationDistanceSquared(baseAfter, placement * baseBefore) < 1e-8f);
    auto* body = static_cast<FakeRigidElement*>(baseRigid->GetPhysicsElement());
    EXPECT_TRUE(body->hasBody) << "rebuilt in the model's physics";
    EXPECT_EQ(Faults(*world.scene), std::vector<std::string>{});

    // The joint still turns.
    EXPECT_TRUE(hinge->Change(true, 0.25f));
    EXPECT_FLOAT_EQ(hinge->GetAngle(), 0.25f);
}

// The outer group is made from both parts, and the inner one then takes b's part under it. After
// the merge the same group objects must belong to the model with their nesting intact.
TEST_F(SceneMergeTest, GroupsAndBehavioursMoveWithTheContent)
{
    RefPointer<Brick> a = PutDragged(Brick1x1, At(Vector3()));
    RefPointer<Brick> b = PutDragged(Brick1x1, At(Vector3(3, 0, 0)));
    BasicArray<Part*> both;
    both.Append(a->GetParts()[0].Get());
    both.Append(b->GetParts()[0].Get());
    BrickGroup* outer = drag->CreateBrickGroup(nullptr, both);
    BasicArray<Part*> one;
    one.Append(b->GetParts()[0].Get());
    BrickGroup* inner = drag->CreateBrickGroup(outer, one);
    ASSERT_NE(inner, nullptr);
    StorageScene2::Behavior record;
    record.name = String("sceneWide");
    BasicArray<StorageScene2::Behavior> records;
    records.Append(record);
    // Loaded behaviours are built from records, so the test can find this one again only by name;
    // the registered one below is compared by identity.
    drag->LoadBehaviors(records);
    RefPointer<Behavior> used = MakeBehavior("used");
    drag->RegisterBehavior(used.Get());

    ForgetWhatWasHeard();
    world.scene->Merge(drag.Get(), Scene::ConnectionResult{At(Vector3(0, 0, 5)), {}});

    EXPECT_TRUE(IsEmpty(*drag));
    // The scene lists outer alone, and inner is reached through its parent. The observer, in
    // contrast, hears of both, the parent first.
    ASSERT_EQ(world.scene->GetGroups().GetSize(), 1u);
    EXPECT_EQ(world.scene->GetGroups()[0].Get(), outer);
    EXPECT_EQ(outer->GetScene(), world.scene.Get());
    EXPECT_EQ(inner->GetScene(), world.scene.Get());
    EXPECT_EQ(inner->GetParent(), outer);
    EXPECT_EQ(b->GetParts()[0]->GetGroup(), inner);
    EXPECT_EQ(model.groupsAdded, (std::vector<BrickGroup*>{outer, inner}));
    EXPECT_EQ(dragged.groupsRemoved.size(), 2u);
    ASSERT_EQ(world.scene->GetBehaviors().GetSize(), 1u);
    EXPECT_EQ(world.scene->GetBehaviors()[0]->GetName(), String("sceneWide"));
    ASSERT_EQ(world.scene->GetBehaviorsInUse().GetSize(), 1u);
    EXPECT_EQ(world.scene->GetBehaviorsInUse()[0].Get(), used.Get());
}

} // namespace
} // namespace VARO::Testing
