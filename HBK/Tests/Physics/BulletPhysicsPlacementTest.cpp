/*
 * Asks a scene whether primitive elements or a whole other scene would fit at given matrices, and
 * whether bodies already in it overlap, and compares the answers with boxes of known position.
 * Test and TestOne pass probes to TestInsertPrimitiveElements, which puts overlapping volume pairs
 * to a collision callback, where 0 makes a collision and 1 lets the pair pass, and tells a
 * progress callback about tested elements. The callbacks here record what they hear, so the tests
 * can check which pairs were asked as well as the verdict. Pairs of linked elements are not asked
 * about.
 */
#include "BulletSceneFixture.h"

#include "Physics/BulletPhysicsSceneryElement.h"
#include "Physics/BulletShapeCollisionFilter.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"
#include "PhysicsInterfaces/PhysicsProgressCallback.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"
#include "Physics/Kit/KitProbeOperations.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace VARO {
namespace {

// Answers every question the same way and keeps the questions.
class RecordingCallback : public PhysicsCollisionCallback
{
public:
    explicit RecordingCallback(u32 allowed) : answer(allowed) {}

    u32 IsAllowed(const PhysicsCollisionVolume& first, const PhysicsCollisionVolume& second) override
    {
        asked.emplace_back(first, second);
        return answer;
    }

    u32 answer;
    // Pairs pile up over all queries made with this callback, so a count holds for one query only
    // if the earlier ones asked nothing or the list was cleared.
    std::vector<std::pair<PhysicsCollisionVolume, PhysicsCollisionVolume>> asked;
};

// Allows every contact, as a batch insertion does, and gives up the probe of each instead.
class GivingUpCallback : public PhysicsCollisionCallback
{
public:
    u32 IsAllowed(const PhysicsCollisionVolume& first, const PhysicsCollisionVolume& second) override
    {
        asked.emplace_back(first.element, second.element);
        givenUp.insert(first.element);
        return 1;
    }
    // The scene asks this about elements it has already accepted; true keeps them from being met
    // by later probes.
    bool IsRefused(BaseBrickPhysicsPrimitiveElement* element) override { return givenUp.count(element) != 0; }

    std::vector<std::pair<BaseBrickPhysicsPrimitiveElement*, BaseBrickPhysicsPrimitiveElement*>> asked;
    std::set<BaseBrickPhysicsPrimitiveElement*> givenUp;
};

// Says go on until the element at stopAt has been tested.
class RecordingProgress : public PhysicsProgressCallback
{
public:
    explicit RecordingProgress(u32 stop = ~0u) : stopAt(stop) {}

    bool Progress(u32 index, u32 count) override
    {
        heard.emplace_back(index, count);
        return index != stopAt;
    }

    u32 stopAt;
    std::vector<std::pair<u32, u32>> heard;
};

class BulletPhysicsPlacementTest : public Testing::BulletSceneFixture
{
protected:
    ~BulletPhysicsPlacementTest() override
    {
        // The body of the destructor runs before the vector drops its references, so the scene
        // lets go of each element while it is still held.
        for (auto& element : scenery)
            Scene().RemoveSceneryElement(element.Get());
    }

    PlacementTest Test(const std::vector<BulletPhysicsPrimitiveElement*>& probes,
                       const std::vector<Matrix3D>& where, PhysicsCollisionCallback* callback,
                       PhysicsProgressCallback* progress = nullptr)
    {
        // The scene takes an array of base pointers, which a vector of derived pointers is not,
        // hence the copy. The count comes from the probes alone, so where needs at least as many
        // matrices.
        std::vector<BaseBrickPhysicsPrimitiveElement*> tested(probes.begin(), probes.end());
        return Scene().TestInsertPrimitiveElements(static_cast<u32>(tested.size()), tested.data(),
                                                   where.data(), callback, progress);
    }

    PlacementTest TestOne(BulletPhysicsPrimitiveElement* probe, const Matrix3D& where,
                          PhysicsCollisionCallback* callback)
    {
        return Test({probe}, {where}, callback);
    }

