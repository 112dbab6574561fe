/*
 * Checks that a scene's sphere picks give the same elements, in the same order and with equal
 * world matrices, as an exhaustive walk over the element tree. The fixture owns a random
 * generator, a scene and the list of bricks placed in it; its helpers build, remove, scatter and
 * move bricks, and after each change ExpectPicksMatchTheWalk compares many random picks with
 * WalkEverything. A test that starts over clears the scene, world.elements and bricks together,
 * since they describe the same content. The last test drives ElementSphereGrid by itself, with no
 * scene.
 */
#include "Connectivity/ElementSphereGrid.h"
#include "Connectivity/ScenePrimitiveSpherePicker.h"
#include "LibrarySceneSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace VARO::Testing {
namespace {

// The radius is carried over unchanged, so the result bounds the same content only while the
// transformation does not scale.
Sphere Moved(const Sphere& sphere, const Matrix3D& transformation)
{
    return Sphere(sphere.center * transformation, sphere.radius);
}

// The pick as a plain walk over every element, culled at the rigid element and the
// primitive rigid element by their spheres and with no grid: what a pick must find, in
// the same order.
Scene::PlacedElements WalkEverything(Scene& scene, const Sphere& volume,
                                     const RigidElement* excluded = nullptr)
{
    Scene::PlacedElements found;
    for (const RefPointer<HingedElement>& hinged : scene.GetHingedElements())
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            // Compared by pointer, so the default nullptr excludes nothing.
            if (rigid.Get() == excluded)
                continue;
            Matrix3D rigidWorld;
            rigid->GetWorldTransformation(rigidWorld);
            // A body whose sphere misses takes its elements with it, even where the sphere of a
            // single element would touch. The pick is held to the same outcome.
            if (!volume.Intersects(Moved(rigid->GetBoundingSphere(), rigidWorld)))
                continue;
            for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
            {
                // The products are formed as (rigid * group) * element. The matrices are later
                // compared with ==, and another grouping could round differently in floating
                // point.
                const Matrix3D groupWorld = rigidWorld * group->GetTransformation();
                if (!volume.Intersects(Moved(group->GetBoundingSphere(), groupWorld)))
                    continue;
                for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
                {
                    const Matrix3D elementWorld = groupWorld * element->GetStoredTransformation();
                    if (volume.Intersects(Moved(element->GetBoundingSphere(), elementWorld)))
                        found.Append(Pair<PrimitiveElement*, Matrix3D>{element.Get(), elementWorld});
                }
            }
        }
    return found;
}

// A wall of 2 × 4 bricks (long along z) in running bond with a random brick missing here and there, so that
// its structures are large enough to be picked through their grids.
class ScenePickIndexTest : public ::testing::Test
{
protected:
    // The dimensions also size the box RandomSphere draws from and the height of the bridging row,
    // so the three stay in step.
    static constexpr int Columns = 12;
    static constexpr int Layers = 6;

    void BuildWall()
    {
        for (int layer = 0; layer < Layers; ++layer)
        {
            // Odd layers are shifted by two studs, half the length of a four-stud brick, so that a
            // brick rests on two neighbours below and ties them together.
            const float offset = (layer % 2 == 0) ? 0.0f : 2.0f * StudPitch;
            for (int column = 0; column < Columns; ++column)
            {
                // The bottom layer has no gaps. The && also keeps Chance from being called there,
                // so no random number is used up for it.
                if (layer > 0 && Chance(10))
                    continue;
                const Vector3 at(0.0f, BrickHeight * static_cast<float>(layer),
                                 offset + 4.0f * StudPitch * static_cast<float>(column));
                RefPointer<Brick> brick = world.Make(Brick2x4, At(at));
                // Only bricks that Put accepted are recorded, so that the later removals and moves
                // choose among bricks the scene really holds.
                if (world.Put(brick.Get()))
                    bricks.push_back(brick);
            }
        }
        // Loose bricks beside the wall, some turned.
        for (int i = 0; i < 10; ++i)
        {
            // The x positions run from 8 to 35 in steps of 3, away from the wall at x = 0. For
            // example, i = 3 gives a Brick2x2 at x = 17 with 0.9 passed as its turn.
            const Vector3 at(8.0f + 3.0f * static_cast<float>(i), 0.0f,
                             StudPitch * static_cast<float>(random() % 60));
            RefPointer<Brick> brick =
                world.Make(i % 2 ? Brick2x2 : Brick1x1, At(at, 0.3f * static_cast<float>(i)));
            if (world.Put(brick.Get()))
                bricks.push_back(brick);
        }
    }

