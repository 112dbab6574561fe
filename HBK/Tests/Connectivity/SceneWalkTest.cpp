/*
 * Checks how a scene is searched by ray, sphere, cone and frustum, and how a selection of parts is
 * widened to bricks, wire pieces and groups. The pick tests put library bricks at known places,
 * let a picker walk the scene and compare what it left in a result list, with its order where that
 * matters. The selection tests build one wire brick and one plain brick and pass parts of them
 * through the scene's selection calls. A last test follows a group through an update bracket to
 * its observer.
 */
#include "Base/Geometry/Frustum.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Connectivity/SceneHideAwareConePicker.h"
#include "Connectivity/SceneHideAwareFrustumPicker.h"
#include "Connectivity/SceneHideAwareOrderedElementsSpherePicker.h"
#include "Connectivity/SceneHideAwareRayPicker.h"
#include "Connectivity/SceneHideAwareSamePlaceFeaturesPicker.h"
#include "Connectivity/ScenePrimitiveSpherePicker.h"
#include "LibrarySceneSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO::Testing {
namespace {


// Drops the distances and keeps the sequence as found. It does not sort, so a comparison also
// checks the order the picker produced.
std::vector<PrimitiveElement*> InOrder(const Scene::ElementsByDistance& found)
{
    std::vector<PrimitiveElement*> elements;
    for (const Scene::PrimitiveElementWithDistance& entry : found)
        elements.push_back(entry.element);
    return elements;
}

// Bricks standing apart along x, each in a structure of its own.
class ScenePickTest : public ::testing::Test
{
protected:
    // The order of the calls matters: tests reach a brick to hide it through its index in
    // world.bricks, and ties are settled by walk order.
    PrimitiveElement* Put(u32 design, const Vector3& at)
    {
        RefPointer<Brick> brick = world.Put(design, At(at));
        return world.ElementOf(brick.Get());
    }