    static BulletPhysicsPrimitiveElement* PrimitiveOf(BulletPhysicsRigidElement* body)
    {
        return static_cast<BulletPhysicsPrimitiveElement*>(body->GetPrimitives()[0]);
    }

    static Matrix3D TurnedAt(float x, float y, float z)
    {
        Matrix3D matrix;
        matrix.SetRotationY(1.5707963f);
        matrix.SetTranslation(Vector3(x, y, z));
        return matrix;
    }

    RecordingCallback refuseAll{0};
    RecordingCallback allowAll{1};
    std::vector<InterfacePointer<PhysicsSceneryElement>> scenery;
};

struct TouchCase
{
    std::string name;
    Matrix3D body;
    // Where a unit box touches the body's box face to face.
    Matrix3D touching;
    // The unit direction from the body into the probe.
    Vector3 outward;
};

Matrix3D Moved(const Matrix3D& placement, const Vector3& by)
{
    Matrix3D moved = placement;
    moved.SetTranslation(placement.GetTranslation() + by);
    return moved;
}

TEST_F(BulletPhysicsPlacementTest, BoxesTouchingFaceToFacePassAndATenthOfAThousandthDeeperCollides)
{
    const TouchCase cases[] = {
        {"beside along x", At(0, 0, 0), At(1, 0, 0), Vector3(1, 0, 0)},
        {"on top", At(0, 0, 0), At(0, 1, 0), Vector3(0, 1, 0)},
        {"behind along -z", At(0, 0, 0), At(0, 0, -1), Vector3(0, 0, -1)},
        {"turned a quarter", At(0, 0, 0), TurnedAt(1, 0, 0), Vector3(1, 0, 0)},
        // Far from the origin single precision rounds the placements by micrometres.
        {"stacked high up", At(40.8f, 57.6f, -12.8f), At(40.8f, 57.6f + 1.0f, -12.8f), Vector3(0, 1, 0)},
    };
    for (const TouchCase& touch : cases)
    {
        SCOPED_TRACE(touch.name);
        BulletPhysicsRigidElement* body = NewBody(touch.body);
        BulletPhysicsPrimitiveElement* probe = NewPrimitive();
        // refuseAll turns one reported pair into Collides, so Free means that touching faces were
        // not reported at all.
        EXPECT_EQ(TestOne(probe, touch.touching, &refuseAll), PlacementTest::Free);
        // The step must outlast rounding: near a height of 58 neighbouring floats lie about
        // 0.0000038 apart, so 0.0001 is still some 26 of them.
        const Matrix3D deeper = Moved(touch.touching, touch.outward * -0.0001f);
        EXPECT_EQ(TestOne(probe, deeper, &refuseAll), PlacementTest::Collides);
        EXPECT_EQ(TestOne(probe, deeper, &allowAll), PlacementTest::Free)
            << "the callback may allow the pair";
        EXPECT_EQ(TestOne(probe, Moved(touch.touching, touch.outward * 0.2f), &refuseAll),
                  PlacementTest::Free);
        // Four cases put their body at the origin, so it has to go before the next one is added,
        // or a probe would meet several bodies.
        scene->RemoveRigidElement(body);
    }
    EXPECT_TRUE(refuseAll.asked.size() >= 5u);
}

TEST_F(BulletPhysicsPlacementTest, TheCallbackHearsEachPairOfVolumesOnceWithTheProbeFirst)
{
    BulletPhysicsRigidElement* body = NewBody(At(0, 0, 0), 3);
    BulletPhysicsPrimitiveElement* probe = NewPrimitive(2);
    // The probe's boxes stand at 1.5 and 2.5: the first sinks into boxes 1 and 2 of the
    // body, the second into box 2.
    ASSERT_EQ(TestOne(probe, At(1.5f, 0, 0), &allowAll), PlacementTest::Free);

    std::vector<std::pair<u32, u32>> pairs;
    for (const auto& [first, second] : allowAll.asked)
    {
        EXPECT_EQ(first.element, probe);
        EXPECT_EQ(second.element, PrimitiveOf(body));
        pairs.emplace_back(first.volume, second.volume);
    }
    // Sorted because the order of the questions is left open; duplicates stay in, so a pair asked
    // twice would fail the comparison.
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, (std::vector<std::pair<u32, u32>>{{0, 1}, {0, 2}, {1, 2}}));
}