    // The draw lies in 0 to 99, so 0 percent is never true and 100 percent is always true. Each
    // call advances the shared generator and so changes what is drawn after it.
    bool Chance(u32 percent) { return random() % 100 < percent; }

    // The box surrounds the wall and the row of loose bricks with a margin: x reaches 40 while the
    // last loose brick stands at 35. Radii from 0.05 to 6 give both picks of hardly anything and
    // picks across many bricks.
    Sphere RandomSphere()
    {
        std::uniform_real_distribution<float> x(-3.0f, 40.0f);
        std::uniform_real_distribution<float> y(-2.0f, BrickHeight * Layers + 2.0f);
        std::uniform_real_distribution<float> z(-3.0f, 4.0f * StudPitch * Columns + 3.0f);
        std::uniform_real_distribution<float> radius(0.05f, 6.0f);
        return Sphere(Vector3(x(random), y(random), z(random)), radius(random));
    }

    // Draws a hinged element first and then one of its rigid elements, so bodies in a large hinged
    // element come up less often than bodies standing alone. Returns nullptr for an empty scene,
    // which callers have to handle.
    RigidElement* RandomRigidElement()
    {
        const BasicArray<RefPointer<HingedElement>>& hinged = world.scene->GetHingedElements();
        if (hinged.IsEmpty())
            return nullptr;
        const BasicArray<RefPointer<RigidElement>>& rigids =
            hinged[random() % hinged.GetSize()]->GetRigidElements();
        return rigids.IsEmpty() ? nullptr : rigids[random() % rigids.GetSize()].Get();
    }

    // Picks at many random places, every other one passing over a rigid element, and
    // compares with the walk over everything.
    void ExpectPicksMatchTheWalk(const char* when)
    {
        for (int i = 0; i < 300; ++i)
        {
            const Sphere volume = RandomSphere();
            Scene::PlacedElements picked;
            Scene::PrimitiveSpherePicker picker(volume, &picked);
            // Odd rounds exclude a body and even rounds use the plain pick. With no body to
            // exclude, an odd round falls back to the plain pick too, and the walk receives the
            // same nullptr.
            RigidElement* excluded = i % 2 ? RandomRigidElement() : nullptr;
            if (excluded)
            {
                BasicArray<RigidElement*> passedOver;
                passedOver.Append(excluded);
                world.scene->PickExcluding(picker, passedOver);
            }
            else
                world.scene->Pick(picker);
            const Scene::PlacedElements expected = WalkEverything(*world.scene, volume, excluded);
            // The sizes have to match before the entries are indexed. A failed ASSERT leaves only
            // this helper, and the calling test goes on with its next step.
            ASSERT_EQ(picked.GetSize(), expected.GetSize()) << when << ", pick " << i;
            for (u32 k = 0; k < picked.GetSize(); ++k)
            {
                ASSERT_EQ(picked[k].first, expected[k].first) << when << ", pick " << i << ", entry " << k;
                // Exact equality is meant: the pick has to arrive at the same floating-point
                // values as the walk, not just at values close to them.
                ASSERT_TRUE(picked[k].second == expected[k].second) << when << ", pick " << i;
            }
        }
    }

    // Counts the elements of the largest primitive rigid element, the level at which
    // WalkEverything tests single elements.
    size_t LargestStructure()
    {
        size_t largest = 0;
        for (const RefPointer<HingedElement>& hinged : world.scene->GetHingedElements())
            for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
                for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
                    largest = std::max<size_t>(largest, group->GetPrimitiveElements().GetSize());
        return largest;
    }

    // Takes out up to count bricks, fewer if the list runs empty, and hands them to the scene in
    // one call, so that several splits can come from a single removal.
    void RemoveRandomBricks(int count)
    {
        BasicArray<RefPointer<Brick>> removed;
        for (int i = 0; i < count && !bricks.empty(); ++i)
        {
            const size_t at = random() % bricks.size();
            // This reference keeps the brick alive after it is erased from the list, until
            // RemoveBricks has run.
            removed.Append(bricks[at]);
            for (const RefPointer<Part>& part : bricks[at]->GetParts())
                for (const RefPointer<PrimitiveElement>& element : part->GetElements())
                    world.Forget(element.Get());
            bricks.erase(bricks.begin() + static_cast<std::ptrdiff_t>(at));
        }
        world.scene->RemoveBricks(removed);
    }

