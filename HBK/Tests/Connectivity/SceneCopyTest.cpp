/*
 * Copies bricks and parts from one scene into another and checks what arrives there. CopyBricks
 * and CopyParts fill CopyMaps, keyed by the source object, and the tests use those maps to get
 * from an original to its copy before comparing placement, looks, groups and behaviors. The
 * copyGroups argument and the flag bits decide what comes along beside the bricks. Several tests
 * also look back at the source scene, which has to stay unchanged, and the last one covers a
 * target in which one of the copies finds no room.
 */
#include "Connectivity/BrickGroup.h"
#include "LibrarySceneSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace VARO::Testing {
namespace {

// Loads a single record, so in these tests a behavior count of 1 on a copy means it was carried
// over and 0 means it was left out.
void AddBehavior(BehaviorElement& element, const char* name)
{
    StorageScene2::Behavior record;
    record.name = String(name);
    BasicArray<StorageScene2::Behavior> records;
    records.Append(record);
    element.LoadBehaviors(records);
}

// Keys are widened to const void* so that maps keyed by bricks, parts and elements all compare
// against one set type, whatever order the map iterates in.
template <class Map> std::set<const void*> KeysOf(const Map& map)
{
    std::set<const void*> keys;
    for (const auto& entry : map)
        keys.insert(entry.first);
    return keys;
}

// The model scene (world) copied into a second scene on the same creator.
class SceneCopyTest : public ::testing::Test
{
protected:
    SceneCopyTest() : target(world.creator->CreateSceneWithPhysics(nullptr)) {}

    static Part* PartOf(Brick* brick, u32 index = 0) { return brick->GetParts()[index].Get(); }

    // The one number x goes into both the transformation and the pivot, on different axes. Groups
    // made with different x therefore differ in both, and SameGroup can tell a copy of one from a
    // copy of another.
    BrickGroup* Group(BrickGroup* parent, std::initializer_list<Part*> parts, const char* name, float x)
    {
        BasicArray<Part*> members;
        for (Part* part : parts)
            members.Append(part);
        BrickGroup* group = world.scene->CreateBrickGroup(parent, members);
        EXPECT_NE(group, nullptr);
        group->name = String(name);
        group->transformation = At(Vector3(x, 0, 0));
        group->pivot = Vector3(0, x, 0);
        return group;
    }

    static bool SameGroup(const BrickGroup* copy, const BrickGroup* source)
    {
        return copy->name == source->name && copy->transformation == source->transformation &&
               copy->pivot == source->pivot;
    }

    // Compares by identity, so an equal brick elsewhere in the list does not count.
    static bool Holds(const BasicArray<RefPointer<Brick>>& bricks, const Brick* brick)
    {
        for (const RefPointer<Brick>& held : bricks)
        {
            if (held.Get() == brick)
                return true;
        }
        return false;
    }