TEST_F(BulletPhysicsPlacementTest, NothingToTestIsFree)
{
    NewBody(At(0, 0, 0), 2);
    EXPECT_EQ(Scene().TestInsertPrimitiveElements(0, nullptr, nullptr, &refuseAll, nullptr),
              PlacementTest::Free);

    BulletPhysicsPrimitiveElement* hidden = NewPrimitive(2);
    hidden->SetShapeEnabled(BulletPhysicsPrimitiveElement::allShapes, false);
    RecordingProgress progress;
    EXPECT_EQ(Test({hidden}, {At(0.5f, 0, 0)}, &refuseAll, &progress), PlacementTest::Free);
    EXPECT_TRUE(progress.heard.empty()) << "an element without shapes is skipped";

    // Its first box would sink into the body's second one, its second box stays clear.
    BulletPhysicsPrimitiveElement* half = NewPrimitive(2);
    half->SetShapeEnabled(0, false);
    EXPECT_EQ(TestOne(half, At(1.5f, 0, 0), &refuseAll), PlacementTest::Free);
    // The remaining box now stands at 1.5, half inside the body's box at 1.
    EXPECT_EQ(TestOne(half, At(0.5f, 0, 0), &refuseAll), PlacementTest::Collides);
    EXPECT_TRUE(refuseAll.asked.size() == 1u);
}

TEST_F(BulletPhysicsPlacementTest, ASwitchedOffShapeOfABodyMeetsNothing)
{
    BulletPhysicsRigidElement* body = NewBody(At(0, 0, 0), 2);
    BulletPhysicsPrimitiveElement* probe = NewPrimitive();
    ASSERT_EQ(TestOne(probe, At(1, 0, 0), &refuseAll), PlacementTest::Collides);
    PrimitiveOf(body)->SetShapeEnabled(1, false);
    // The probe spans 1 to 2, where only the switched-off box stood; at 0.5 it spans 0 to 1 and
    // still sinks into box 0.
    EXPECT_EQ(TestOne(probe, At(1.5f, 0, 0), &refuseAll), PlacementTest::Free);
    EXPECT_EQ(TestOne(probe, At(0.5f, 0, 0), &refuseAll), PlacementTest::Collides);
}

TEST_F(BulletPhysicsPlacementTest, TheSecondOfTwoElementsPlacedIntoEachOtherCollidesInAnEmptyScene)
{
    BulletPhysicsPrimitiveElement* first = NewPrimitive();
    BulletPhysicsPrimitiveElement* second = NewPrimitive();
    // The scene has no bodies, so the second element can only meet the first, which was accepted a
    // moment before and counts as an obstacle from then on.
    EXPECT_EQ(Test({first, second}, {At(0, 0, 0), At(0.5f, 0, 0)}, &refuseAll), PlacementTest::Collides);
    ASSERT_EQ(refuseAll.asked.size(), 1u);
    EXPECT_EQ(refuseAll.asked[0].first.element, second);
    EXPECT_EQ(refuseAll.asked[0].second.element, first);

    EXPECT_EQ(Test({first, second}, {At(0, 0, 0), At(1, 0, 0)}, &refuseAll), PlacementTest::Free);
    // Linking from one side is enough, though the second element is the one that probes: Link on
    // elements enters both filters.
    first->Link(second);
    EXPECT_EQ(Test({first, second}, {At(0, 0, 0), At(0.5f, 0, 0)}, &refuseAll), PlacementTest::Free)
        << "linked elements never collide";
}