    // Loose bricks over the ground, some stacked two high: many bodies, so that the
    // order of the picked bodies matters.
    void ScatterLooseBricks(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // There are 12 by 12 spots, 3 units apart, and a spot can be drawn twice. When Put
            // refuses a brick, the loop moves on, so count is an upper bound for the ground bricks
            // placed.
            const Vector3 at(3.0f * static_cast<float>(random() % 12), 0.0f,
                             3.0f * static_cast<float>(random() % 12));
            RefPointer<Brick> brick = world.Make(i % 3 ? Brick2x2 : Brick1x1, At(at));
            if (!world.Put(brick.Get()))
                continue;
            bricks.push_back(brick);
            if (Chance(30))
            {
                // A second brick is tried only above one that was just placed, so it has something
                // to stand on.
                RefPointer<Brick> above = world.Make(Brick1x1, At(at + Vector3(0.0f, BrickHeight, 0.0f)));
                if (world.Put(above.Get()))
                    bricks.push_back(above);
            }
        }
    }

    // Moves a few bricks, each once, to free places high above, by their elements'
    // transformations.
    void MoveRandomBricks(int count)
    {
        Scene::PlacedElements targets;
        // Shuffling a copy picks each brick at most once and leaves the order of the fixture's own
        // list alone.
        std::vector<RefPointer<Brick>> chosen = bricks;
        std::shuffle(chosen.begin(), chosen.end(), random);
        // Without the minimum, a count above the number of bricks would make resize add null
        // entries, which the loop below would dereference.
        chosen.resize(std::min<size_t>(chosen.size(), static_cast<size_t>(count)));
        for (size_t i = 0; i < chosen.size(); ++i)
        {
            // The lift grows by 50 for each brick: with five bricks the first rises by 50 and the
            // last by 250. Moved bricks therefore end far from each other and from the ground.
            const Vector3 shift(1.5f + static_cast<float>(random() % 20), 50.0f * static_cast<float>(i + 1),
                                -2.0f);
            for (const RefPointer<Part>& part : chosen[i]->GetParts())
                for (const RefPointer<PrimitiveElement>& element : part->GetElements())
                {
                    Matrix3D placement;
                    element->GetTransformation(placement);
                    placement.SetTranslation(placement.GetTranslation() + shift);
                    targets.Append(Pair<PrimitiveElement*, Matrix3D>{element.Get(), placement});
                }
        }
        // The targets go to the scene as one set, with the elements of a brick shifted by the same
        // vector, so its parts keep their places relative to each other.
        ASSERT_TRUE(world.scene->SetElementTransformations(targets, false));
    }

    // A fixed seed makes a failing run repeatable. Tests that loop over seeds set their own before
    // they build.
    std::mt19937 random{7};
    LibraryScene world;
    std::vector<RefPointer<Brick>> bricks;
};

// The steps build on each other: each round of picks sees the grids as the previous removal or
// join left them. That is why the scene is not rebuilt between the steps.
TEST_F(ScenePickIndexTest, PicksFindWhatTheWalkFindsThroughRemovalsSplitsAndMerges)
{
    for (u32 seed : {7u, 21u, 1234u})
    {
        SCOPED_TRACE(seed);
        random.seed(seed);
        world.scene->Clear();
        bricks.clear();
        world.elements.clear();
        BuildWall();
        // Guards the point of the test: with smaller structures the comparisons could pass without
        // a grid taking part.
        ASSERT_GE(LargestStructure(), ElementSphereGrid::MinimumCount);
        ExpectPicksMatchTheWalk("built");

        // Taking bricks out of the wall shrinks and splits its structures.
        RemoveRandomBricks(6);
        ExpectPicksMatchTheWalk("after removals");

        // Bricks put back over the gaps join structures again: the smaller one's elements
        // move into the larger one's frame.
        for (int column = 0; column < Columns; ++column)
        {
            // This is layer 6, one above the last wall layer. Being even it has no offset, so its
            // bricks lie across the joints of the shifted layer 5.
            const Vector3 at(0.0f, BrickHeight * Layers, 4.0f * StudPitch * static_cast<float>(column));
            RefPointer<Brick> brick = world.Make(Brick2x4, At(at));
            if (world.Put(brick.Get()))
                bricks.push_back(brick);
        }
        ExpectPicksMatchTheWalk("after bridging");
        EXPECT_TRUE(world.Faults().empty());

        RemoveRandomBricks(20);
        ExpectPicksMatchTheWalk("after more removals");
    }
}

