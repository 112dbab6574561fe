/*
 * Tests how bricks enter and leave a scene: one at a time, in batches with progress and collision
 * reports, by reinsertion and by clearing, together with the grouping of their parts. The
 * fixture's Insert asks the scene for a brick's connections and passes the result on to the
 * scene's own insert. Batch tests script their collisions through the contacts of the fake physics
 * scene and their cancels through the answers of a progress callback. After most changes Faults
 * runs the connectivity invariants over the elements the scene lists, and an empty answer means
 * the structure still holds together.
 */
#include "Connectivity/BatchInsertCollisionObserver.h"
#include "Connectivity/BrickGroup.h"
#include "LibrarySceneSupport.h"
#include "Support/FakePhysics/FakePhysicsScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace VARO::Testing {
namespace {


// Answers the progress reports with the scripted answer for each, true past the script.
struct ScriptedProgress : Scene::BatchInsertProgressCallback
{
    bool OnProgress(u32 percent) override
    {
        reports.push_back(percent);
        // The report is stored before the comparison, so stopAt counts from 1: with stopAt 2 the
        // second report is answered false. The default 0 never matches, because the size is at
        // least 1 here.
        return reports.size() != stopAt;
    }
    std::vector<u32> reports;
    std::size_t stopAt = 0;
};

// Counts the change notices a scene sends, which shows whether an operation told its observers
// once, twice or not at all.
struct CountingObserver : SceneObserver
{
    void OnElementsChanged() override { ++changes; }
    int changes = 0;
};

class SceneInsertTest : public ::testing::Test
{
protected:
    // Inserted as the building view inserts: tested at its own place, then put in.
    RefPointer<Brick> Insert(u32 design, const Vector3& at)
    {
        RefPointer<Brick> brick = world.Make(design, At(at));
        Scene::ConnectionResult result;
        // The result describes the scene as it stands now, so it has to be used before anything
        // else is inserted. The identity matrix leaves the brick where Make put it. EXPECT is used
        // because ASSERT needs a function that returns void.
        EXPECT_TRUE(world.scene->TestInsertWithConnections(brick.Get(), Matrix3D(), result));
        world.scene->Insert(brick.Get(), result);
        return brick;
    }

    // The cast is not checked at run time and relies on LibraryScene running its scene on a
    // FakePhysicsScene.
    FakePhysicsScene& Physics() { return *static_cast<FakePhysicsScene*>(world.scene->GetPhysicsScene()); }

    // Keeps the order given, which matters to tests that compare the rejected bricks as a list.
    BasicArray<RefPointer<Brick>> Batch(const std::vector<RefPointer<Brick>>& bricks)
    {
        BasicArray<RefPointer<Brick>> list;
        for (const RefPointer<Brick>& brick : bricks)
            list.Append(brick);
        return list;
    }

    // Plain pointers let a whole list be compared in one step, by identity and by order.
    static std::vector<Brick*> Listed(const BasicArray<RefPointer<Brick>>& bricks)
    {
        std::vector<Brick*> out;
        for (const RefPointer<Brick>& brick : bricks)
            out.push_back(brick.Get());
        return out;
    }

    // Hands the check the scene's own element list, so a brick that was taken out or refused is
    // not expected to be connected.
    std::vector<std::string> Faults()
    {
        std::vector<PrimitiveElement*> placed;
        for (const RefPointer<PrimitiveElement>& element : world.scene->GetPrimitiveElements())
            placed.push_back(element.Get());
        return ConnectivityInvariants::Check(*world.scene, placed);
    }

    // The test framework builds a new fixture for each test, so every test starts with a scene of
    // its own.
    LibraryScene world;
};

TEST_F(SceneInsertTest, InsertWeldsAStackAndRemoveTakesBricksOut)
{
    RefPointer<Brick> a = Insert(Brick2x4, Vector3());
    RefPointer<Brick> b = Insert(Brick2x4, Vector3(0, BrickHeight, 0));
    RefPointer<Brick> c = Insert(Brick1x1, Vector3(10, 0, 0));
    EXPECT_EQ(world.RigidOf(a.Get()), world.RigidOf(b.Get())) << "stacked bricks weld";
    // The welded stack is one hinged element and the brick 10 away is the other.
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 2u);
    EXPECT_EQ(Listed(world.scene->GetBricks()), (std::vector<Brick*>{a.Get(), b.Get(), c.Get()}));
    EXPECT_EQ(Faults(), std::vector<std::string>{});