TEST_F(BulletPhysicsPlacementTest, AnElementTheCallerGaveUpIsNotMetByTheElementsAfterIt)
{
    std::vector<BulletPhysicsPrimitiveElement*> copies;
    for (int i = 0; i < 40; ++i)
        copies.push_back(NewPrimitive());
    const std::vector<Matrix3D> where(copies.size(), At(0, 0, 0));
    GivingUpCallback callback;
    EXPECT_EQ(Test(copies, where, &callback), PlacementTest::Free);
    // Copy 0 meets nothing. Copy 1 meets it and gets itself given up, so copy 2 again finds only
    // copy 0, and so on: 39 questions instead of the 780 pairs that 40 overlapping boxes form.
    ASSERT_EQ(callback.asked.size(), copies.size() - 1) << "each copy meets the first alone";
    for (std::size_t i = 0; i < callback.asked.size(); ++i)
    {
        EXPECT_EQ(callback.asked[i].first, copies[i + 1]);
        EXPECT_EQ(callback.asked[i].second, copies[0]);
    }
}

TEST_F(BulletPhysicsPlacementTest, AStoppedTestIsNotFree)
{
    NewBody(At(0, 0, 0));
    std::vector<BulletPhysicsPrimitiveElement*> probes = {NewPrimitive(), NewPrimitive(), NewPrimitive()};
    const std::vector<Matrix3D> where = {At(2, 0, 0), At(4, 0, 0), At(6, 0, 0)};

    RecordingProgress all;
    EXPECT_EQ(Test(probes, where, &refuseAll, &all), PlacementTest::Free);
    EXPECT_EQ(all.heard, (std::vector<std::pair<u32, u32>>{{0, 3}, {1, 3}, {2, 3}}));

    RecordingProgress stopFirst(0);
    EXPECT_EQ(Test(probes, where, &refuseAll, &stopFirst), PlacementTest::Stopped);
    EXPECT_EQ(stopFirst.heard.size(), 1u);

    // A collision is found before the progress is told.
    RecordingProgress late(1);
    // Element 1 sinks into the body and is also where the progress would stop. Collides wins, and
    // only index 0 was told.
    EXPECT_EQ(Test(probes, {At(2, 0, 0), At(0.5f, 0, 0), At(6, 0, 0)}, &refuseAll, &late),
              PlacementTest::Collides);
    EXPECT_EQ(late.heard.size(), 1u);
}

TEST_F(BulletPhysicsPlacementTest, AcceptedElementsMeetTheLaterOnesAloneAndInComposites)
{
    // Up to 32 elements are kept one by one, from 33 on in composites of 16.
    for (u32 count : {32u, 40u})
    {
        SCOPED_TRACE(count);
        std::vector<BulletPhysicsPrimitiveElement*> probes;
        std::vector<Matrix3D> where;
        for (u32 i = 0; i < count; ++i)
        {
            // Eight to a row and 2 apart, so unit boxes keep a gap of 1 between them until the
            // last is moved.
            probes.push_back(NewPrimitive());
            where.push_back(At(2.0f * static_cast<float>(i % 8), 0, 2.0f * static_cast<float>(i / 8)));
        }
        EXPECT_EQ(Test(probes, where, &refuseAll), PlacementTest::Free);
        // Counted off in sixteens, 0, 17 and 38 of 40 fall into the first, second and partly
        // filled third group. Only the last element moves, so it has to find the earlier one.
        for (u32 earlier : {0u, 17u, count - 2})
        {
            where.back() = Moved(where[earlier], Vector3(0, 0.5f, 0));
            EXPECT_EQ(Test(probes, where, &refuseAll), PlacementTest::Collides) << "over element " << earlier;
        }
    }
}