// Changes to a scene of many bodies, each followed by picks compared with the walk.
TEST_F(ScenePickIndexTest, PicksOverManyBodiesFindWhatTheWalkFindsAfterEveryKindOfChange)
{
    // One step of the table below. The steps run in order on the same scene, so each one meets
    // what the earlier ones left; the name only labels failures.
    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"loose bricks scattered", [this] { ScatterLooseBricks(60); }},
        {"bricks removed", [this] { RemoveRandomBricks(8); }},
        {"bricks moved up and aside", [this] { MoveRandomBricks(5); }},
        {"a body moved by the physics",
         [this] {
             // The ASSERT macros return from the lambda, not from the test, which also requires
             // the lambda to return void.
             RigidElement* rigid = RandomRigidElement();
             ASSERT_NE(rigid, nullptr);
             Matrix3D placement;
             rigid->GetWorldTransformation(placement);
             placement.SetTranslation(placement.GetTranslation() + Vector3(7.0f, 0.5f, 11.0f));
             // The body is moved through its physics element and not by a call on the scene, so
             // the picks that follow show whether the index keeps up with such moves.
             rigid->GetPhysicsElement()->SetTransformation(placement);
         }},
        {"another scene merged in",
         [this] {
             RefPointer<Scene> other = world.creator->CreateSceneWithPhysics(nullptr);
             // ScatterLooseBricks fills whatever world.scene refers to, so the scenes are swapped
             // while it runs. They must be swapped back before the merge. The bricks list gathers
             // the bricks of both, which fits the merged scene.
             std::swap(world.scene, other);
             ScatterLooseBricks(15);
             std::swap(world.scene, other);
             world.scene->Merge(other.Get(), Scene::ConnectionResult{At(Vector3(1.0f, 0.0f, 2.0f)), {}});
             EXPECT_TRUE(other->IsEmpty());
         }},
        {"a brick far out, beyond the grid",
         [this] {
             // Near four million, neighbouring floats are 0.25 apart, so a pick radius of 4 leaves
             // ample room for rounding.
             const Vector3 far(4.0e6f, 0.0f, -3.0e6f);
             RefPointer<Brick> brick = world.Make(Brick2x2, At(far));
             ASSERT_TRUE(world.Put(brick.Get()));
             bricks.push_back(brick);
             const Sphere there(far, 4.0f);
             Scene::PlacedElements picked;
             Scene::PrimitiveSpherePicker picker(there, &picked);
             world.scene->Pick(picker);
             // The literal 1 matters next to the comparison below, which would also hold if pick
             // and walk both found nothing.
             EXPECT_EQ(picked.GetSize(), 1u);
             EXPECT_EQ(picked.GetSize(), WalkEverything(*world.scene, there).GetSize());
         }},
        {"gaps bridged and bricks stacked", [this] { ScatterLooseBricks(40); }},
        {"many bricks removed", [this] { RemoveRandomBricks(30); }},
        {"cleared and filled again",
         [this] {
             world.scene->Clear();
             world.elements.clear();
             bricks.clear();
             ScatterLooseBricks(30);
         }},
    };
    for (u32 seed : {3u, 99u})
    {
        SCOPED_TRACE(seed);
        random.seed(seed);
        world.scene->Clear();
        world.elements.clear();
        bricks.clear();
        for (const Change& change : changes)
        {
            change.apply();
            // With only a few bodies left, the order of the picked bodies would hardly be tested.
            ASSERT_GT(world.scene->GetHingedElements().GetSize(), 10u) << change.name;
            // The index holds exactly the rigid elements of the structure.
            u32 count = 0;
            for (const RefPointer<HingedElement>& hinged : world.scene->GetHingedElements())
                for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
                {
                    EXPECT_TRUE(world.scene->GetRigidElementIndex().Holds(rigid.Get())) << change.name;
                    ++count;
                }
            // Holds shows that no body is missing from the index; the equal size shows that no
            // entry of a vanished body is left over.
            EXPECT_EQ(world.scene->GetRigidElementIndex().GetSize(), count) << change.name;
            ExpectPicksMatchTheWalk(change.name);
        }
    }
}

