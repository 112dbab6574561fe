/*
 * Checks how parts and groups are linked and how a group's behaviours are copied and stored. A
 * part names its group and the group lists its parts, and a nested group likewise names its
 * parent; each change has to keep both sides and the scene's top-level list in step. Tests change
 * the links through SetGroup, SetParentGroup, AddParts and RemoveParts, then read them from both
 * ends. The last test needs no scene and checks a storage record alone.
 */
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "Connectivity/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

// Supplies a scene and one primitive that all parts of a test share. Tests hold parts and groups
// by RefPointer, so these outlive their removal from a group or from the scene and can still be
// examined.
class BrickGroupTest : public ::testing::Test
{
protected:
    RefPointer<Part> NewPart() { return RefPointer<Part>(world.creator->CreatePart(primitive.Get())); }
    // The group is entered in the scene's top-level list, which the tests of clearing and of
    // nesting depend on.
    RefPointer<BrickGroup> NewGroup()
    {
        RefPointer<BrickGroup> group(world.creator->CreateBrickGroup(world.scene.Get()));
        world.scene->AddTopLevelGroup(group.Get());
        return group;
    }

    SceneWorld world;
    RefPointer<Primitive> primitive = MakePrimitive(7200, R"(
      <Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>)");
};

TEST_F(BrickGroupTest, RemovingAPartMovesTheLastIntoItsPlace)
{
    RefPointer<BrickGroup> group = NewGroup();
    RefPointer<Part> parts[3] = {NewPart(), NewPart(), NewPart()};
    for (const RefPointer<Part>& part : parts)
        part->SetGroup(group.Get());
    // The list goes from 0, 1, 2 to 2, 1: the last part fills the gap and nothing is shifted. An
    // index into the list is therefore not valid across a removal.
    parts[0]->SetGroup(nullptr);
    ASSERT_EQ(group->GetParts().GetSize(), 2u);
    EXPECT_EQ(group->GetParts()[0], parts[2]);
    EXPECT_EQ(group->GetParts()[1], parts[1]);
    EXPECT_EQ(parts[0]->GetGroup(), nullptr);
    EXPECT_EQ(parts[1]->GetGroup(), group.Get());
}

// A part listed twice would keep the group's list from ever emptying: clearing the scene
// would not end.
TEST_F(BrickGroupTest, APartAddedTwiceIsHeldOnceAndTheSceneStillClears)
{
    RefPointer<BrickGroup> group = NewGroup();
    RefPointer<Part> part = NewPart();
    part->SetGroup(group.Get());
    // SetGroup has already entered the part in the list, so this direct call is the second entry.
    group->AddPart(part.Get());
    // Checked by hand and not with ASSERT_EQ, because the list must be emptied before leaving the
    // test.
    if (group->GetParts().GetSize() != 1)
    {
        ADD_FAILURE() << "the part is held " << group->GetParts().GetSize() << " times";
        // Emptied by hand, or the clear at the end of the test would never return.
        while (!group->GetParts().IsEmpty())
            group->RemovePart(part.Get());
        part->SetGroup(nullptr);
        return;
    }

    world.scene->Clear();
    // Clearing undoes both sides of the link: the group loses its part and the part its group.
    EXPECT_TRUE(group->GetParts().IsEmpty());
    EXPECT_EQ(part->GetGroup(), nullptr);
}

TEST_F(BrickGroupTest, AddAndRemovePartsRecordWhatAnUndoNeeds)
{
    RefPointer<BrickGroup> outer = NewGroup();
    RefPointer<BrickGroup> inner = NewGroup();
    inner->SetParentGroup(outer.Get());
    RefPointer<BrickGroup> elsewhere = NewGroup();
    RefPointer<Part> nested = NewPart();
    RefPointer<Part> loose = NewPart();
    RefPointer<Part> other = NewPart();
    nested->SetGroup(inner.Get());
    other->SetGroup(elsewhere.Get());

    // Parallel arrays: previous[i] is the group added[i] came from, null for a part that had none.
    // An undo needs both to put each part back.
    BasicArray<RefPointer<Part>> added;
    BasicArray<RefPointer<BrickGroup>> previous;
    outer->AddParts(BasicArray<RefPointer<Part>>{nested, loose, other}, &added, &previous);
    // A part already in a sub-group stays there and is not recorded.
    EXPECT_TRUE(added == (BasicArray<RefPointer<Part>>{loose, other}));
    EXPECT_TRUE(previous == (BasicArray<RefPointer<BrickGroup>>{nullptr, elsewhere}));
    EXPECT_EQ(nested->GetGroup(), inner.Get());
    EXPECT_EQ(loose->GetGroup(), outer.Get());
    EXPECT_TRUE(outer->ContainsPart(nested.Get(), true));
    // The second argument decides whether sub-groups are searched; the nested part sits in the
    // inner group only.
    EXPECT_FALSE(outer->ContainsPart(nested.Get(), false));

    BasicArray<RefPointer<Part>> removed;
    // Emptied so that it holds nothing but the groups recorded by the removal.
    previous.Clear();
    // loose belongs to the outer group, so the inner one leaves it alone; nested moves up to the
    // outer group instead of becoming groupless.
    inner->RemoveParts(BasicArray<RefPointer<Part>>{nested, loose}, &removed, &previous);
    // Only what is in the group leaves, to the group's parent.
    EXPECT_TRUE(removed == (BasicArray<RefPointer<Part>>{nested}));
    EXPECT_TRUE(previous == (BasicArray<RefPointer<BrickGroup>>{inner}));
    EXPECT_EQ(nested->GetGroup(), outer.Get());

    BasicArray<RefPointer<Part>> collected;
    outer->CollectParts(collected);
    // nested, loose and other all lie in the outer group now, and each is collected once.
    EXPECT_EQ(collected.GetSize(), 3u);
}