TEST_F(BulletPhysicsPlacementTest, OneProbeMeetsOnlyTheBodiesAroundIt)
{
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 10; ++z)
            NewBody(At(3.0f * static_cast<float>(x), 0, 3.0f * static_cast<float>(z)));
    BulletPhysicsPrimitiveElement* probe = NewPrimitive();
    BulletPhysicsPrimitiveElement* longProbe = NewPrimitive(3);

    u64 before = KitProbeOperations::GetPairTestCount();
    // The probe spans 13 to 14 in x and z, between bodies ending at 12.5 and starting at 14.5, so
    // none of the 100 should get as far as a pair test.
    EXPECT_EQ(TestOne(probe, At(13.5f, 0, 13.5f), &refuseAll), PlacementTest::Free);
    EXPECT_EQ(KitProbeOperations::GetPairTestCount() - before, 0u);

    // Boxes at 12.5, 13.5 and 14.5 reach into the bodies at 12 and 15.
    before = KitProbeOperations::GetPairTestCount();
    EXPECT_EQ(TestOne(longProbe, At(12.5f, 0, 12.0f), &allowAll), PlacementTest::Free);
    EXPECT_EQ(KitProbeOperations::GetPairTestCount() - before, 2u);
    // One volume pair per body: box 0 with the body at 12 and box 2 with the one at 15, while the
    // middle box touches neither.
    EXPECT_EQ(allowAll.asked.size(), 2u);
}

TEST_F(BulletPhysicsPlacementTest, ABodyOfManyCompositesIsMetOnlyWhereTheProbeIs)
{
    // Forty one-box primitives in a row from (-20, 3, 7): three composites of 16, 16 and 8.
    Scene().BeginUpdate();
    BulletPhysicsRigidElement* body = NewElement(At(-20, 3, 7));
    std::vector<BulletPhysicsPrimitiveElement*> row;
    for (int i = 0; i < 40; ++i)
    {
        row.push_back(NewPrimitive());
        body->AddPrimitiveElement(row.back(), At(static_cast<float>(i), 0, 0));
    }
    Scene().EndUpdate();
    ASSERT_EQ(body->GetPart()->GetGeometryCount(), 3u);
    BulletPhysicsPrimitiveElement* probe = NewPrimitive();

    const u64 before = KitProbeOperations::GetPairTestCount();
    // x = 15 is 35 along the row, which lies in the third composite, 32 to 39; the neighbours at
    // 14 and 16 only touch the probe.
    EXPECT_EQ(TestOne(probe, At(15, 3.5f, 7), &allowAll), PlacementTest::Free);
    EXPECT_EQ(KitProbeOperations::GetPairTestCount() - before, 1u) << "only the last composite";
    ASSERT_EQ(allowAll.asked.size(), 1u);
    EXPECT_EQ(allowAll.asked[0].second.element, row[35]);
    // The volume is counted within the primitive, not within the body or composite, so a one-box
    // primitive gives 0 even as the 36th in the row.
    EXPECT_EQ(allowAll.asked[0].second.volume, 0u);

    // After the body lost and regained a primitive, its shapes are traced all the same.
    Scene().BeginUpdate();
    body->RemovePrimitiveElement(row[17]);
    body->AddPrimitiveElement(NewPrimitive(), At(100, 0, 0));
    body->AddPrimitiveElement(row[17], At(17, 0, 0));
    Scene().EndUpdate();
    allowAll.asked.clear();
    // The body starts at -20, so row[17] stands at -3 again and the primitive added at 100 stands
    // at 80.
    EXPECT_EQ(TestOne(probe, At(-3, 3.5f, 7), &allowAll), PlacementTest::Free);
    ASSERT_EQ(allowAll.asked.size(), 1u);
    EXPECT_EQ(allowAll.asked[0].second.element, row[17]);
    EXPECT_EQ(TestOne(probe, At(-3, 3.5f, 7), &refuseAll), PlacementTest::Collides);
    EXPECT_EQ(TestOne(probe, At(80, 3.5f, 7), &refuseAll), PlacementTest::Collides);
}

