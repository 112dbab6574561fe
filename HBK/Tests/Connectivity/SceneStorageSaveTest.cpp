/*
 * Checks the way back from a scene to a stored model: Save writes the scene into a new tree and
 * fills savedMaps, which lead from scene objects to their stored counterparts. The scenes come
 * from loading a built tree, from bricks joined by a scripted joint, or from groups made directly
 * on the scene. The tests then compare bricks, bones, rigid systems, joints and groups with what
 * the scene held. The last test writes a snapshot file instead of a tree.
 */
#include "Connectivity/BrickGroup.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/SceneToStorageMaps.h"
#include "SceneStorageTestSupport.h"
#include "ScriptedField.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace VARO::Testing {
namespace {

// Adds saving to the load fixture. The connections it makes refer to scripted fields by raw
// pointer, so the fixture owns those fields and clears the scene while they still exist.
class SceneStorageSaveTest : public SceneStorageTest
{
protected:
    // Each call starts a new tree, but savedMaps is passed on as it is. A test that saves more
    // than once has to reset it in between.
    RefPointer<StorageScene2> Save()
    {
        RefPointer<StorageScene2> saved = Make<StorageScene2>();
        world.scene->SaveToStorageScene(*saved, savedMaps);
        return saved;
    }

    // Two bricks standing apart, joined by one scripted joint of the kind.
    void JoinTwoBricks(u32 kind)
    {
        RefPointer<Brick> a = world.Put(Brick1x1, At(Vector3()));
        RefPointer<Brick> b = world.Put(Brick1x1, At(Vector3(0.8f, 0, 0)));
        const Vector3 axis(0, 0, 1);
        const Vector3 side(1, 0, 0);
        // The offsets put the joint halfway between the bricks: 0.4 from the first at x = 0 and
        // -0.4 from the second at x = 0.8 both give x = 0.4. The second field has the two offsets
        // in reverse order, as the view from the other side.
        RefPointer<ScriptedField> fieldA =
            ScriptedField::Make(kind, {axis, side, Vector3(0.4f, 0, 0)}, {axis, side, Vector3(-0.4f, 0, 0)});
        RefPointer<ScriptedField> fieldB =
            ScriptedField::Make(kind, {axis, side, Vector3(-0.4f, 0, 0)}, {axis, side, Vector3(0.4f, 0, 0)});
        // The connection info below takes plain pointers, so these references keep the fields
        // alive after the function returns.
        fields.push_back(fieldA);
        fields.push_back(fieldB);
        BasicArray<PrimitiveConnectionInfo> infos;
        infos.Append(PrimitiveConnectionInfo{
            world.ElementOf(a.Get()), world.ElementOf(b.Get()), fieldA.Get(), fieldB.Get(), {}});
        // The connection is added between the start and end of one update, and the update is
        // closed before a test looks at the scene.
        world.scene->BeginUpdate();
        world.scene->AddPrimitiveConnections(infos);
        world.scene->EndUpdate();
    }

    // The scripted fields go before the scene, which may still hold their connections.
    void TearDown() override
    {
        // This must come before the base TearDown and before the members are destroyed, while the
        // fields are still valid.
        world.scene->Clear();
        SceneStorageTest::TearDown();
    }