TEST_F(BrickGroupTest, MovingAGroupUnderAnotherTakesItOffTheTopLevelAndBack)
{
    RefPointer<BrickGroup> first = NewGroup();
    RefPointer<BrickGroup> second = NewGroup();
    second->SetParentGroup(first.Get());
    EXPECT_TRUE(world.scene->GetGroups() == (BasicArray<RefPointer<BrickGroup>>{first}));
    EXPECT_EQ(second->GetParent(), first.Get());
    EXPECT_TRUE(first->GetGroups() == (BasicArray<RefPointer<BrickGroup>>{second}));

    second->SetParentGroup(nullptr);
    // With no parent the group returns to the top level, and it is appended at the end of the
    // list.
    EXPECT_TRUE(world.scene->GetGroups() == (BasicArray<RefPointer<BrickGroup>>{first, second}));
    EXPECT_TRUE(first->GetGroups().IsEmpty());
    EXPECT_EQ(second->GetParent(), nullptr);
}

TEST_F(BrickGroupTest, BehavioursAreCopiedAsNewEqualObjectsAfterTheTargetsOwn)
{
    RefPointer<BrickGroup> source = NewGroup();
    RefPointer<BrickGroup> target = NewGroup();
    StorageScene2::Behavior record;
    record.name = String("Spin");
    record.attributes.Append(StorageScene2::Attribute{String("speed"), String("1")});
    record.attributes.Append(StorageScene2::Attribute{String("axis"), String("y")});
    // Repeats the key "speed" on purpose, to show which of the two values is kept.
    record.attributes.Append(StorageScene2::Attribute{String("speed"), String("2")});
    source->LoadBehaviors(BasicArray<StorageScene2::Behavior>{record});

    source->CopyBehaviorsTo(*target);
    // Copying again adds a second behaviour and does not replace or merge the first, so the target
    // ends with two separate objects.
    source->CopyBehaviorsTo(*target);
    ASSERT_EQ(target->GetBehaviors().GetSize(), 2u);
    EXPECT_NE(target->GetBehaviors()[0].Get(), source->GetBehaviors()[0].Get());
    EXPECT_NE(target->GetBehaviors()[0].Get(), target->GetBehaviors()[1].Get());

    BasicArray<StorageScene2::Behavior> stored;
    target->StoreBehaviors(stored);
    ASSERT_EQ(stored.GetSize(), 2u);
    // Stored in key order, a repeated key with its last value.
    EXPECT_EQ(stored[0].name, String("Spin"));
    // Three attributes went in and two come out: "axis" sorts before "speed", and "speed" keeps
    // the later value 2.
    ASSERT_EQ(stored[0].attributes.GetSize(), 2u);
    EXPECT_EQ(stored[0].attributes[0].key, String("axis"));
    EXPECT_EQ(stored[0].attributes[1].key, String("speed"));
    EXPECT_EQ(stored[0].attributes[1].value, String("2"));
}

TEST(StorageMetaTest, AMetaRecordStartsWithItsOneAttributeAndAnEmptyValue)
{
    // The second and third arguments make the first attribute; they do not fill the record's own
    // value. Later attributes follow in the order they are added.
    StorageScene2::Meta meta(String("BrickSet"), String("version"), String("5"));
    meta.AddAttribute(String("date"), String("today"));
    EXPECT_EQ(meta.name, String("BrickSet"));
    EXPECT_TRUE(meta.value.IsEmpty());
    ASSERT_EQ(meta.attributes.GetSize(), 2u);
    EXPECT_EQ(meta.attributes[0].key, String("version"));
    EXPECT_EQ(meta.attributes[0].value, String("5"));
    EXPECT_EQ(meta.attributes[1].key, String("date"));
}

} // namespace
} // namespace VARO