TEST_F(BulletPhysicsPlacementTest, TheFilterLinksMoreThanSevenNeighbours)
{
    BulletPhysicsPrimitiveElement* probe = NewPrimitive();
    std::vector<BulletPhysicsPrimitiveElement*> neighbours;
    for (int i = 0; i < 10; ++i)
    {
        // From 0 to 0.9 in steps of 0.1, so each body overlaps the probe at 0.5 and a single lost
        // link would turn Free into Collides.
        neighbours.push_back(PrimitiveOf(NewBody(At(0.1f * static_cast<float>(i), 0, 0))));
        probe->Link(neighbours.back());
    }
    for (BulletPhysicsPrimitiveElement* neighbour : neighbours)
    {
        EXPECT_TRUE(probe->GetFilter().Ignores(&neighbour->GetFilter()));
        EXPECT_TRUE(neighbour->GetFilter().Ignores(&probe->GetFilter()));
    }
    EXPECT_EQ(TestOne(probe, At(0.5f, 0, 0), &refuseAll), PlacementTest::Free);

    probe->Unlink(neighbours[8]);
    EXPECT_FALSE(probe->GetFilter().Ignores(&neighbours[8]->GetFilter()));
    EXPECT_TRUE(probe->GetFilter().Ignores(&neighbours[9]->GetFilter()));
    EXPECT_EQ(TestOne(probe, At(0.5f, 0, 0), &refuseAll), PlacementTest::Collides);
    ASSERT_EQ(refuseAll.asked.size(), 1u);
    EXPECT_EQ(refuseAll.asked[0].second.element, neighbours[8]);
}

TEST(BulletShapeCollisionFilterTest, LinksAreCountedAndGrowPastSeven)
{
    BulletShapeCollisionFilter filter;
    // Made at full length at once, since the filter is given addresses and a growing vector would
    // move its elements.
    std::vector<BulletShapeCollisionFilter> others(12);
    for (const BulletShapeCollisionFilter& other : others)
        filter.Link(&other);
    filter.Link(&others[3]);
    for (const BulletShapeCollisionFilter& other : others)
        EXPECT_TRUE(filter.Ignores(&other));
    filter.Unlink(&others[3]);
    EXPECT_TRUE(filter.Ignores(&others[3])) << "linked twice, unlinked once";
    filter.Unlink(&others[3]);
    filter.Unlink(&others[0]);
    EXPECT_FALSE(filter.Ignores(&others[3]));
    EXPECT_FALSE(filter.Ignores(&others[0]));
    EXPECT_TRUE(filter.Ignores(&others[11]));
    // Link on a bare filter enters one side alone, unlike Link on primitive elements, after which
    // both filters ignore each other.
    EXPECT_FALSE(others[1].Ignores(&filter)) << "one direction only";
}

TEST_F(BulletPhysicsPlacementTest, AnythingButABrickCollidesWhateverTheCallbackSays)
{
    PhysicsShape shape;
    shape.geometry = box;
    auto* obstacle =
        static_cast<BulletPhysicsSceneryElement*>(physics->CreateSceneryElement(&shape, 1, At(0, 0, 0)));
    scenery.push_back(InterfacePointer<PhysicsSceneryElement>::Adopt(obstacle));
    Scene().AddSceneryElement(obstacle, At(0, -1, 0), 2);
    BulletPhysicsPrimitiveElement* probe = NewPrimitive();

    EXPECT_EQ(TestOne(probe, At(0, 0, 0), &allowAll), PlacementTest::Free) << "touching";
    EXPECT_EQ(TestOne(probe, At(0, -0.1f, 0), &allowAll), PlacementTest::Collides);
    // The obstacle has no primitive element to name in a question, so the callback is passed over
    // and its yes cannot help.
    EXPECT_TRUE(allowAll.asked.empty());
}