    world.scene->RemoveBricks(Batch({a}));
    // Removal fills the gap with the last entry: from a, b, c the c takes the place of a, which
    // leaves c, b. Code that walks the list must not count on insertion order after a removal.
    EXPECT_EQ(Listed(world.scene->GetBricks()), (std::vector<Brick*>{c.Get(), b.Get()})) << "the last moves up";
    // The test still holds a, so its element can be looked at after the scene has let go of it.
    EXPECT_EQ(world.ElementOf(a.Get())->GetPrimitiveRigidElement(), nullptr);
    // The connection ended with a, so it must vanish from the brick that stays as well.
    EXPECT_TRUE(world.ElementOf(b.Get())->GetConnections().IsEmpty());
    EXPECT_EQ(world.scene->GetPrimitiveElements().GetSize(), 2u);
    EXPECT_EQ(Faults(), std::vector<std::string>{});

    CountingObserver counting;
    counting.Connect(world.scene.Get());
    world.scene->RemoveBricks(BasicArray<RefPointer<Brick>>());
    EXPECT_EQ(counting.changes, 0) << "nothing to remove opens no bracket";
    counting.Disconnect();
}

TEST_F(SceneInsertTest, ClearKeepsEveryElementsWorldPlacement)
{
    RefPointer<Brick> a = Insert(Brick2x4, Vector3(1, 0, 0));
    RefPointer<Brick> b = Insert(Brick2x4, Vector3(1, BrickHeight, 0.8f));
    // Taken while the bricks are still welded, because Clear breaks up the rigid element that the
    // elements belong to.
    std::vector<Matrix3D> before;
    for (Brick* brick : {a.Get(), b.Get()})
    {
        Matrix3D world_;
        world.ElementOf(brick)->GetTransformation(world_);
        before.push_back(world_);
    }
    // The extra reference keeps the welded group alive past Clear, so that its emptied list can be
    // examined.
    RefPointer<PrimitiveRigidElement> welded(world.ElementOf(a.Get())->GetPrimitiveRigidElement());
    ASSERT_EQ(welded->GetPrimitiveElements().GetSize(), 2u);
    CountingObserver counting;
    counting.Connect(world.scene.Get());
    world.scene->Clear();
    EXPECT_EQ(counting.changes, 1);
    EXPECT_TRUE(welded->GetPrimitiveElements().IsEmpty()) << "a welded group still held elsewhere lets go";
    EXPECT_TRUE(world.scene->IsEmpty());
    EXPECT_TRUE(world.scene->GetBricks().IsEmpty());
    EXPECT_TRUE(world.scene->GetPrimitiveElements().IsEmpty());
    int index = 0;
    for (Brick* brick : {a.Get(), b.Get()})
    {
        PrimitiveElement* element = world.ElementOf(brick);
        EXPECT_EQ(element->GetPrimitiveRigidElement(), nullptr);
        EXPECT_TRUE(element->GetConnections().IsEmpty());
        // With no rigid element left, the stored transformation is the one that must carry the
        // world placement, so b still reads (1, BrickHeight, 0.8).
        const Matrix3D& kept = element->GetStoredTransformation();
        EXPECT_TRUE((kept.GetTranslation() - before[index].GetTranslation()).IsNearZero())
            << "brick " << index;
        ++index;
    }
    // Unlike RemoveBricks with an empty list, Clear sends its notice even when nothing is left to
    // take out.
    world.scene->Clear();
    EXPECT_EQ(counting.changes, 2) << "an empty scene is still told";
    counting.Disconnect();

    // An empty scene answers with a box of no size at the origin.
    BoundingBox box;
    world.scene->GetBoundingBox(box, true);
    EXPECT_EQ(box.min, Vector3());
    EXPECT_EQ(box.max, Vector3());
}