    // Members are built in declaration order, and target is created by world.creator, so world has
    // to stay declared before target.
    LibraryScene world;
    RefPointer<Scene> target;
    Scene::CopyMaps maps;
};

TEST_F(SceneCopyTest, CopiesStandWhereTheOriginalsStandWithTheirLooks)
{
    RefPointer<Brick> low = world.Put(Brick2x4, At(Vector3(1, 0, 2), 0.5f));
    // One brick height above the first and turned by the same 0.5, so the two originals connect.
    // The check on the rigids of the copies further down depends on this.
    RefPointer<Brick> high = world.Put(Brick2x4, At(Vector3(1, BrickHeight, 2), 0.5f));
    BasicArray<u32> red;
    red.Append(Red);
    PartOf(high.Get())->SetMaterials(red);
    high->SetItemNos(String("300121"));

    BasicArray<RefPointer<Brick>> both;
    both.Append(low);
    both.Append(high);
    world.scene->CopyBricks(both, target.Get(), maps, false, 0);

    ASSERT_EQ(maps.bricks.GetSize(), 2u);
    Brick* copy = *maps.bricks.Lookup(high.Get());
    EXPECT_EQ(copy->GetItemNos(), String("300121"));
    EXPECT_EQ(PartOf(copy)->GetMaterials()[0], Red);
    EXPECT_EQ(*maps.parts.Lookup(PartOf(high.Get())), PartOf(copy));
    PrimitiveElement* elementCopy = *maps.elements.Lookup(world.ElementOf(high.Get()));
    EXPECT_EQ(elementCopy, world.ElementOf(copy));
    Matrix3D original, copied;
    world.ElementOf(high.Get())->GetTransformation(original);
    elementCopy->GetTransformation(copied);
    EXPECT_TRUE(TranslationDistanceSquared(original, copied) < 1e-8f);
    EXPECT_EQ(world.RigidOf(copy), world.RigidOf(*maps.bricks.Lookup(low.Get()))) << "the copies weld again";
    EXPECT_EQ(elementCopy->GetScene(), target.Get());
    EXPECT_EQ(target->GetBricks().GetSize(), 2u);
    EXPECT_EQ(world.scene->GetBricks().GetSize(), 2u) << "the source is left as it was";
    EXPECT_EQ(world.ElementOf(high.Get())->GetScene(), world.scene.Get());
    // A depth of 0 shows that each update the copy opened on the target was closed again.
    EXPECT_EQ(target->GetUpdateDepth(), 0u);

    world.scene->CopyBricks(both, world.scene.Get(), maps, false, 0);
    EXPECT_EQ(world.scene->GetBricks().GetSize(), 2u) << "never into itself";
}

TEST_F(SceneCopyTest, PartsOfTwoGroupsNestedInAThirdBringAllThreeAlong)
{
    RefPointer<Brick> a = world.Put(Brick1x1, At(Vector3()));
    RefPointer<Brick> b = world.Put(Brick1x1, At(Vector3(3, 0, 0)));
    RefPointer<Brick> c = world.Put(Brick1x1, At(Vector3(6, 0, 0)));
    // c sits directly in the outer group and is not among the parts copied below. The outer group
    // can thus reach the target only as the parent of left and right.
    BrickGroup* outer = Group(nullptr, {PartOf(c.Get())}, "outer", 1);
    BrickGroup* left = Group(outer, {PartOf(a.Get())}, "left", 2);
    BrickGroup* right = Group(outer, {PartOf(b.Get())}, "right", 3);

    BasicArray<Part*> parts;
    parts.Append(PartOf(a.Get()));
    parts.Append(PartOf(b.Get()));
    world.scene->CopyParts(parts, target.Get(), maps, true, 0);

    ASSERT_EQ(maps.groups.GetSize(), 3u);
    // Three groups are mapped but just one stands at the top level of the target, because the
    // other two are nested in it.
    ASSERT_EQ(target->GetGroups().GetSize(), 1u);
    BrickGroup* outerCopy = target->GetGroups()[0].Get();
    EXPECT_EQ(*maps.groups.Lookup(outer), outerCopy);
    EXPECT_TRUE(SameGroup(outerCopy, outer));
    EXPECT_TRUE(outerCopy->GetParts().IsEmpty()) << "c was not copied";
    ASSERT_EQ(outerCopy->GetGroups().GetSize(), 2u);
    BrickGroup* leftCopy = outerCopy->GetGroups()[0].Get();
    BrickGroup* rightCopy = outerCopy->GetGroups()[1].Get();
    EXPECT_TRUE(SameGroup(leftCopy, left));
    EXPECT_TRUE(SameGroup(rightCopy, right));
    EXPECT_EQ((*maps.parts.Lookup(PartOf(a.Get())))->GetGroup(), leftCopy);
    EXPECT_EQ((*maps.parts.Lookup(PartOf(b.Get())))->GetGroup(), rightCopy);
    EXPECT_EQ(leftCopy->GetScene(), target.Get());
    EXPECT_EQ(world.scene->GetGroups().GetSize(), 1u);
    EXPECT_EQ(PartOf(a.Get())->GetGroup(), left) << "the originals keep their groups";
}

TEST_F(SceneCopyTest, FlagsChooseWhatIsCopiedBesideTheBricks)
{
    RefPointer<Brick> brick = world.Put(Brick1x1, At(Vector3()));
    // Scene, group, brick, part and element carry one behavior each, so every flag bit has
    // something to copy.
    Group(nullptr, {PartOf(brick.Get())}, "group", 1);
    AddBehavior(*world.scene, "scene");
    AddBehavior(*world.scene->GetGroups()[0], "group");
    AddBehavior(*brick, "brick");
    AddBehavior(*PartOf(brick.Get()), "part");
    AddBehavior(*world.ElementOf(brick.Get()), "element");

    struct Case
    {
        u32 flags;
        bool copyGroups;
        u32 groups;
        std::vector<u32> behaviors; // scene, group, brick, part, element
    };
    // Bit 1 selects the behaviors of the scene, 2 of groups, 4 of bricks, 8 of parts and 0x10 of
    // elements. Row {2, false, 1, ...} shows that asking for group behaviors brings the group
    // along even with copyGroups off, while {0, true, 1, ...} brings the group without its
    // behavior.
    const Case cases[] = {
        {0, false, 0, {0, 0, 0, 0, 0}},    {0, true, 1, {0, 0, 0, 0, 0}},    {1, false, 0, {1, 0, 0, 0, 0}},
        {2, false, 1, {0, 1, 0, 0, 0}},    {4, false, 0, {0, 0, 1, 0, 0}},   {8, false, 0, {0, 0, 0, 1, 0}},
        {0x10, false, 0, {0, 0, 0, 0, 1}}, {0x1F, true, 1, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " groups " << c.copyGroups);
        // Each case copies into a new scene with new maps, so the counts of one case do not add to
        // those of the next.
        RefPointer<Scene> into(world.creator->CreateSceneWithPhysics(nullptr));
        Scene::CopyMaps copied;
        BasicArray<RefPointer<Brick>> bricks;
        bricks.Append(brick);
        world.scene->CopyBricks(bricks, into.Get(), copied, c.copyGroups, c.flags);
        ASSERT_EQ(copied.bricks.GetSize(), 1u);
        Brick* copy = copied.bricks.begin()->second;
        EXPECT_EQ(into->GetGroups().GetSize(), c.groups);
        // Without a copied group there is nothing to ask, and the count is taken as 0.
        const u32 groupBehaviors = into->GetGroups().IsEmpty() ? 0 : into->GetGroups()[0]->GetBehaviors().GetSize();
        EXPECT_EQ((std::vector<u32>{into->GetBehaviors().GetSize(), groupBehaviors, copy->GetBehaviors().GetSize(),
                                    PartOf(copy)->GetBehaviors().GetSize(),
                                    world.ElementOf(copy)->GetBehaviors().GetSize()}),
                  c.behaviors);
    }
}

TEST_F(SceneCopyTest, ThreePartsOfOneBrickCopyTheBrickOnce)
{
    Primitive* primitive = LibraryScene::Design(Brick1x1);
    RefPointer<Brick> brick(world.creator->CreateBrick(Brick1x1));
    // Three parts of the same brick, with their elements at x = 0, 2 and 4.
    for (int i = 0; i < 3; ++i)
    {
        RefPointer<Part> part(world.creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        RefPointer<PrimitiveElement> element(
            world.creator->CreatePrimitiveElement(primitive, 0, At(Vector3(2.0f * static_cast<float>(i), 0, 0))));
        part->SetElement(0, element.Get());
    }
    ASSERT_TRUE(world.Put(brick.Get()));

    BasicArray<Part*> parts;
    // The parts are handed over last to first, so the result may not depend on the first part of
    // the brick coming first.
    for (int i = 2; i >= 0; --i)
        parts.Append(PartOf(brick.Get(), static_cast<u32>(i)));
    world.scene->CopyParts(parts, target.Get(), maps, false, 0);

    ASSERT_EQ(target->GetBricks().GetSize(), 1u);
    EXPECT_EQ(target->GetBricks()[0]->GetParts().GetSize(), 3u);
    EXPECT_EQ(maps.bricks.GetSize(), 1u);
    EXPECT_EQ(maps.parts.GetSize(), 3u);
    EXPECT_EQ(maps.elements.GetSize(), 3u);
    EXPECT_EQ(target->GetPrimitiveElements().GetSize(), 3u);
}

TEST_F(SceneCopyTest, ACopyThatDoesNotFitLeavesNoTraceInTheMapsOrGroups)
{
    // The target holds a brick where the first original stands, so its copy cannot go in.
    RefPointer<Brick> blocker = world.Make(Brick2x4, At(Vector3()));
    // The blocker is made but not put into world. The insertion test fills in the result that
    // Insert then takes, so it has to run first.
    Scene::ConnectionResult free;
    ASSERT_TRUE(target->TestInsertWithConnections(blocker.Get(), Matrix3D(), free));
    target->Insert(blocker.Get(), free);

    // Stands at the origin like the blocker, so its copy collides in the target. The other brick,
    // 5 away, has room.
    RefPointer<Brick> blocked = world.Put(Brick2x4, At(Vector3()));
    RefPointer<Brick> fits = world.Put(Brick1x1, At(Vector3(5, 0, 0)));
    BrickGroup* group = Group(nullptr, {PartOf(blocked.Get()), PartOf(fits.Get())}, "both", 1);
    AddBehavior(*group, "group");
    // Both bricks, their parts and their elements get a behavior, so the refused copy also has
    // behaviors to deal with when it is dropped.
    for (BehaviorElement* element : std::initializer_list<BehaviorElement*>{
             blocked.Get(), fits.Get(), PartOf(blocked.Get()), PartOf(fits.Get()), world.ElementOf(blocked.Get()),
             world.ElementOf(fits.Get())})
        AddBehavior(*element, "own");

    BasicArray<RefPointer<Brick>> bricks;
    bricks.Append(blocked);
    bricks.Append(fits);
    world.scene->CopyBricks(bricks, target.Get(), maps, true, 0x1F);

    // The refused brick must be missing from each map, including its part and element, or a caller
    // would follow an entry to a copy that is not in the target.
    EXPECT_EQ(KeysOf(maps.bricks), (std::set<const void*>{fits.Get()}));
    EXPECT_EQ(KeysOf(maps.parts), (std::set<const void*>{PartOf(fits.Get())}));
    EXPECT_EQ(KeysOf(maps.elements), (std::set<const void*>{world.ElementOf(fits.Get())}));
    EXPECT_EQ(maps.partOrder.GetSize(), 1u);
    ASSERT_EQ(maps.bricks.GetSize(), 1u);
    Brick* copy = maps.bricks.begin()->second;
    EXPECT_TRUE(Holds(target->GetBricks(), copy));
    // The blocker and the one copy that fitted.
    EXPECT_EQ(target->GetBricks().GetSize(), 2u);
    EXPECT_EQ(world.ElementOf(copy)->GetScene(), target.Get());

    ASSERT_EQ(target->GetGroups().GetSize(), 1u);
    const BrickGroup* groupCopy = target->GetGroups()[0].Get();
    ASSERT_EQ(groupCopy->GetParts().GetSize(), 1u) << "only the copy that went in is grouped";
    EXPECT_EQ(groupCopy->GetParts()[0].Get(), PartOf(copy));
    // The group keeps its behavior although one of its two members did not make it.
    EXPECT_EQ(groupCopy->GetBehaviors().GetSize(), 1u);
    EXPECT_EQ(copy->GetBehaviors().GetSize(), 1u);
    EXPECT_EQ(target->GetPrimitiveElements().GetSize(), 2u);
}

} // namespace
} // namespace VARO::Testing