TEST_F(BulletPhysicsPlacementTest, AnotherSceneCollidesWhereItsBodiesWouldStand)
{
    NewBody(At(0, 0, 0));
    InterfacePointer<BaseBrickPhysicsScene> other =
        InterfacePointer<BaseBrickPhysicsScene>::Adopt(physics->CreatePhysicsScene(nullptr));
    // True means that the scene fits. An empty one gives false, unlike an empty list of probes,
    // which is Free.
    EXPECT_FALSE(Scene().TestInsertScene(other.Get(), Matrix3D(), &allowAll)) << "nothing to insert";

    // One rigid element at (10, 0, 0) holding a box at its origin and one 3 along x.
    auto* rigid = static_cast<BulletPhysicsRigidElement*>(physics->CreateRigidElement());
    auto keep = InterfacePointer<BaseBrickPhysicsRigidElement>::Adopt(rigid);
    other->BeginUpdate();
    other->AddRigidElement(rigid, At(10, 0, 0));
    rigid->AddPrimitiveElement(NewPrimitive(), Matrix3D());
    rigid->AddPrimitiveElement(NewPrimitive(), At(3, 0, 0));
    other->EndUpdate();

    EXPECT_TRUE(Scene().TestInsertScene(other.Get(), Matrix3D(), &refuseAll));
    // 10 - 10.5 puts the first box at -0.5, half inside the body at the origin. With -13.5 the
    // second lands there, and with -11.5 the two stand at -1.5 and 1.5, clear on either side.
    EXPECT_FALSE(Scene().TestInsertScene(other.Get(), At(-10.5f, 0, 0), &refuseAll));
    EXPECT_FALSE(Scene().TestInsertScene(other.Get(), At(-13.5f, 0, 0), &refuseAll)) << "the second box";
    EXPECT_TRUE(Scene().TestInsertScene(other.Get(), At(-11.5f, 0, 0), &refuseAll)) << "between the boxes";
    EXPECT_TRUE(Scene().TestInsertScene(other.Get(), At(-9, 0, 0), &refuseAll)) << "touching";
    EXPECT_TRUE(Scene().TestInsertScene(other.Get(), At(-10.5f, 0, 0), &allowAll));
    // Without a callback nobody can allow the pair, so the overlap counts as a collision.
    EXPECT_FALSE(Scene().TestInsertScene(other.Get(), At(-10.5f, 0, 0), nullptr));

    other->RemoveRigidElement(rigid);
}

TEST_F(BulletPhysicsPlacementTest, CheckCollisionFindsBodiesDeeperThanItsOwnTolerance)
{
    EXPECT_FALSE(Scene().CheckCollision({}));
    BulletPhysicsRigidElement* moved = NewBody(At(0, 0, 0));
    BulletPhysicsRigidElement* follower = NewBody(At(0, 5, 0));
    // The depths expected below are 0.014 more than the overlap of the boxes, from the margins:
    // 0.0002 of overlap gives 0.0142, mere touching 0.0140 and a gap of 0.0002 gives 0.0138, set
    // against 0.0139.
    BulletPhysicsRigidElement* fixed = NewBody(At(1 - 0.0002f, 0, 0));

    BasicArray<ActiveRigidElement> records;
    records.Append(ActiveRigidElement{});
    records[0].element = follower;
    // moved and fixed already overlap, but only bodies named in the records are checked, and the
    // follower is 5 up, clear of both.
    EXPECT_FALSE(Scene().CheckCollision(records));
    records[0].element = moved;
    EXPECT_TRUE(Scene().CheckCollision(records)) << "0.0142 is deeper than 0.0139";
    fixed->SetTransformation(At(1, 0, 0));
    EXPECT_TRUE(Scene().CheckCollision(records)) << "touching through the margins is, too";
    fixed->SetTransformation(At(1 + 0.0002f, 0, 0));
    EXPECT_FALSE(Scene().CheckCollision(records)) << "0.0138 is not";

    // The attached body sinks into the fixed one from above.
    records[0].attached.Append(TransformedElement(follower, false));
    // moved is still at 0.0138 from fixed and passes, so true can only come from the attached
    // follower, 0.0002 deep in the top of fixed.
    follower->SetTransformation(At(1 + 0.0002f, 1 - 0.0002f, 0));
    EXPECT_TRUE(Scene().CheckCollision(records));
    PrimitiveOf(fixed)->Link(PrimitiveOf(follower));
    EXPECT_FALSE(Scene().CheckCollision(records)) << "unless they are linked";
}

} // namespace
} // namespace VARO
