/*
 * Checks what a scene makes of a stored model: which bricks are placed, which are listed as
 * missing or unplaceable, what the maps from stored to scene objects hold, and what progress is
 * reported. A test fills tree through builder, calls Load and then reads world.scene, maps and the
 * two lists, which the fixture shares. A test that loads several times resets these by hand,
 * because results of an earlier load would otherwise mix with the next.
 */
#include "Connectivity/BrickGroup.h"
#include "SceneStorageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace VARO::Testing {
namespace {

using SceneStorageLoadTest = SceneStorageTest;

// Each of the six stored bricks must end in one place: two in the scene, three in missing and one
// in unplaceable.
TEST_F(SceneStorageLoadTest, MissingAndUnplaceableBricksAreListedAndLeaveNothingBehind)
{
    StorageScene2::Brick* base = builder.Add(*tree, Brick2x4, At(Vector3()));
    StorageScene2::Brick* unknown = builder.Add(*tree, UnknownDesign, At(Vector3(5, 0, 0)));
    StorageScene2::Brick* top = builder.Add(*tree, Brick2x4, At(Vector3(0, BrickHeight, 0)));
    // The same brick again in the same place, and a hose whose second bone left the first.
    StorageScene2::Brick* twin = builder.Add(*tree, Brick2x4, At(Vector3()));
    StorageScene2::Brick* hose = builder.Add(*tree, Hose, At(Vector3(0, 0, 5)));
    // The first bone stays at x = 0 and the second goes to x = 3, so the two no longer meet.
    hose->parts[0]->bones[1]->transformation.SetTranslation(Vector3(3, 0, 5));
    // Two parts, the second of a design the database does not hold.
    StorageScene2::Brick* halfKnown = builder.Add(*tree, Brick1x1, At(Vector3(-5, 0, 0)));
    halfKnown->parts.Append(builder.MakePart(*halfKnown, UnknownDesign, At(Vector3(-5, 0, 0)), 21));

    ASSERT_TRUE(Load());
    // The lists keep the order of the tree. One unknown part is enough for the whole brick to be
    // missing, so halfKnown is listed although its first part is known.
    EXPECT_EQ(Listed(missing), (std::vector<const StorageScene2::Brick*>{unknown, hose, halfKnown}));
    EXPECT_EQ(Listed(unplaceable), std::vector<const StorageScene2::Brick*>{twin});
    ASSERT_EQ(world.scene->GetBricks().GetSize(), 2u);
    EXPECT_EQ(world.scene->GetBricks()[0].Get(), maps.bricks[base]);
    EXPECT_EQ(world.scene->GetBricks()[1].Get(), maps.bricks[top]);
    // One entry per placed brick, part and bone: bricks that were refused must not stay in the
    // maps.
    EXPECT_EQ(maps.bricks.GetSize(), 2u);
    EXPECT_EQ(maps.parts.GetSize(), 2u);
    EXPECT_EQ(maps.bones.GetSize(), 2u);
    ExpectMapsNameOnlyPlacedObjects();
    // Bricks that are joined firmly share one rigid element, so equal pointers prove the
    // connection.
    EXPECT_EQ(
        maps.bricks[base]->GetParts()[0]->GetElements()[0]->GetPrimitiveRigidElement()->GetRigidElement(),
        maps.bricks[top]->GetParts()[0]->GetElements()[0]->GetPrimitiveRigidElement()->GetRigidElement())
        << "the stacked bricks connect";

    // The snapshot shows the placed bricks in 24 and the one that did not fit in 21.
    ASSERT_EQ(Written().count, 1);
    // The three entries are base, top and the refused twin. The missing bricks do not appear in
    // the snapshot.
    EXPECT_EQ(Written().designs, (std::vector<u32>{Brick2x4, Brick2x4, Brick2x4}));
    EXPECT_EQ(Written().materials, (std::vector<std::vector<u32>>{{24}, {24}, {21}}));
    EXPECT_EQ(Written().metas, std::vector<std::string>{"Brand=Halvard"});
    EXPECT_NE(Written().path.find("VARO Company/UnplaceableBricksDump.qbzml"), std::string::npos)
        << Written().path;
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

// A model of more than one batch: a copy in a later batch than its original is refused as
// one in the same batch is, and the bricks of both batches connect.
TEST_F(SceneStorageLoadTest, ACopyInALaterBatchIsUnplaceableToo)
{
    // With the first brick this makes exactly LoadBatchSize bricks in the loop's range, so twin
    // opens the second batch and top follows it.
    StorageScene2::Brick* first = builder.Add(*tree, Brick1x1, At(Vector3()));
    // Bricks stand in rows of 100, 2 units apart: index 205 comes to x = 10, z = 4. No two share a
    // place, so the twin is the only copy.
    for (u32 index = 1; index < Scene::LoadBatchSize; ++index)
        builder.Add(*tree, Brick1x1, At(Vector3(2.0f * static_cast<float>(index % 100), 0, 2.0f * static_cast<float>(index / 100))));
    StorageScene2::Brick* twin = builder.Add(*tree, Brick1x1, At(Vector3()));
    StorageScene2::Brick* top = builder.Add(*tree, Brick1x1, At(Vector3(0, BrickHeight, 0)));
    RecordingCallback callback;
    ASSERT_TRUE(Load(&callback));
    EXPECT_EQ(Listed(unplaceable), std::vector<const StorageScene2::Brick*>{twin});
    // A full batch of originals plus top; the twin is left out.
    EXPECT_EQ(world.scene->GetBricks().GetSize(), Scene::LoadBatchSize + 1);
    EXPECT_EQ(maps.bricks[first]->GetParts()[0]->GetElements()[0]->GetPrimitiveRigidElement()->GetRigidElement(),
              maps.bricks[top]->GetParts()[0]->GetElements()[0]->GetPrimitiveRigidElement()->GetRigidElement())
        << "a brick of the second batch connects to one of the first";
    // Equal neighbours pass this check, since progress may repeat a value but must not fall back.
    EXPECT_TRUE(std::is_sorted(callback.reports.begin(), callback.reports.end()));
    EXPECT_EQ(callback.reports.back(), 100u);
}

// Creating the bricks takes the first quarter of the progress, shared evenly among them; the rest
// belongs to the later steps.
TEST_F(SceneStorageLoadTest, ProgressRunsFromTheCreationQuarterUpToAHundred)
{
    for (int i = 0; i < 4; ++i)
        builder.Add(*tree, Brick1x1, At(Vector3(2.0f * i, 0, 0)));
    RecordingCallback callback;
    ASSERT_TRUE(Load(&callback));
    // Needed before the next check, which takes the first five reports and would read past the end
    // of a shorter list.
    ASSERT_GE(callback.reports.size(), 6u);
    // Four bricks share 25 points, rounded down: 25/4 is 6, 50/4 is 12, 75/4 is 18 and 100/4 is
    // 25. The second 25 comes after the creation.
    EXPECT_EQ(std::vector<u32>(callback.reports.begin(), callback.reports.begin() + 5),
              (std::vector<u32>{6, 12, 18, 25, 25}));
    EXPECT_EQ(callback.reports.back(), 100u);
    for (std::size_t i = 1; i < callback.reports.size(); ++i)
        EXPECT_LE(callback.reports[i - 1], callback.reports[i]);
    EXPECT_EQ(callback.created.size(), 4u);
    EXPECT_EQ(world.scene->GetBricks().GetSize(), 4u);
    EXPECT_EQ(Written().count, 0) << "no snapshot when everything was placed";
}

// Cancels at a chosen report and checks that the maps are emptied while the list of missing bricks
// is kept. Both stopping points must leave the same picture.
TEST_F(SceneStorageLoadTest, ACancelReturnsFalseAndEmptiesTheMaps)
{
    struct Case
    {
        // The number of the report at which the callback asks to stop. The model has four bricks,
        // so 2 falls within their creation and 6 comes after it.
        std::size_t stopAt;
        const char* when;
    };
    // During creation (second brick) and during the placing.
    for (const Case& c : {Case{2, "creating"}, Case{6, "placing"}})
    {
        SCOPED_TRACE(c.when);
        tree->Clear();
        maps.Clear();
        // Without this the second case would count the missing brick of the first one as well and
        // find two.
        missing.Clear();
        world.scene->Clear();
        // The unknown brick comes first, so it is already recorded when the earlier cancel arrives
        // at the second report.
        builder.Add(*tree, UnknownDesign, At(Vector3()));
        for (int i = 0; i < 3; ++i)
            builder.Add(*tree, Brick1x1, At(Vector3(2.0f * i, 0, 0)));
        RefPointer<StorageScene2::Group> group = Make<StorageScene2::Group>();
        // The group names a part of a known brick, so only the cancel can explain why no group
        // turns up in the scene.
        group->parts.Append(tree->bricks[1]->parts[0]);
        tree->groupSystems.Append(StorageScene2::GroupSystem{{group}});
        RecordingCallback callback;
        callback.stopAt = c.stopAt;
        EXPECT_FALSE(Load(&callback));
        EXPECT_EQ(callback.reports.size(), c.stopAt) << "nothing is reported after the cancel";
        EXPECT_TRUE(maps.bricks.IsEmpty());
        EXPECT_TRUE(maps.parts.IsEmpty());
        EXPECT_TRUE(maps.bones.IsEmpty());
        EXPECT_EQ(missing.GetSize(), 1u) << "what was found before the cancel stays";
        EXPECT_TRUE(world.scene->GetGroups().IsEmpty()) << "groups are not loaded";
        // The scene is not required to be empty after a cancel, only to be in a state that Clear
        // can empty.
        world.scene->Clear();
        EXPECT_TRUE(world.scene->GetBricks().IsEmpty());
    }
}

// A refusal by the callback is a choice, not a failure of the load: Load still succeeds, and the
// brick appears in neither list nor in the map.
TEST_F(SceneStorageLoadTest, ABrickTheCallbackRefusesIsDroppedWithoutARecord)
{
    builder.Add(*tree, Brick1x1, At(Vector3()));
    StorageScene2::Brick* refused = builder.Add(*tree, Brick1x1, At(Vector3(3, 0, 0)));
    RecordingCallback callback;
    callback.refused = refused;
    ASSERT_TRUE(Load(&callback));
    EXPECT_EQ(world.scene->GetBricks().GetSize(), 1u);
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_TRUE(unplaceable.IsEmpty());
    EXPECT_FALSE(maps.bricks.Contains(refused));
}

// Covers a bone too many, a bone too few and a null bone, each of which makes its brick missing. A
// brick with no parts has nothing that could fail to fit, so it is placed.
TEST_F(SceneStorageLoadTest, PartsWhoseStoredBonesDoNotFitTheirDesignCountAsMissing)
{
    StorageScene2::Brick* extraBone = builder.Add(*tree, Brick1x1, At(Vector3()));
    extraBone->parts[0]->bones.Append(Make<StorageScene2::Bone>());
    StorageScene2::Brick* shortHose = builder.Add(*tree, Hose, At(Vector3(0, 0, 5)));
    shortHose->parts[0]->bones.RemoveLast();
    StorageScene2::Brick* nullBone = builder.Add(*tree, Brick1x1, At(Vector3(3, 0, 0)));
    nullBone->parts[0]->bones[0] = nullptr;
    StorageScene2::Brick* noParts = builder.Add(*tree, Brick1x1, At(Vector3(6, 0, 0)));
    noParts->parts.Clear();

    ASSERT_TRUE(Load());
    EXPECT_EQ(Listed(missing), (std::vector<const StorageScene2::Brick*>{extraBone, shortHose, nullBone}));
    ASSERT_EQ(world.scene->GetBricks().GetSize(), 1u) << "a brick without parts is placed like any other";
    EXPECT_EQ(world.scene->GetBricks()[0].Get(), maps.bricks[noParts]);
    // The one placed brick has no parts and so no bones; an entry here would have to come from a
    // refused brick.
    EXPECT_TRUE(maps.bones.IsEmpty());
}

// The shipped hoses name no joins of their own: bone 1 meets bone 0 by the default, and
// the later bones are not tested.
TEST_F(SceneStorageLoadTest, AFlexiblePartLoadsWhileItsFirstTwoBonesStillMeet)
{
    // Moving bone 0 or 1 opens the gap that is tested. Bones 4 and 7 lie further along the hose, 7
    // being the last of its eight.
    struct Case
    {
        u32 movedBone;
        bool loads;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{4, true}, Case{7, true}})
    {
        SCOPED_TRACE(c.movedBone);
        tree->Clear();
        maps.Clear();
        missing.Clear();
        world.scene->Clear();
        // An untouched hose is loaded beside the bent one to show that refusing one brick does not
        // affect another.
        StorageScene2::Brick* intact = builder.Add(*tree, Hose, At(Vector3(0, 0, 0)));
        StorageScene2::Brick* bent = builder.Add(*tree, Hose, At(Vector3(0, 0, 5)));
        // A reference into the tree, so that the shift by 2 along y changes the stored bone
        // itself.
        Matrix3D& moved = bent->parts[0]->bones[c.movedBone]->transformation;
        moved.SetTranslation(moved.GetTranslation() + Vector3(0, 2, 0));
        ASSERT_TRUE(Load());
        EXPECT_TRUE(maps.bricks.Contains(intact));
        EXPECT_EQ(maps.bricks.Contains(bent), c.loads);
        EXPECT_EQ(missing.GetSize(), c.loads ? 0u : 1u);
        if (c.loads)
        {
            EXPECT_EQ(maps.bricks[bent]->GetParts()[0]->GetElements().GetSize(), 8u);
        }
    }
}

// Gives each level its own marker, such as a behaviour named brick, part, bone, model or group, so
// that a value attached to the wrong level would show. The load is then repeated with one more
// meta record.
TEST_F(SceneStorageLoadTest, MaterialsDecorationsGroupsAndBehavioursComeBack)
{
    StorageScene2::Brick* first = builder.Add(*tree, Brick2x4, At(Vector3()), 5);
    StorageScene2::Brick* second = builder.Add(*tree, Brick1x1, At(Vector3(4, 0, 0)), 7);
    StorageScene2::Brick* lost = builder.Add(*tree, UnknownDesign, At(Vector3(8, 0, 0)));
    // A stored part may carry fewer materials than its design has entries.
    second->parts[0]->materials.Clear();
    first->itemNos = "300121";
    first->behaviors.Append(StorageScene2::Behavior{"brick", {{"k", "1"}}});
    first->parts[0]->behaviors.Append(StorageScene2::Behavior{"part", {}});
    first->parts[0]->bones[0]->behaviors.Append(StorageScene2::Behavior{"bone", {}});
    tree->behaviors.Append(StorageScene2::Behavior{"model", {}});
    RefPointer<StorageScene2::Group> outer = Make<StorageScene2::Group>();
    outer->name = "Outer";
    outer->pivot = Vector3(1, 2, 3);
    outer->parts.Append(first->parts[0]);
    // The group also names a part whose brick cannot be loaded. It must drop that part and keep
    // the other.
    outer->parts.Append(lost->parts[0]);
    outer->behaviors.Append(StorageScene2::Behavior{"group", {}});
    RefPointer<StorageScene2::Group> inner = Make<StorageScene2::Group>();
    inner->name = "Inner";
    inner->parts.Append(second->parts[0]);
    outer->groups.Append(inner);
    tree->groupSystems.Append(StorageScene2::GroupSystem{{outer}});
    TraceLines trace;

    ASSERT_TRUE(Load());
    Brick* firstBrick = maps.bricks[first];
    Part* firstPart = firstBrick->GetParts()[0].Get();
    Part* secondPart = maps.bricks[second]->GetParts()[0].Get();
    EXPECT_EQ(firstBrick->GetItemNos(), String("300121"));
    EXPECT_EQ(firstPart->GetMaterial(0), 5u);
    // The stored list was emptied, yet each material the part has must read 0, not an undefined
    // value.
    for (u32 material : secondPart->GetMaterials())
        EXPECT_EQ(material, 0u) << "the missing materials are left to the first";
    ASSERT_EQ(firstBrick->GetBehaviors().GetSize(), 1u);
    EXPECT_EQ(firstBrick->GetBehaviors()[0]->GetName(), String("brick"));
    EXPECT_EQ(firstPart->GetBehaviors().GetSize(), 1u);
    EXPECT_EQ(firstPart->GetElements()[0]->GetBehaviors().GetSize(), 1u);
    EXPECT_EQ(world.scene->GetBehaviors().GetSize(), 1u);

    ASSERT_EQ(world.scene->GetGroups().GetSize(), 1u);
    BrickGroup* group = world.scene->GetGroups()[0].Get();
    EXPECT_EQ(group->name, String("Outer"));
    EXPECT_EQ(group->pivot, Vector3(1, 2, 3));
    EXPECT_EQ(group->GetBehaviors().GetSize(), 1u);
    ASSERT_EQ(group->GetParts().GetSize(), 1u) << "the part of the missing brick is left out";
    EXPECT_EQ(group->GetParts()[0].Get(), firstPart);
    ASSERT_EQ(group->GetGroups().GetSize(), 1u);
    EXPECT_EQ(group->GetGroups()[0]->name, String("Inner"));
    // The part refers to the group that holds it directly, not to the outer one.
    EXPECT_EQ(secondPart->GetGroup(), group->GetGroups()[0].Get());
    EXPECT_EQ(trace.Lines(),
              std::vector<std::string>{"File does not contain brick set version, no hot fixes possible."});

    // With the brick-set record the load is the same, without the line.
    world.scene->Clear();
    maps.Clear();
    // This record is the only change to the tree, so a difference in the traced lines can only
    // come from it.
    tree->metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
    TraceLines quiet;
    ASSERT_TRUE(Load());
    // The brick of unknown design is still in the tree and is left out again.
    EXPECT_EQ(world.scene->GetBricks().GetSize(), 2u);
    EXPECT_EQ(quiet.Lines(), std::vector<std::string>{});
}

// With no bricks there are no steps to report, so progress consists of the final 100 alone.
// Behaviours and groups must not depend on there being a brick.
TEST_F(SceneStorageLoadTest, AnEmptyModelLoadsItsBehavioursAndGroups)
{
    tree->behaviors.Append(StorageScene2::Behavior{"model", {}});
    tree->groupSystems.Append(
        StorageScene2::GroupSystem{{Make<StorageScene2::Group>()}});
    RecordingCallback callback;
    ASSERT_TRUE(Load(&callback));
    EXPECT_EQ(callback.reports, std::vector<u32>{100});
    EXPECT_EQ(world.scene->GetBehaviors().GetSize(), 1u);
    EXPECT_EQ(world.scene->GetGroups().GetSize(), 1u);
    EXPECT_EQ(Written().count, 0);
}

} // namespace
} // namespace VARO::Testing