    SceneToStorageMaps savedMaps;
    std::vector<RefPointer<ScriptedField>> fields;
};

// Even without groups there is one group system, so the assertions can index its first entry once
// the size is confirmed.
TEST_F(SceneStorageSaveTest, AnEmptySceneGivesOneEmptyGroupSystemAndItsBehaviours)
{
    world.scene->LoadBehaviors({StorageScene2::Behavior{"model", {{"a", "1"}}}});
    RefPointer<StorageScene2> saved = Save();
    EXPECT_TRUE(saved->bricks.IsEmpty());
    EXPECT_TRUE(saved->rigidSystems.IsEmpty());
    ASSERT_EQ(saved->groupSystems.GetSize(), 1u);
    EXPECT_TRUE(saved->groupSystems[0].groups.IsEmpty());
    ASSERT_EQ(saved->behaviors.GetSize(), 1u);
    EXPECT_EQ(saved->behaviors[0].name, String("model"));
}

// Saves a stack of two and a single brick, compares them with the original tree, and then loads
// the saved tree into a second scene to close the circle.
TEST_F(SceneStorageSaveTest, BricksAreSavedOncePerRigidSystemAndLoadBackWhereTheyStood)
{
    // The materials 5, 7 and 9 differ on purpose: the comparison below uses them to find a saved
    // brick's original, since the saved order is not relied on.
    builder.Add(*tree, Brick2x4, At(Vector3()), 5);
    builder.Add(*tree, Brick2x4, At(Vector3(0, BrickHeight, 0)), 7);
    builder.Add(*tree, Brick1x1, At(Vector3(6, 0, 0)), 9);
    tree->bricks[2]->itemNos = "300501";
    ASSERT_TRUE(Load());
    RefPointer<StorageScene2> saved = Save();

    ASSERT_EQ(saved->rigidSystems.GetSize(), 2u) << "the stack and the lone brick";
    u32 rigids = 0;
    u32 boneRefs = 0;
    for (const StorageScene2::RigidSystem& system : saved->rigidSystems)
    {
        EXPECT_TRUE(system.joints.IsEmpty());
        rigids += system.rigids.GetSize();
        for (const RefPointer<StorageScene2::Rigid>& rigid : system.rigids)
            boneRefs += rigid->bones.GetSize();
    }
    // The stack is one rigid with two bones and the lone brick is one rigid with one, which makes
    // 2 rigids and 3 bones.
    EXPECT_EQ(rigids, 2u);
    EXPECT_EQ(boneRefs, 3u);
    ASSERT_EQ(saved->bricks.GetSize(), 3u);
    EXPECT_EQ(savedMaps.bricks.GetSize(), 3u);
    EXPECT_EQ(savedMaps.parts.GetSize(), 3u);
    EXPECT_EQ(savedMaps.bones.GetSize(), 3u);
    for (const RefPointer<StorageScene2::Brick>& brick : saved->bricks)
    {
        ASSERT_EQ(brick->parts.GetSize(), 1u);
        const StorageScene2::Part& part = *brick->parts[0];
        // The stored objects point back at their owners, from part to brick and from bone to part,
        // and these links must lead within the saved tree.
        EXPECT_EQ(part.brick, brick.Get());
        ASSERT_EQ(part.bones.GetSize(), 1u);
        EXPECT_EQ(part.bones[0]->part, &part);
        // The same brick of the original tree, found by its material.
        const StorageScene2::Brick* original = nullptr;
        for (const RefPointer<StorageScene2::Brick>& candidate : tree->bricks)
        {
            if (candidate->parts[0]->materials[0] == part.materials[0])
                original = candidate.Get();
        }
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(brick->designID, original->designID);
        EXPECT_EQ(brick->itemNos, original->itemNos);
        const Vector3 at = part.bones[0]->transformation.GetTranslation();
        const Vector3 was = original->parts[0]->bones[0]->transformation.GetTranslation();
        // A small tolerance is allowed because positions pass through matrix products on the way
        // into the scene and out again.
        EXPECT_NEAR(at.x, was.x, 1e-5f);
        EXPECT_NEAR(at.y, was.y, 1e-5f);
        EXPECT_NEAR(at.z, was.z, 1e-5f);
    }

    // Loaded again, the saved tree makes the same scene.
    LibraryScene again;
    StorageToSceneMaps againMaps;
    Scene::StoredBrickList none;
    Scene::StoredBrickList lost;
    // Loading into a separate scene with its own maps makes sure that nothing left from the first
    // load can help.
    ASSERT_TRUE(again.scene->LoadFromStorageScene(*saved, againMaps, none, lost, GetLibraryDatabase(),
                                                  nullptr, nullptr));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(lost.IsEmpty());
    EXPECT_EQ(again.scene->GetBricks().GetSize(), 3u);
    // Two again, matching the two rigid systems that were saved.
    EXPECT_EQ(again.scene->GetHingedElements().GetSize(), 2u);
}

// Runs the same two-brick joint through three field kinds and checks the stored type of each.
TEST_F(SceneStorageSaveTest, EachMovableConnectionIsOneJointOfItsKind)
{
    struct Case
    {
        u32 fieldKind;
        u32 jointType;
    };
    // A slide hinge has no kind of its own in a model file and is stored as a ball.
    for (const Case& c : {Case{ConnectionFieldKind::Hinge, StorageScene2::Joint::Hinge},
                          Case{ConnectionFieldKind::Ball, StorageScene2::Joint::Ball},
                          Case{ConnectionFieldKind::Rail, StorageScene2::Joint::Ball}})
    {
        SCOPED_TRACE(c.fieldKind);
        world.scene->Clear();
        // The maps still name objects of the previous case, whose scene content has just been
        // cleared.
        savedMaps = SceneToStorageMaps();
        JoinTwoBricks(c.fieldKind);
        // A movable joint keeps both bricks in one hinged element but in separate rigid elements,
        // hence one system with two rigids below.
        ASSERT_EQ(world.scene->GetHingedElements().GetSize(), 1u);
        RefPointer<StorageScene2> saved = Save();
        ASSERT_EQ(saved->rigidSystems.GetSize(), 1u);
        const StorageScene2::RigidSystem& system = saved->rigidSystems[0];
        ASSERT_EQ(system.rigids.GetSize(), 2u);
        ASSERT_EQ(system.joints.GetSize(), 1u) << "held by both rigid elements, written once";
        const StorageScene2::Joint& joint = system.joints[0];
        EXPECT_EQ(joint.type, c.jointType);
        // Different ends that both belong to this system leave one possibility: the joint links
        // its two rigids.
        EXPECT_NE(joint.rigid1, joint.rigid2);
        EXPECT_TRUE(joint.rigid1 == system.rigids[0] || joint.rigid1 == system.rigids[1]);
        EXPECT_TRUE(joint.rigid2 == system.rigids[0] || joint.rigid2 == system.rigids[1]);
        EXPECT_EQ(joint.name, String());
    }
}

// The eight bones of a hose are reached through rigids, yet they must gather in a single part,
// each at the index of its scene element.
TEST_F(SceneStorageSaveTest, AFlexiblePartIsStoredOnceWithEachBoneInItsOwnSlot)
{
    builder.Add(*tree, Hose, At(Vector3()));
    ASSERT_TRUE(Load());
    RefPointer<StorageScene2> saved = Save();
    ASSERT_EQ(saved->bricks.GetSize(), 1u);
    ASSERT_EQ(saved->bricks[0]->parts.GetSize(), 1u);
    const StorageScene2::Part& part = *saved->bricks[0]->parts[0];
    ASSERT_EQ(part.bones.GetSize(), 8u);
    Part* scenePart = world.scene->GetBricks()[0]->GetParts()[0].Get();
    u32 heldByRigids = 0;
    for (const StorageScene2::RigidSystem& system : saved->rigidSystems)
    {
        for (const RefPointer<StorageScene2::Rigid>& rigid : system.rigids)
            heldByRigids += rigid->bones.GetSize();
    }
    // The sum over the rigid systems shows that no bone is left out or referred to twice, however
    // the hose is divided into bodies.
    EXPECT_EQ(heldByRigids, 8u);
    for (u32 k = 0; k < 8; ++k)
    {
        ASSERT_TRUE(part.bones[k]) << k;
        // Slot k of the stored part must hold the bone saved for element k; a mere count would not
        // notice swapped bones.
        EXPECT_EQ(savedMaps.bones[scenePart->GetElements()[k].Get()], part.bones[k].Get());
    }
}

TEST_F(SceneStorageSaveTest, GroupsNameEachSavedPartOnceAndKeepTheirSubGroups)
{
    builder.Add(*tree, Brick1x1, At(Vector3()));
    builder.Add(*tree, Brick1x1, At(Vector3(3, 0, 0)));
    ASSERT_TRUE(Load());
    Part* first = world.scene->GetBricks()[0]->GetParts()[0].Get();
    Part* second = world.scene->GetBricks()[1]->GetParts()[0].Get();
    BrickGroup* outer = world.scene->CreateBrickGroup(nullptr, {first});
    // The part was already given at creation, so the group now lists it twice. Saving has to
    // reduce this to one entry.
    outer->AddPart(first);
    outer->name = "Outer";
    outer->pivot = Vector3(1, 0, 0);
    outer->LoadBehaviors({StorageScene2::Behavior{"group", {}}});
    world.scene->CreateBrickGroup(outer, {second})->name = "Inner";

    RefPointer<StorageScene2> saved = Save();
    // The scene's own clearing expects each part once.
    outer->RemovePart(first);
    ASSERT_EQ(saved->groupSystems.GetSize(), 1u);
    ASSERT_EQ(saved->groupSystems[0].groups.GetSize(), 1u);
    const StorageScene2::Group& group = *saved->groupSystems[0].groups[0];
    EXPECT_EQ(group.name, String("Outer"));
    EXPECT_EQ(group.pivot, Vector3(1, 0, 0));
    EXPECT_EQ(group.behaviors.GetSize(), 1u);
    ASSERT_EQ(group.parts.GetSize(), 1u) << "a part listed twice is named once";
    // The group must refer to the very part object saved under its brick, not to a copy of it.
    EXPECT_EQ(group.parts[0].Get(), savedMaps.parts[first]);
    ASSERT_EQ(group.groups.GetSize(), 1u);
    EXPECT_EQ(group.groups[0]->name, String("Inner"));
    ASSERT_EQ(group.groups[0]->parts.GetSize(), 1u);
    EXPECT_EQ(group.groups[0]->parts[0].Get(), savedMaps.parts[second]);
}

// A brick of several parts keeps its own part order in the file, however the scene's
// rigid bodies happen to hold its parts, so a model saved again lists them as before.
TEST_F(SceneStorageSaveTest, ABricksPartsAreSavedInTheBricksOwnOrder)
{
    constexpr u32 HingeBrick = 75102;
    constexpr float PivotAboveBase = 0.56f;
    // The hinge's top stands apart from its base, under a plate that comes first, so the top's
    // body is made before the base's.
    builder.Add(*tree, Plate1x1, At(Vector3(4, BrickHeight, 0.4f)), 7);
    // Add makes a brick with the base as its one part. The brick then gets a design number of its
    // own, and the top is appended as its second part.
    StorageScene2::Brick* hinge = builder.Add(*tree, HingeBase, At(Vector3()), 5);
    hinge->designID = HingeBrick;
    hinge->parts.Append(builder.MakePart(*hinge, HingeTop, At(Vector3(4, PivotAboveBase, 0)), 5));
    ASSERT_TRUE(Load());
    // A precondition: if a brick had not fitted, the saved lists would differ for a reason other
    // than part order.
    ASSERT_TRUE(unplaceable.IsEmpty());
    RefPointer<StorageScene2> saved = Save();
    std::vector<std::vector<u32>> designs;
    for (const RefPointer<StorageScene2::Brick>& brick : saved->bricks)
    {
        designs.emplace_back();
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
            designs.back().push_back(part->designID);
    }
    // The bricks may come in any order, but each inner list is compared as a whole, so the base
    // has to stand before the top.
    EXPECT_THAT(designs, ::testing::UnorderedElementsAre(std::vector<u32>{Plate1x1},
                                                          std::vector<u32>{HingeBase, HingeTop}));
}

// Materials come from three sources: 24 for bricks of the scene, 106 for the element with an
// override, and 21 as given with the extra one.
TEST_F(SceneStorageSaveTest, ASnapshotShowsTheSceneInOneMaterialAndTheExtrasInTheirs)
{
    builder.Add(*tree, Brick2x4, At(Vector3()), 5);
    builder.Add(*tree, Brick1x1, At(Vector3(6, 0, 0)), 7);
    ASSERT_TRUE(Load());
    PrimitiveElement* marked = world.scene->GetBricks()[1]->GetParts()[0]->GetElements()[0].Get();
    Scene::SnapshotMaterialOverrides overrides;
    overrides.Append(Pair<PrimitiveElement*, u32>{marked, 106});
    // This brick is made but never put into the scene, so it can reach the snapshot only as an
    // extra. The extra brings its own placement, at height 7 where the brick was made at 5.
    RefPointer<Brick> loose = world.Make(Brick2x4, At(Vector3(0, 5, 0)));
    Scene::SnapshotExtras extras;
    extras.Append(Scene::SnapshotExtra{world.ElementOf(loose.Get()), 21, At(Vector3(0, 7, 0))});

    world.scene->SaveSnapshotDump(overrides, extras, String("Shown"));
    ASSERT_EQ(Written().count, 1);
    // The scene's bricks come first in their own order and the extras follow.
    EXPECT_EQ(Written().designs, (std::vector<u32>{Brick2x4, Brick1x1, Brick2x4}));
    EXPECT_EQ(Written().materials, (std::vector<std::vector<u32>>{{24}, {106}, {21}}));
    EXPECT_NE(Written().path.find("VARO Company/Shown.qbzml"), std::string::npos) << Written().path;

    // A name that would leave the folder, or no folder at all: nothing is written.
    world.scene->SaveSnapshotDump(overrides, extras, String("../Shown"));
    Platform::Get().SetSpecialDirectoryProvider({});
    world.scene->SaveSnapshotDump(overrides, extras, String("Shown"));
    // The count still stands at the one file from the first call.
    EXPECT_EQ(Written().count, 1);
}

} // namespace
} // namespace VARO::Testing
