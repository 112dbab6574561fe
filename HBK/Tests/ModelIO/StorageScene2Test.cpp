/*
 * Checks who owns what in the new model tree, and the values its records start with. Most
 * ownership tests build on a fixture that links bricks, parts, bones, rigids, groups and
 * instructions, then clear or drop the tree and look at reference counts. Lists hold their records
 * counted, while the pointers from a bone to its part and from a part to its brick are not
 * counted. A count that is off by one therefore points to a changed kind of pointer.
 */
#include "Connectivity/StorageScene2.h"

#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using Tree = StorageScene2;

// A tree with one record of every kind, cross-referenced as a reader leaves it.
struct FilledTree
{
    // Records are made from the inside out and also kept in the fixture's own pointers, so each
    // named record has one reference more than the tree gives it.
    FilledTree()
    {
        brick = new Tree::Brick();
        part = new Tree::Part(3001);
        bone = new Tree::Bone();
        // Both back pointers are set by hand; appending to a list in this fixture is a separate
        // act.
        part->brick = brick.Get();
        bone->part = part.Get();
        part->bones.Append(bone);
        brick->parts.Append(part);
        tree->bricks.Append(brick);

        camera = new Tree::Camera();
        tree->cameras.Append(camera);
        // The tree now holds this camera twice, in its list and as its current camera, and Clear
        // has to release both.
        tree->camera = camera;

        rigid = new Tree::Rigid();
        rigid->bones.Append(bone);
        Tree::RigidSystem rigidSystem;
        rigidSystem.rigids.Append(rigid);
        Tree::Joint joint;
        joint.rigid1 = rigid;
        rigidSystem.joints.Append(joint);
        tree->rigidSystems.Append(rigidSystem);

        group = new Tree::Group();
        group->parts.Append(part);
        // Held by its parent group alone, as the fixture keeps no pointer to it.
        RefPointer<Tree::Group> subGroup = Make<Tree::Group>();
        group->groups.Append(subGroup);
        Tree::GroupSystem groupSystem;
        groupSystem.groups.Append(group);
        tree->groupSystems.Append(groupSystem);

        step = new Tree::BIStep();
        step->events.Append(Make<Tree::BIPart>(part.Get()));
        step->events.Append(Make<Tree::BICamera>(camera.Get()));
        Tree::BI instruction;
        instruction.events.Append(RefPointer<Tree::BIEvent>(step));
        tree->buildingInstructions.Append(instruction);

        tree->metas.Append(Tree::Meta(String("BrickSet"), String("version"), String("200")));
        tree->behaviors.Append(Tree::Behavior{String("Spin"), {}});
        tree->name = String("model");
    }

    // Created before the constructor body runs, which relies on it.
    RefPointer<Tree> tree = Make<Tree>();
    RefPointer<Tree::Brick> brick;
    RefPointer<Tree::Part> part;
    RefPointer<Tree::Bone> bone;
    RefPointer<Tree::Camera> camera;
    RefPointer<Tree::Rigid> rigid;
    RefPointer<Tree::Group> group;
    RefPointer<Tree::BIStep> step;
};

TEST(StorageScene2Test, ANewTreeIsEmptyAndClearKeepsItSo)
{
    RefPointer<Tree> tree = Make<Tree>();
    EXPECT_TRUE(tree->IsEmpty());
    EXPECT_TRUE(tree->camera.IsNull());
    tree->Clear();
    EXPECT_TRUE(tree->IsEmpty());
}

TEST(StorageScene2Test, ClearReleasesEveryRecordAndLeavesTheTreeAsANewOne)
{
    FilledTree filled;
    // Only the tree refers to the step, and through it to the camera a second time.
    filled.step = nullptr;
    // Makes sure there is something to release, otherwise the counts after Clear would prove
    // nothing.
    EXPECT_GT(filled.camera->GetRefCount(), 1);
    // The part and the bone are not among the records counted below, because the brick and the
    // rigid that the fixture still holds keep referring to them.
    filled.tree->Clear();

    EXPECT_TRUE(filled.tree->IsEmpty());
    EXPECT_TRUE(filled.tree->behaviors.IsEmpty());
    // What the test holds is held by nothing else now.
    for (Object* record : std::initializer_list<Object*>{filled.brick.Get(), filled.camera.Get(), filled.rigid.Get(),
                                                          filled.group.Get()})
        EXPECT_EQ(record->GetRefCount(), 1);
}