// Records every rigid-element notification.
struct RigidListObserver : SceneObserver
{
    void OnRigidElementsChanged(const BasicArray<RigidElement*>& added, const BasicArray<RigidElement*>& changed,
                                const BasicArray<RigidElement*>& removed) override
    {
        addedCount += added.GetSize();
        changedCount += changed.GetSize();
        for (RigidElement* element : removed)
            removedHeard.push_back(element);
    }
    u32 addedCount = 0;
    u32 changedCount = 0;
    // Keeps repeats, so a body reported twice shows up as an extra entry.
    std::vector<RigidElement*> removedHeard;
};

// A welded stack, a hinge (two bodies and a joint) and a lone brick, cleared: every body is
// reported removed once, nothing is left in the physics scene, and the scene takes bricks
// again as a fresh one does.
TEST_F(SceneInsertTest, ClearReportsEveryBodyOnceEmptiesThePhysicsAndLeavesTheSceneUsable)
{
    RefPointer<Brick> lower = Insert(Brick2x4, Vector3());
    RefPointer<Brick> upper = Insert(Brick2x4, Vector3(0, BrickHeight, 0));
    RefPointer<Brick> base = Insert(HingeBase, Vector3(10, 0, 0));
    // The hinge top needs a full placement worked out from its base, so it goes through the two
    // insertion steps by hand instead of the fixture's Insert.
    RefPointer<Brick> top = world.Make(HingeTop, TopOnBase(At(Vector3(10, 0, 0))));
    Scene::ConnectionResult hinged;
    ASSERT_TRUE(world.scene->TestInsertWithConnections(top.Get(), Matrix3D(), hinged));
    world.scene->Insert(top.Get(), hinged);
    RefPointer<Brick> lone = Insert(Brick1x1, Vector3(-10, 0, 0));
    // One entry for each body: upper is left out because it shares the body of lower. The
    // references keep the bodies alive through Clear, so the reported pointers can be compared and
    // the bodies inspected.
    std::vector<RefPointer<RigidElement>> bodies;
    for (Brick* brick : {lower.Get(), base.Get(), top.Get(), lone.Get()})
        bodies.emplace_back(world.RigidOf(brick));
    ASSERT_NE(bodies[1], bodies[2]) << "the hinge's halves are bodies of their own";
    ASSERT_EQ(Physics().GetElements().GetSize(), 4u);
    ASSERT_FALSE(Physics().GetHelpers().IsEmpty()) << "the hinge has a joint";

    RefPointer<RigidListObserver> observer = VARO::Make<RigidListObserver>();
    // Connected only after the building is done, so what is heard comes from Clear alone.
    observer->Connect(world.scene.Get());
    world.scene->Clear();
    observer->Disconnect();

    std::vector<RigidElement*> expected;
    for (const RefPointer<RigidElement>& body : bodies)
        expected.push_back(body.Get());
    std::vector<RigidElement*> removed = observer->removedHeard;
    // The order of the reports is left open, so both lists are sorted first. A missing or repeated
    // body still makes them differ.
    std::sort(expected.begin(), expected.end());
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, expected);
    EXPECT_EQ(observer->addedCount + observer->changedCount, 0u);
    EXPECT_TRUE(Physics().GetElements().IsEmpty());
    // The dirty lists count too: an entry left there would bring a cleared body or joint back to
    // the physics scene's attention.
    EXPECT_TRUE(Physics().GetDirtyElements().IsEmpty());
    EXPECT_TRUE(Physics().GetHelpers().IsEmpty());
    EXPECT_TRUE(Physics().GetDirtyHelpers().IsEmpty());
    for (const RefPointer<RigidElement>& body : bodies)
        EXPECT_TRUE(body->GetPrimitiveRigidElements().IsEmpty());

    // Uses the same place as the first stack, so anything Clear had left behind there would get in
    // the way.
    RefPointer<Brick> again = Insert(Brick2x4, Vector3());
    RefPointer<Brick> onTop = world.Make(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    Scene::ConnectionResult stacked;
    ASSERT_TRUE(world.scene->TestInsertWithConnections(onTop.Get(), Matrix3D(), stacked));
    EXPECT_FALSE(stacked.connections.IsEmpty()) << "the new brick's studs are found";
    world.scene->Insert(onTop.Get(), stacked);
    EXPECT_EQ(world.RigidOf(again.Get()), world.RigidOf(onTop.Get()));
    EXPECT_EQ(Physics().GetElements().GetSize(), 1u);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

TEST_F(SceneInsertTest, ReinsertPutsTheConnectedBricksBack)
{
    RefPointer<Brick> a = Insert(Brick2x4, Vector3());
    RefPointer<Brick> b = Insert(Brick2x4, Vector3(0, BrickHeight, 0));
    Scene::ConnectionResult connections;
    BasicArray<RigidElement*> rigids;
    rigids.Append(world.RigidOf(b.Get()));
    // Every connection of the stack, as the tools collect them after a move.
    Scene::ConnectionResult result;
    result.connections.Append(PrimitiveConnectionInfo{world.ElementOf(a.Get()), world.ElementOf(b.Get()),
                                                      nullptr, nullptr, {}});
    BasicArray<RefPointer<Brick>> notPlaced;
    // The single entry names the elements of both bricks. Afterwards the scene still lists two
    // bricks and not four, and they share one rigid element again.
    world.scene->Reinsert(result, notPlaced);
    EXPECT_TRUE(notPlaced.IsEmpty());
    EXPECT_EQ(world.scene->GetBricks().GetSize(), 2u);
    EXPECT_EQ(world.RigidOf(a.Get()), world.RigidOf(b.Get()));
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

TEST_F(SceneInsertTest, GroupsAreMadeAndDissolvedIntoTheirParents)
{
    RefPointer<Brick> a = Insert(Brick1x1, Vector3());
    RefPointer<Brick> b = Insert(Brick1x1, Vector3(3, 0, 0));
    Part* partA = a->GetParts()[0].Get();
    Part* partB = b->GetParts()[0].Get();
    BasicArray<Part*> both;
    both.Append(partA);
    both.Append(partB);
    BrickGroup* outer = world.scene->CreateBrickGroup(nullptr, both);
    ASSERT_NE(outer, nullptr);
    BasicArray<Part*> one;
    one.Append(partB);
    // partB already belongs to outer; making inner beneath it moves the part one level down, while
    // partA stays where it is.
    BrickGroup* inner = world.scene->CreateBrickGroup(outer, one);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(partB->GetGroup(), inner);
    // There are two groups by now, but the scene lists only outer, as inner hangs below it.
    EXPECT_EQ(world.scene->GetGroups().GetSize(), 1u);

    world.scene->RemoveBrickGroup(inner);
    EXPECT_EQ(partB->GetGroup(), outer) << "the parts move one level up";
    world.scene->RemoveBrickGroup(outer);
    EXPECT_EQ(partA->GetGroup(), nullptr);
    EXPECT_TRUE(world.scene->GetGroups().IsEmpty());

    BasicArray<Part*> parts;
    parts.Append(partA);
    parts.Append(partB);
    // partA is given twice, yet its brick must come out once: A, B, A gives a, b in order of first
    // appearance.
    parts.Append(partA);
    BasicArray<RefPointer<Brick>> bricks;
    Scene::CollectBricksOfParts(parts, bricks);
    EXPECT_EQ(Listed(bricks), (std::vector<Brick*>{a.Get(), b.Get()}));
}

TEST_F(SceneInsertTest, BatchInsertReportsItsPhasesAndPlacesEverything)
{
    struct Case
    {
        bool testCollision;
        // The percentage at which placing ends and building the physics begins. Without the
        // collision test the work has two phases, 0 to 50 to 100; with it there are three, meeting
        // at 33 and 67.
        u32 middle;
        u32 last;
    };
    for (const Case& c : {Case{false, 50, 100}, Case{true, 67, 100}})
    {
        // Both cases use the same places, so the bricks of the first must be gone before the
        // second starts.
        world.scene->Clear();
        std::vector<RefPointer<Brick>> made{world.Make(Brick2x4, At(Vector3())),
                                            world.Make(Brick2x4, At(Vector3(0, BrickHeight, 0))),
                                            world.Make(Brick1x1, At(Vector3(5, 0, 0)))};
        ScriptedProgress progress;
        BasicArray<RefPointer<Brick>> notInserted;
        world.scene->BatchInsert(Batch(made), notInserted, &progress, c.testCollision, nullptr);
        EXPECT_TRUE(notInserted.IsEmpty());
        EXPECT_EQ(world.scene->GetBricks().GetSize(), 3u);
        EXPECT_EQ(world.RigidOf(made[0].Get()), world.RigidOf(made[1].Get()));
        EXPECT_EQ(Faults(), std::vector<std::string>{});
        ASSERT_GE(progress.reports.size(), 4u);
        EXPECT_EQ(progress.reports.front(), 0u);
        EXPECT_EQ(progress.reports.back(), c.last);
        const auto middle = std::find(progress.reports.begin(), progress.reports.end(), c.middle);
        ASSERT_NE(middle, progress.reports.end());
        // At least three reports must be left from here on: the middle one, the last one and
        // something between them.
        EXPECT_GT(progress.reports.end() - middle, 2) << "building the physics reports its progress";
        for (std::size_t i = 1; i < progress.reports.size(); ++i)
            EXPECT_LE(progress.reports[i - 1], progress.reports[i]) << "never backwards";
        if (c.testCollision)
        {
            const auto thirtyThree = std::find(progress.reports.begin(), progress.reports.end(), 33u);
            ASSERT_NE(thirtyThree, progress.reports.end());
            // The walk ends before the first 67, and since reports never fall, everything in it
            // lies between 33 and 66.
            for (auto placing = thirtyThree; placing != middle; ++placing)
                EXPECT_LE(*placing, 66u) << "placing runs from 33 to 66";
        }
    }

    ScriptedProgress once;
    BasicArray<RefPointer<Brick>> untouched;
    world.scene->BatchInsert(BasicArray<RefPointer<Brick>>(), untouched, &once, true, nullptr);
    // An empty batch skips the phases and reports only that it is done.
    EXPECT_EQ(once.reports, std::vector<u32>{100});
}

TEST_F(SceneInsertTest, BatchInsertRejectsTheNewBrickOfACollisionAndKeepsTheOldOne)
{
    RefPointer<Brick> old = Insert(Brick2x4, Vector3());
    RefPointer<Brick> first = world.Make(Brick2x4, At(Vector3(0.1f, 0, 0)));
    RefPointer<Brick> second = world.Make(Brick1x1, At(Vector3(9, 0, 0)));
    RefPointer<Brick> third = world.Make(Brick1x1, At(Vector3(9, 0.1f, 0)));
    // The new brick sinks into the old one; the other two new ones into each other.
    Physics().contacts.push_back({{world.ElementOf(old.Get())->GetPhysicsElement(), 0},
                                  {world.ElementOf(first.Get())->GetPhysicsElement(), 0}});
    // Here third is the first volume of the pair, although it comes after second in the batch.
    // That shows the choice follows the contact and not the batch order.
    Physics().contacts.push_back({{world.ElementOf(third.Get())->GetPhysicsElement(), 0},
                                  {world.ElementOf(second.Get())->GetPhysicsElement(), 0}});
    struct Rejections : BatchInsertCollisionObserver
    {
        void OnRejected(PrimitiveElement* kept, u32, PrimitiveElement* rejected, u32) override
        {
            pairs.emplace_back(kept, rejected);
        }
        void OnBothRejected(PrimitiveElement*, u32, PrimitiveElement*, u32) override { ++both; }
        std::vector<std::pair<PrimitiveElement*, PrimitiveElement*>> pairs;
        int both = 0;
    } observer;
    BasicArray<RefPointer<Brick>> notInserted;
    world.scene->BatchInsert(Batch({first, second, third}), notInserted, nullptr, true, &observer);
    // Old beats first because it was there already, and second beats third by the contact's order.
    // That leaves first and third refused, and old and second in the scene.
    EXPECT_EQ(Listed(notInserted), (std::vector<Brick*>{first.Get(), third.Get()}));
    EXPECT_EQ(Listed(world.scene->GetBricks()), (std::vector<Brick*>{old.Get(), second.Get()}));
    // Must hold before the pairs are read by index.
    ASSERT_EQ(observer.pairs.size(), 2u);
    EXPECT_EQ(observer.pairs[0].first, world.ElementOf(old.Get()));
    EXPECT_EQ(observer.pairs[1].second, world.ElementOf(third.Get()))
        << "of two new bricks the first volume's gives way";
    EXPECT_EQ(world.ElementOf(first.Get())->GetPrimitiveRigidElement(), nullptr);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

TEST_F(SceneInsertTest, ACancelTakesBackOnlyWhatTheBatchPlaced)
{
    RefPointer<Brick> old = Insert(Brick2x4, Vector3());
    struct Case
    {
        bool testCollision;
        std::size_t stopAt;
    };
    // Stopped by the physics test, while placing, at the report after placing, and while
    // the physics is built.
    for (const Case& c : {Case{true, 2}, Case{false, 3}, Case{false, 8}, Case{true, 6}, Case{false, 10}})
    {
        // The first of these sits on old and would connect to it, which gives the cancel a
        // connection to undo on a brick it must keep.
        std::vector<RefPointer<Brick>> made{world.Make(Brick2x4, At(Vector3(0, BrickHeight, 0))),
                                            world.Make(Brick1x1, At(Vector3(5, 0, 0))),
                                            world.Make(Brick1x1, At(Vector3(7, 0, 0)))};
        ScriptedProgress progress;
        progress.stopAt = c.stopAt;
        BasicArray<RefPointer<Brick>> notInserted;
        // A marker put in beforehand: a cancelled batch must neither add its own bricks to this
        // list nor empty it.
        notInserted.Append(old);
        world.scene->BatchInsert(Batch(made), notInserted, &progress, c.testCollision, nullptr);
        // The last report is the one answered false, so the count equals stopAt exactly.
        EXPECT_EQ(progress.reports.size(), c.stopAt) << "nothing is reported after the cancel";
        EXPECT_EQ(Listed(world.scene->GetBricks()), std::vector<Brick*>{old.Get()}) << "stop at " << c.stopAt;
        EXPECT_EQ(world.scene->GetPrimitiveElements().GetSize(), 1u);
        EXPECT_TRUE(world.ElementOf(old.Get())->GetConnections().IsEmpty());
        for (const RefPointer<Brick>& brick : made)
            EXPECT_EQ(world.ElementOf(brick.Get())->GetPrimitiveRigidElement(), nullptr);
        EXPECT_EQ(Listed(notInserted), std::vector<Brick*>{old.Get()}) << "left as it was";
        EXPECT_EQ(Faults(), std::vector<std::string>{});
    }
}

TEST_F(SceneInsertTest, AStopIsHeardWhilePlacingBricksThatPlaceNothing)
{
    RefPointer<Brick> old = Insert(Brick2x4, Vector3());
    std::vector<RefPointer<Brick>> sunk;
    for (int i = 0; i < 3; ++i)
    {
        // Places the bricks at 0.1, 0.2 and 0.3 along X, each with a contact against old.
        sunk.push_back(world.Make(Brick2x4, At(Vector3(0.1f * static_cast<float>(i + 1), 0, 0))));
        Physics().contacts.push_back({{world.ElementOf(old.Get())->GetPhysicsElement(), 0},
                                      {world.ElementOf(sunk.back().Get())->GetPhysicsElement(), 0}});
    }
    // Every new brick sinks into the old one, so the physics test refuses them all.
    struct StopWhilePlacing : Scene::BatchInsertProgressCallback
    {
        bool OnProgress(u32 percent) override
        {
            reports.push_back(percent);
            // Agrees up to 33, where the collision test ends, and refuses the first report above
            // it, which should come from placing.
            return percent <= 33;
        }
        std::vector<u32> reports;
    } progress;
    BasicArray<RefPointer<Brick>> notInserted;
    world.scene->BatchInsert(Batch(sunk), notInserted, &progress, true, nullptr);
    ASSERT_FALSE(progress.reports.empty());
    // If only bricks that really go in led to a report, the first one above 33 would be 67 and the
    // stop would come too late.
    EXPECT_LT(progress.reports.back(), 67u) << "the stop was heard while placing, not after";
    EXPECT_EQ(Listed(world.scene->GetBricks()), std::vector<Brick*>{old.Get()});
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

} // namespace
} // namespace VARO::Testing