    LibraryScene world;
};

TEST_F(ScenePickTest, AnEmptySceneLeavesEveryResultEmpty)
{
    Scene::ElementsByDistance found;
    world.scene->PickRay(Vector3(), Vector3(1, 0, 0), &found);
    Frustum everything;
    // Apex first, then the four corners of the far end. The volume runs from z = 10 to z = -100
    // and takes in the origin.
    everything.Set(Vector3(0, 0, 10), Vector3(-100, 100, -100), Vector3(100, 100, -100),
                   Vector3(100, -100, -100), Vector3(-100, -100, -100));
    world.scene->PickFrustum(everything, &found);
    Scene::PlacedElements near;
    Scene::PrimitiveSpherePicker picker(Sphere(Vector3(), 100), &near);
    world.scene->Pick(picker);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(near.IsEmpty());
}

TEST_F(ScenePickTest, ARayFindsNearestFirstAndTiesInWalkOrder)
{
    // Put first although it is the farthest, so plain walk order would give a different result
    // from nearest first.
    PrimitiveElement* far = Put(Brick1x1, Vector3(8, 0, 0));
    // Side by side across the ray, at one distance from its origin.
    PrimitiveElement* near = Put(Brick1x1, Vector3(4, 0, -0.5f));
    PrimitiveElement* twin = Put(Brick1x1, Vector3(4, 0, 0.5f));
    // Stands 5 to the side of the ray and must be missing from every result below.
    Put(Brick1x1, Vector3(4, 0, 5));
    Scene::ElementsByDistance found;
    world.scene->PickRay(Vector3(0, 0.5f, 0), Vector3(1, 0, 0), &found);
    EXPECT_EQ(InOrder(found), (std::vector<PrimitiveElement*>{near, twin, far}));

    // Index 1 is the second brick put, which is the one called near.
    world.bricks[1]->SetHidden(true);
    // Emptied so that the second pick is judged on its own hits.
    found.clear();
    world.scene->PickRay(Vector3(0, 0.5f, 0), Vector3(1, 0, 0), &found);
    EXPECT_EQ(InOrder(found), (std::vector<PrimitiveElement*>{twin, far}))
        << "hidden elements are passed over";

    Scene::ElementsByDistance all;
    Scene::RayPicker plain(Vector3(0, 0.5f, 0), Vector3(1, 0, 0), &all);
    world.scene->Pick(plain);
    // The hidden brick, its twin and the far one; the brick off to the side is still not hit.
    EXPECT_EQ(all.size(), 3u) << "the plain ray picker takes hidden ones too";
}

TEST_F(ScenePickTest, SpherePicksAndExclusions)
{
    PrimitiveElement* first = Put(Brick1x1, Vector3(0, 0, 0));
    PrimitiveElement* second = Put(Brick1x1, Vector3(3, 0, 0));
    Scene::PlacedElements near;
    // Reaches from x = 0.5 to x = 2.5, so neither brick's origin at 0 or 3 lies inside. Both are
    // found because the extent of an element counts and not just its origin.
    Scene::PrimitiveSpherePicker picker(Sphere(Vector3(1.5f, 0.5f, 0), 1.0f), &near);
    world.scene->Pick(picker);
    ASSERT_EQ(near.GetSize(), 2u);
    EXPECT_EQ(near[0].first, first);
    // The second half of an entry is where the element stands in the world.
    EXPECT_EQ(near[1].second, At(Vector3(3, 0, 0)));

    // The picker keeps writing into this list, so it is emptied before the same picker is used
    // again.
    near.Clear();
    BasicArray<RigidElement*> excluded;
    // Exclusion works on rigid elements. The bricks are in separate structures, so leaving out the
    // first one's rigid element does not touch the second.
    excluded.Append(first->GetPrimitiveRigidElement()->GetRigidElement());
    world.scene->PickExcluding(picker, excluded);
    ASSERT_EQ(near.GetSize(), 1u);
    EXPECT_EQ(near[0].first, second);

    Scene::ElementsByDistance ordered;
    Scene::HideAwareOrderedElementsSpherePicker sorted(Sphere(Vector3(3, 0.5f, 0), 2.5f), &ordered);
    world.scene->Pick(sorted);
    // The sphere is centred at x = 3, on the second brick. That brick comes first although it was
    // put later, so the order is by distance.
    EXPECT_EQ(InOrder(ordered), (std::vector<PrimitiveElement*>{second, first}));
}

TEST_F(ScenePickTest, AConeFindsNearestToItsApexFirst)
{
    PrimitiveElement* far = Put(Brick1x1, Vector3(8, 0, 0));
    PrimitiveElement* near = Put(Brick1x1, Vector3(4, 0, 0));
    // Far off the cone's axis, so it must not be found even by the plain picker.
    Put(Brick1x1, Vector3(4, 0, 6));
    const Cone cone(Vector3(0, 0.5f, 0), Vector3(1, 0, 0), 0.2f);
    Scene::ElementsByDistance found;
    Scene::HideAwareConePicker picker(cone, &found);
    world.scene->Pick(picker);
    EXPECT_EQ(InOrder(found), (std::vector<PrimitiveElement*>{near, far}));

    world.bricks[1]->SetHidden(true);
    found.clear();
    // The picker is used a second time; the cone is unchanged and the list it writes to was
    // emptied.
    world.scene->Pick(picker);
    EXPECT_EQ(InOrder(found), (std::vector<PrimitiveElement*>{far}));
    Scene::ElementsByDistance all;
    Scene::ConePicker plain(cone, &all);
    world.scene->Pick(plain);
    // The plain cone picker also takes the hidden brick, which gives 2 where the hide-aware one
    // gave 1.
    EXPECT_EQ(all.size(), 2u);
}

TEST_F(ScenePickTest, AFrustumTakesOnlyElementsWhoseBoxesLieInside)
{
    // The 2x4 brick's sphere reaches past its box's corners.
    PrimitiveElement* brick = Put(Brick2x4, Vector3(0, 0, -20));
    const BoundingBox box = LibraryScene::Design(Brick2x4)->GetBoundingBox();
    // Used for the third case, where even the sphere fits with 5 to spare on both sides.
    const float radius = brick->GetBoundingSphere().radius;
    struct Case
    {
        const char* name;
        float halfWidth; // of the frustum's cut at the brick's depth, in x
        bool taken;
    };
    // Just 0.01 wider than the box on either side, so a test of the bounding sphere alone would
    // wrongly turn the brick away.
    const float boxHalf = box.max.x + 0.01f;
    const Case cases[] = {
        {"the sphere crosses a side, the box lies inside", boxHalf, true},
        {"a side cuts the box", box.max.x - 0.1f, false},
        {"wholly inside", radius + 5.0f, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A box-shaped tube along -z around the brick: apex far behind, so the sides are
        // nearly parallel.
        const Vector3 apex(0, 0.5f, 1000);
        const float depth = 1000 + 20;
        // The corners lie 2000 from the apex and the brick 1020, so widths given at the corners
        // shrink by 1020 / 2000 on the way. Scaling by 2000 / 1020, about 1.96, makes the half
        // width at the brick exactly the one in the table.
        const float scale = (depth + 1000) / depth;
        const float w = test.halfWidth * scale;
        // Leaves a half height of about 51 at the brick, so only the left and right sides can
        // decide a case.
        const float h = 100.0f;
        Frustum frustum;
        frustum.Set(apex, Vector3(-w, h, -1000), Vector3(w, h, -1000), Vector3(w, -h, -1000),
                    Vector3(-w, -h, -1000));
        Scene::ElementsByDistance found;
        world.scene->PickFrustum(frustum, &found);
        EXPECT_EQ(found.size(), test.taken ? 1u : 0u);
    }
}

// Feeds hits in by hand, without a scene, to check the rule for one place: a clearly nearer hit
// throws out the earlier ones, and a hit at nearly the same distance joins them.
TEST(SamePlacePickerTest, KeepsTheHitsAtTheNearestPlace)
{
    BasicArray<Scene::Feature> found;
    Scene::HideAwareSamePlaceFeaturesPicker picker(&found, Vector3(), Vector3(1, 0, 0), 100);
    picker.AddHit(Scene::Feature{nullptr, nullptr, 1, Matrix3D()}, 5.1f);
    picker.AddHit(Scene::Feature{nullptr, nullptr, 2, Matrix3D()}, 5.00005f);
    picker.AddHit(Scene::Feature{nullptr, nullptr, 3, Matrix3D()}, 5.0f);
    ASSERT_EQ(found.GetSize(), 2u) << "5.1 dropped when 5.00005 was found; 5.0 is the same place";
    EXPECT_EQ(found[0].index, 2u);
    EXPECT_EQ(found[1].index, 3u);
    // The third hit was closer by 0.00005. That is too little to drop the second one, but the
    // nearest distance still moves down to it.
    EXPECT_FLOAT_EQ(picker.GetNearest(), 5.0f);
}

TEST(SamePlacePickerTest, FindsTheStudsARayHitsFirst)
{
    LibraryScene world;
    RefPointer<Brick> lower = world.Put(Brick2x4, At(Vector3()));
    RefPointer<Brick> upper = world.Put(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    BasicArray<Scene::Feature> found;
    // Straight down onto a stud of the upper brick.
    Scene::HideAwareSamePlaceFeaturesPicker picker(&found, Vector3(0.4f, 10, 0.4f), Vector3(0, -1, 0), 100);
    world.scene->Pick(picker);
    ASSERT_FALSE(found.IsEmpty());
    for (const Scene::Feature& feature : found)
        EXPECT_EQ(feature.element, world.ElementOf(upper.Get()));
}

// Selections widened to whole bricks, groups and wire pieces.
class SceneSelectionTest : public ::testing::Test
{
protected:
    // Both bricks are put in a fixed order, wire first and plain second, and the expected lists of
    // the tests below follow that order.
    SceneSelectionTest()
    {
        // A wire brick: its 1x2 plates are the wire pieces, its 1x1 brick is not.
        BrickDatabase::Brick record;
        record.designID = WireDesign;
        for (u32 part : {Plate1x2, Brick1x1, Plate1x2})
        {
            BrickDatabase::Part entry;
            entry.designID = part;
            record.parts.Append(entry);
        }
        record.keyValues[String("wire")] = String("3023");
        // Has to come before the brick is used: the lookup tables learn from this record that the
        // design is a wire and which of its parts are pieces. The creator hands the tables out as
        // const, hence the cast.
        const_cast<ConnectivityWorldLookupTables*>(world.creator->GetLookupTables())->ProcessBrick(&record);

        wire = world.creator->CreateBrick(WireDesign);
        // Repeats the part order of the record, so parts 0 and 2 are plates and part 1 is the
        // brick. They stand at x = 0, 10 and 20, at z = 20 and away from the plain brick.
        for (int i = 0; i < 3; ++i)
        {
            const u32 design = i == 1 ? Brick1x1 : Plate1x2;
            RefPointer<Part> part(world.creator->CreatePart(LibraryScene::Design(design)));
            part->SetBrick(wire.Get());
            RefPointer<PrimitiveElement> element(world.creator->CreatePrimitiveElement(
                LibraryScene::Design(design), 0, At(Vector3(10.0f * static_cast<float>(i), 0, 20))));
            part->SetElement(0, element.Get());
        }
        EXPECT_TRUE(world.Put(wire.Get()));
        plain = world.Put(Brick2x4, At(Vector3()));
    }

    static constexpr u32 WireDesign = 99001;

    // Borrowed from the brick, which the fixture holds for the whole test. Indexes 0 and 2 are
    // wire pieces, 1 is not.
    Part* WirePart(u32 index) { return wire->GetParts()[index].Get(); }
    Part* PlainPart() { return plain->GetParts()[0].Get(); }

    static BasicArray<RefPointer<Part>> Parts(std::initializer_list<Part*> parts)
    {
        BasicArray<RefPointer<Part>> list;
        for (Part* part : parts)
            list.Append(RefPointer<Part>(part));
        return list;
    }

    LibraryScene world;
    RefPointer<Brick> wire;
    RefPointer<Brick> plain;
};

TEST_F(SceneSelectionTest, PartsAreWidenedToBricksAndWirePieces)
{
    EXPECT_TRUE(world.scene->IsWireDesign(WireDesign));
    EXPECT_FALSE(world.scene->IsWireDesign(Brick2x4));
    struct Case
    {
        const char* name;
        BasicArray<RefPointer<Part>> in;
        bool wholeBricks;
        bool wires;
        BasicArray<RefPointer<Part>> expected;
    };
    // The wires flag has no effect on its own; it narrows what the whole bricks flag does to a
    // wire brick. Starting from part 2 gives parts 0 and 2, while starting from part 1 gives part
    // 1 alone. The plain brick goes in twice and comes out once.
    const Case cases[] = {
        {"only the wires flag copies", Parts({WirePart(0)}), false, true, Parts({WirePart(0)})},
        {"a whole brick", Parts({WirePart(1)}), true, false, Parts({WirePart(0), WirePart(1), WirePart(2)})},
        {"a wire piece selects the wire's pieces", Parts({WirePart(2)}), true, true,
         Parts({WirePart(0), WirePart(2)})},
        {"a part of the wire brick that is no piece stays alone", Parts({WirePart(1)}), true, true,
         Parts({WirePart(1)})},
        {"a plain brick", Parts({PlainPart(), PlainPart()}), true, true, Parts({PlainPart()})},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        BasicArray<RefPointer<Part>> out;
        world.scene->ExpandParts(test.in, out, test.wholeBricks, false, test.wires);
        EXPECT_EQ(out, test.expected);
    }
    BasicArray<RefPointer<Part>> same = Parts({WirePart(2)});
    // With one array for both, the part already there keeps its place and the other piece follows,
    // giving 2, 0. Separate arrays gave 0, 2 for the same selection.
    world.scene->ExpandParts(same, same, true, false, true);
    EXPECT_EQ(same, Parts({WirePart(2), WirePart(0)})) << "in and out as one array";
}

TEST_F(SceneSelectionTest, WholeGroupsReachTheOutermostGroup)
{
    RefPointer<BrickGroup> outer(world.creator->CreateBrickGroup(world.scene.Get()));
    RefPointer<BrickGroup> inner(world.creator->CreateBrickGroup(world.scene.Get()));
    world.scene->InsertBrickGroup(outer.Get(), nullptr, nullptr, nullptr);
    const BasicArray<RefPointer<Part>> innerParts = Parts({WirePart(0)});
    // The inner group goes under the outer one and takes the first wire part; the plain part joins
    // the outer group directly. This gives two levels to climb.
    world.scene->InsertBrickGroup(inner.Get(), outer.Get(), &innerParts, nullptr);
    BasicArray<BrickGroup*> groups;
    groups.Append(outer.Get());
    world.scene->SetPartGroups(Parts({PlainPart()}), groups);
    EXPECT_EQ(PlainPart()->GetGroup(), outer.Get());
    EXPECT_EQ(inner->GetParent(), outer.Get());
    // The inner group hangs under the outer one and is not listed at the top level.
    EXPECT_EQ(world.scene->GetGroups().GetSize(), 1u);

    BasicArray<RefPointer<Part>> out;
    world.scene->ExpandParts(Parts({WirePart(0)}), out, false, true, false);
    // The search climbs from the inner group to the outermost and takes all parts below it, so the
    // plain part is found through a group it does not share directly.
    EXPECT_EQ(out, Parts({WirePart(0), PlainPart()}));
    out.Clear();
    world.scene->ExpandParts(Parts({WirePart(0)}), out, true, true, true);
    // Part 2 is in no group and comes in as a piece of the same wire. Part 1 stays out because it
    // is no piece.
    EXPECT_EQ(out, Parts({WirePart(0), WirePart(2), PlainPart()}));
}

TEST_F(SceneSelectionTest, PartsAndTheirElements)
{
    BasicArray<RefPointer<Part>> parts;
    // Something already in the list must be neither repeated nor left in front: the result is the
    // scene's parts in the order the bricks were put.
    parts.Append(RefPointer<Part>(PlainPart()));
    world.scene->GetParts(parts);
    EXPECT_EQ(parts, Parts({WirePart(0), WirePart(1), WirePart(2), PlainPart()}));
    BasicArray<RefPointer<PrimitiveElement>> elements;
    Scene::CollectElementsOfParts(Parts({WirePart(1), PlainPart()}), elements);
    ASSERT_EQ(elements.GetSize(), 2u);
    EXPECT_EQ(elements[1].Get(), world.ElementOf(plain.Get()));
}

// The brick is made but not put, so the scene knows its element alone and has to find the part
// through it. Entering the element twice must still give the part once.
TEST(SceneSelectionWithoutBricksTest, PartsComeFromTheElementsOnce)
{
    LibraryScene world;
    RefPointer<Brick> brick = world.Make(Brick2x4, At(Vector3()));
    Part* part = brick->GetParts()[0].Get();
    world.scene->AddToPrimitiveElementList(world.ElementOf(brick.Get()));
    world.scene->AddToPrimitiveElementList(world.ElementOf(brick.Get()));
    BasicArray<RefPointer<Part>> parts;
    world.scene->GetParts(parts);
    ASSERT_EQ(parts.GetSize(), 1u);
    EXPECT_EQ(parts[0].Get(), part);
}

// Keeps plain pointers for comparison; the test holds the reference that keeps the group alive.
struct GroupObserver : SceneObserver
{
    void OnBrickGroupsChanged(const BasicArray<RefPointer<BrickGroup>>& added,
                              const BasicArray<RefPointer<BrickGroup>>&,
                              const BasicArray<RefPointer<BrickGroup>>&,
                              const BasicArray<RefPointer<BrickGroup>>&) override
    {
        for (const RefPointer<BrickGroup>& group : added)
            addedGroups.push_back(group.Get());
    }
    std::vector<BrickGroup*> addedGroups;
};

TEST_F(SceneSelectionTest, AGroupPutBackIsAnnouncedAsAdded)
{
    RefPointer<GroupObserver> observer = Make<GroupObserver>();
    observer->Connect(world.scene.Get());
    // Created without a scene, so the check of GetScene below shows that inserting the group is
    // what ties it to one.
    RefPointer<BrickGroup> group(world.creator->CreateBrickGroup(nullptr));
    const BasicArray<RefPointer<Part>> parts = Parts({PlainPart()});
    world.scene->BeginUpdate();
    world.scene->InsertBrickGroup(group.Get(), nullptr, &parts, nullptr);
    EXPECT_TRUE(observer->addedGroups.empty()) << "told when the update closes";
    world.scene->EndUpdate();
    EXPECT_EQ(observer->addedGroups, std::vector<BrickGroup*>{group.Get()});
    EXPECT_EQ(group->GetScene(), world.scene.Get());
    EXPECT_EQ(PlainPart()->GetGroup(), group.Get());
    // Leaves while both sides are still alive, since this observer is a local and the scene
    // belongs to the fixture.
    observer->Disconnect();
}

} // namespace
} // namespace VARO::Testing