// The inner block destroys the fixture and its tree, leaving the brick as the only way to its part
// and bone.
TEST(StorageScene2Test, ABrickTheCallerHoldsOutlivesTheTreeWithItsPartsAndBones)
{
    RefPointer<Tree::Brick> kept;
    {
        FilledTree filled;
        kept = filled.brick;
    }
    ASSERT_EQ(kept->parts.GetSize(), 1u);
    const RefPointer<Tree::Part>& part = kept->parts[0];
    EXPECT_EQ(part->brick, kept.Get());
    EXPECT_EQ(part->designID, 3001u);
    ASSERT_EQ(part->bones.GetSize(), 1u);
    EXPECT_EQ(part->bones[0]->part, part.Get());
    // Only the brick's list counts here, although the bone points to the part too. If that pointer
    // were counted, part and bone would hold each other and never be freed.
    EXPECT_EQ(part->GetRefCount(), 1);
}

// The copy duplicates lists and joints but not the rigids, so a rigid changed through one system
// is changed in the other.
TEST(StorageScene2Test, CopyingARigidSystemSharesItsRigids)
{
    RefPointer<Tree::Rigid> rigid = Make<Tree::Rigid>();
    Tree::RigidSystem system;
    system.rigids.Append(rigid);
    Tree::Joint joint;
    joint.rigid1 = rigid;
    joint.name = String("hinge");
    // Append stores a copy of the joint, so the local one goes on holding its own reference to the
    // rigid.
    system.joints.Append(joint);

    const Tree::RigidSystem copy = system;
    ASSERT_EQ(copy.rigids.GetSize(), 1u);
    EXPECT_EQ(copy.rigids[0].Get(), rigid.Get());
    EXPECT_EQ(copy.joints[0].rigid1.Get(), rigid.Get());
    EXPECT_EQ(copy.joints[0].name, String("hinge"));
    // The test's pointer and joint, and each system's rigid list and joint.
    EXPECT_EQ(rigid->GetRefCount(), 6);
}

// Relies on nothing but construction. The kind is set by each event type itself, which lets code
// that walks a mixed event list tell the events apart.
TEST(StorageScene2Test, RecordsStartWithTheirDocumentedValues)
{
    const Tree::Joint joint;
    EXPECT_EQ(joint.type, Tree::Joint::Ball);
    EXPECT_TRUE(joint.rigid1.IsNull() && joint.rigid2.IsNull());
    for (const Vector3& axis : {joint.a1, joint.a2})
        EXPECT_TRUE(axis.IsEqual(Vector3(0.0f, 1.0f, 0.0f), 0.0f));
    for (const Vector3& second : {joint.z1, joint.z2})
        EXPECT_TRUE(second.IsEqual(Vector3(0.0f, 0.0f, 1.0f), 0.0f));

    RefPointer<Tree::Camera> camera = Make<Tree::Camera>();
    EXPECT_EQ(camera->fieldOfView, 80.0f);
    EXPECT_EQ(camera->distance, 0.0f);
    EXPECT_FALSE(camera->orthographic);
    EXPECT_TRUE(camera->transformation.IsIdentity());

    EXPECT_EQ(Make<Tree::BIStep>()->kind, Tree::BIEvent::StepKind);
    EXPECT_EQ(Make<Tree::BICamera>(nullptr)->kind, Tree::BIEvent::CameraKind);
    RefPointer<Tree::BIPart> partEvent = Make<Tree::BIPart>(nullptr);
    EXPECT_EQ(partEvent->kind, Tree::BIEvent::PartKind);
    EXPECT_FALSE(partEvent->exploded);
    EXPECT_TRUE(partEvent->transformation.IsIdentity());
}

// The values are unsigned: the largest 32-bit number must come out with all ten digits and not as
// -1.
TEST(StorageScene2Test, AMetaNumberAttributeIsWrittenInDecimal)
{
    Tree::Meta meta;
    meta.AddAttribute(String("zero"), 0u);
    meta.AddAttribute(String("count"), 17u);
    meta.AddAttribute(String("largest"), 4294967295u);
    ASSERT_EQ(meta.attributes.GetSize(), 3u);
    EXPECT_EQ(meta.attributes[0].value, String("0"));
    EXPECT_EQ(meta.attributes[1].value, String("17"));
    EXPECT_EQ(meta.attributes[2].value, String("4294967295"));
}

} // namespace
} // namespace VARO
