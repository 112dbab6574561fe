#include "Connectivity/StorageScene2.h"

#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using Scene = StorageScene2;

// A tree with one record of every kind, cross-referenced as a reader leaves it.
struct FilledTree
{
    FilledTree()
    {
        brick = new Scene::Brick();
        part = new Scene::Part(3001);
        bone = new Scene::Bone();
        part->brick = brick.Get();
        bone->part = part.Get();
        part->bones.Append(bone);
        brick->parts.Append(part);
        tree->bricks.Append(brick);

        camera = new Scene::Camera();
        tree->cameras.Append(camera);
        tree->camera = camera;

        rigid = new Scene::Rigid();
        rigid->bones.Append(bone);
        Scene::RigidSystem rigidSystem;
        rigidSystem.rigids.Append(rigid);
        Scene::Joint joint;
        joint.rigid1 = rigid;
        rigidSystem.joints.Append(joint);
        tree->rigidSystems.Append(rigidSystem);

        group = new Scene::Group();
        group->parts.Append(part);
        RefPointer<Scene::Group> subGroup(new Scene::Group());
        group->groups.Append(subGroup);
        Scene::GroupSystem groupSystem;
        groupSystem.groups.Append(group);
        tree->groupSystems.Append(groupSystem);

        step = new Scene::BIStep();
        step->events.Append(RefPointer<Scene::BIEvent>(new Scene::BIPart(part.Get())));
        step->events.Append(RefPointer<Scene::BIEvent>(new Scene::BICamera(camera.Get())));
        Scene::BI instruction;
        instruction.events.Append(RefPointer<Scene::BIEvent>(step));
        tree->buildingInstructions.Append(instruction);

        tree->metas.Append(Scene::Meta(String("BrickSet"), String("version"), String("200")));
        tree->behaviors.Append(Scene::Behavior{String("Spin"), {}});
        tree->name = String("model");
    }

    RefPointer<Scene> tree{new Scene()};
    RefPointer<Scene::Brick> brick;
    RefPointer<Scene::Part> part;
    RefPointer<Scene::Bone> bone;
    RefPointer<Scene::Camera> camera;
    RefPointer<Scene::Rigid> rigid;
    RefPointer<Scene::Group> group;
    RefPointer<Scene::BIStep> step;
};

TEST(StorageScene2Test, ANewTreeIsEmptyAndClearKeepsItSo)
{
    RefPointer<Scene> tree(new Scene());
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
    EXPECT_GT(filled.camera->GetRefCount(), 1);
    filled.tree->Clear();

    EXPECT_TRUE(filled.tree->IsEmpty());
    EXPECT_TRUE(filled.tree->behaviors.IsEmpty());
    // What the test holds is held by nothing else now.
    for (Object* record : std::initializer_list<Object*>{filled.brick.Get(), filled.camera.Get(), filled.rigid.Get(),
                                                          filled.group.Get()})
        EXPECT_EQ(record->GetRefCount(), 1);
}

TEST(StorageScene2Test, ABrickTheCallerHoldsOutlivesTheTreeWithItsPartsAndBones)
{
    RefPointer<Scene::Brick> kept;
    {
        FilledTree filled;
        kept = filled.brick;
    }
    ASSERT_EQ(kept->parts.GetSize(), 1u);
    const RefPointer<Scene::Part>& part = kept->parts[0];
    EXPECT_EQ(part->brick, kept.Get());
    EXPECT_EQ(part->designID, 3001u);
    ASSERT_EQ(part->bones.GetSize(), 1u);
    EXPECT_EQ(part->bones[0]->part, part.Get());
    EXPECT_EQ(part->GetRefCount(), 1);
}

TEST(StorageScene2Test, CopyingARigidSystemSharesItsRigids)
{
    RefPointer<Scene::Rigid> rigid(new Scene::Rigid());
    Scene::RigidSystem system;
    system.rigids.Append(rigid);
    Scene::Joint joint;
    joint.rigid1 = rigid;
    joint.name = String("hinge");
    system.joints.Append(joint);

    const Scene::RigidSystem copy = system;
    ASSERT_EQ(copy.rigids.GetSize(), 1u);
    EXPECT_EQ(copy.rigids[0].Get(), rigid.Get());
    EXPECT_EQ(copy.joints[0].rigid1.Get(), rigid.Get());
    EXPECT_EQ(copy.joints[0].name, String("hinge"));
    // The test's pointer and joint, and each system's rigid list and joint.
    EXPECT_EQ(rigid->GetRefCount(), 6);
}

TEST(StorageScene2Test, RecordsStartWithTheirDocumentedValues)
{
    const Scene::Joint joint;
    EXPECT_EQ(joint.type, Scene::Joint::Ball);
    EXPECT_TRUE(joint.rigid1.IsNull() && joint.rigid2.IsNull());
    for (const Vector3& axis : {joint.a1, joint.a2})
        EXPECT_TRUE(axis.IsEqual(Vector3(0.0f, 1.0f, 0.0f), 0.0f));
    for (const Vector3& second : {joint.z1, joint.z2})
        EXPECT_TRUE(second.IsEqual(Vector3(0.0f, 0.0f, 1.0f), 0.0f));

    RefPointer<Scene::Camera> camera(new Scene::Camera());
    EXPECT_EQ(camera->fieldOfView, 80.0f);
    EXPECT_EQ(camera->distance, 0.0f);
    EXPECT_FALSE(camera->orthographic);
    EXPECT_TRUE(camera->transformation.IsIdentity());

    EXPECT_EQ(RefPointer<Scene::BIStep>(new Scene::BIStep())->kind, Scene::BIEvent::StepKind);
    EXPECT_EQ(RefPointer<Scene::BICamera>(new Scene::BICamera(nullptr))->kind, Scene::BIEvent::CameraKind);
    RefPointer<Scene::BIPart> partEvent(new Scene::BIPart(nullptr));
    EXPECT_EQ(partEvent->kind, Scene::BIEvent::PartKind);
    EXPECT_FALSE(partEvent->exploded);
    EXPECT_TRUE(partEvent->transformation.IsIdentity());
}

TEST(StorageScene2Test, AMetaNumberAttributeIsWrittenInDecimal)
{
    Scene::Meta meta;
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