// The bricks list is deliberately not cleared with the scene: its references keep the bricks alive
// so that the same objects can be put in again.
TEST_F(ScenePickIndexTest, ClearedScenePicksNothingAndRefillsCorrectly)
{
    BuildWall();
    ExpectPicksMatchTheWalk("built");
    world.scene->Clear();
    world.elements.clear();
    Scene::PlacedElements picked;
    // A radius of 1000 around the origin takes in the wall and the loose bricks, so an empty
    // result can only come from the clearing.
    Scene::PrimitiveSpherePicker picker(Sphere(Vector3(), 1000.0f), &picked);
    world.scene->Pick(picker);
    EXPECT_TRUE(picked.IsEmpty());
    // The same bricks again, where Clear left them.
    std::vector<RefPointer<Brick>> again;
    // Swapping leaves bricks empty, so that it ends up listing just those the scene accepts this
    // time.
    again.swap(bricks);
    for (const RefPointer<Brick>& brick : again)
        if (world.Put(brick.Get()))
            bricks.push_back(brick);
    ExpectPicksMatchTheWalk("refilled");
}

// The grid alone: candidates are ascending, unique and never miss a sphere that touches.
TEST(ElementSphereGridTest, QueriesAreAscendingSupersetsOfTheTouchingSpheres)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    std::uniform_real_distribution<float> radius(0.0f, 3.0f);
    std::vector<Sphere> spheres;
    for (int i = 0; i < 400; ++i)
        spheres.emplace_back(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                             radius(random));
    // One huge, one not finite: both must always come back.
    spheres.emplace_back(Vector3(), 500.0f);
    // Comparisons with NaN are false, so this sphere cannot be ruled out by its position. It has
    // index 401, and the huge one has 400.
    spheres.emplace_back(Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f), 1.0f);
    ElementSphereGrid grid;
    // The first 200 spheres go in through Build and the other 202 through Append, so that both
    // ways are covered. Indices follow the order of insertion across the two.
    grid.Build(std::vector<Sphere>(spheres.begin(), spheres.begin() + 200));
    for (size_t i = 200; i < spheres.size(); ++i)
        grid.Append(spheres[i]);
    ASSERT_EQ(grid.GetCount(), spheres.size());

    std::vector<u32> found;
    for (int q = 0; q < 200; ++q)
    {
        const Sphere volume(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                            radius(random) * 2.0f);
        // The same vector serves each query, so Query has to replace its contents; leftovers would
        // break the ascending order checked next.
        ASSERT_TRUE(grid.Query(volume, found));
        for (size_t k = 1; k < found.size(); ++k)
            ASSERT_LT(found[k - 1], found[k]);
        for (u32 i = 0; i < spheres.size(); ++i)
        {
            // The binary search relies on the order asserted just above.
            const bool listed = std::binary_search(found.begin(), found.end(), i);
            if (volume.Intersects(spheres[i]) || i >= 400)
            {
                ASSERT_TRUE(listed) << "sphere " << i << " missed by query " << q;
            }
        }
        // With 402 spheres the limit is 100 by integer division, and the two that always come back
        // count towards it.
        EXPECT_LT(found.size(), spheres.size() / 4) << "the grid narrowed nothing down";
    }
    // Queries it cannot narrow down are left to the walk.
    EXPECT_FALSE(grid.Query(Sphere(Vector3(), 1.0e6f), found));
    EXPECT_FALSE(grid.Query(Sphere(Vector3(std::numeric_limits<float>::infinity(), 0, 0), 1.0f), found));
    // The last successful query left at least two indices here, so a refused query has to empty
    // the vector itself.
    EXPECT_TRUE(found.empty());
    grid.Clear();
    EXPECT_FALSE(grid.IsBuilt());
    EXPECT_FALSE(grid.Query(Sphere(Vector3(), 1.0f), found));
}

} // namespace
} // namespace VARO::Testing
