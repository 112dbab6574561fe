/*
 * Checks which boxes of brick elements sink into each other, and how elements with equal shapes
 * share one composite. A callback with a fixed answer records the pairs the scene asks about:
 * answering 1 gathers the pairs and lets the placement pass, answering 0 turns an overlap into a
 * refusal. Because the composite is shared, a hit in it has to be led back to the right element
 * through the entry data of that element's own geometry. The tests follow this link through
 * probes, through bodies, while shapes are switched, and after an element has gone.
 */
#include "BulletSceneFixture.h"

#include "Physics/BulletPhysicsSceneProbes.h"
#include "Physics/BulletShapeSets.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace VARO {
namespace {

using VolumePairs = std::set<std::pair<u32, u32>>;

// Answers every question the same way and keeps the pairs of volumes asked about, the
// tested element's first.
class PairCallback : public PhysicsCollisionCallback
{
public:
    explicit PairCallback(u32 allowed) : answer(allowed) {}

    // May be asked about the same pair of boxes more than once: the set folds repeats, while the
    // list of elements keeps them, so tests compare pairs as a whole and loop over elements.
    u32 IsAllowed(const PhysicsCollisionVolume& first, const PhysicsCollisionVolume& second) override
    {
        elements.emplace_back(first.element, second.element);
        pairs.emplace(first.volume, second.volume);
        return answer;
    }

    // Zero refuses the overlap, one permits it.
    u32 answer;
    std::vector<std::pair<BaseBrickPhysicsPrimitiveElement*, BaseBrickPhysicsPrimitiveElement*>> elements;
    VolumePairs pairs;
};

// Rows are three boxes at x 0, 1 and 2, so a shape's index is also its place along x. This lets
// expected pairs be read off the coordinates.
class BulletPhysicsSceneProbesTest : public Testing::BulletSceneFixture
{
protected:
    // Three unit boxes along x, with the listed ones switched off.
    BulletPhysicsPrimitiveElement* NewRow(const std::vector<u32>& off = {})
    {
        // Switching off keeps the numbering: with shape 1 off, the others are still 0 and 2.
        BulletPhysicsPrimitiveElement* row = NewPrimitive(3);
        for (u32 index : off)
            row->SetShapeEnabled(index, false);
        return row;
    }

    PlacementTest Batch(BulletPhysicsPrimitiveElement* first, BulletPhysicsPrimitiveElement* second,
                        const Matrix3D& where, PhysicsCollisionCallback& callback)
    {
        // Elements and placements run in parallel: the first row stands at the origin, the second
        // at the given place.
        BaseBrickPhysicsPrimitiveElement* tested[] = {first, second};
        const Matrix3D placements[] = {At(0, 0, 0), where};
        return Scene().TestInsertPrimitiveElements(2, tested, placements, &callback, nullptr);
    }
};

struct PairCase
{
    std::string name;
    // Where the second row stands; the first stands at the origin.
    Matrix3D where;
    // Indices of the shapes switched off before the test, for the row at the origin here and for
    // the other row below.
    std::vector<u32> firstOff;
    std::vector<u32> secondOff;
    // The boxes that sink into each other: the second row's, then the first row's.
    VolumePairs sinking;
};

std::vector<PairCase> PairCases()
{
    auto at = [](float x, float y, float z) {
        Matrix3D matrix;
        matrix.SetTranslation(Vector3(x, y, z));
        return matrix;
    };
    // For a row placed at (1, 0.5, 0), box 0 lands at x 1 in the first row's box 1, box 1 lands at
    // x 2 in box 2, and box 2 at x 3 is past the end: {0, 1} and {1, 2}. Boxes that share no more
    // than a face, as in the end-to-end and stacked cases, don't count as sinking.
    return {
        {"end to end", at(3, 0, 0), {}, {}, {}},
        {"stacked", at(0, 1, 0), {}, {}, {}},
        {"first box into the last", at(2.5f, 0, 0), {}, {}, {{0, 2}}},
        {"last box into the first", at(-2.5f, 0, 0), {}, {}, {{2, 0}}},
        {"half a box up and along", at(1, 0.5f, 0), {}, {}, {{0, 1}, {1, 2}}},
        {"the met box switched off", at(1, 0.5f, 0), {1}, {}, {{1, 2}}},
        {"the sinking box switched off", at(2.5f, 0, 0), {}, {0}, {}},
        {"boxes after a switched-off one", at(1, 0.5f, 0), {}, {0}, {{1, 2}}},
        {"only the last box on", at(0, 0.5f, 0), {}, {0, 1}, {{2, 2}}},
    };
}

TEST_F(BulletPhysicsSceneProbesTest, RowsOfOneDesignCollideAndNameTheirBoxesInBatchesAndAgainstBodies)
{
    for (const PairCase& test : PairCases())
    {
        SCOPED_TRACE(test.name);
        // With no sinking boxes the callback has nothing to refuse, so the placement is free
        // whatever it would answer.
        const PlacementTest expected = test.sinking.empty() ? PlacementTest::Free : PlacementTest::Collides;
        BulletPhysicsPrimitiveElement* first = NewRow(test.firstOff);
        BulletPhysicsPrimitiveElement* second = NewRow(test.secondOff);

        PairCallback refused(0);
        EXPECT_EQ(Batch(first, second, test.where, refused), expected) << "in one batch";
        // The pairs are compared in the permitting run; the refusing run above is judged by its
        // result alone.
        PairCallback allowed(1);
        EXPECT_EQ(Batch(first, second, test.where, allowed), PlacementTest::Free);
        EXPECT_EQ(allowed.pairs, test.sinking) << "in one batch";
        for (const auto& [tested, met] : allowed.elements)
        {
            // Within a batch, the later element is the tested one and the earlier one is what it
            // meets. The order of a pair's numbers depends on this.
            EXPECT_EQ(tested, second);
            EXPECT_EQ(met, first);
        }

        Scene().BeginUpdate();
        // The first row now becomes a body at the same place, so the same pairs must come out when
        // the second is tested alone against the scene.
        BulletPhysicsRigidElement* body = NewElement(At(0, 0, 0));
        body->AddPrimitiveElement(first, Matrix3D());
        Scene().EndUpdate();
        BaseBrickPhysicsPrimitiveElement* tested[] = {second};
        PairCallback againstBody(1);
        EXPECT_EQ(Scene().TestInsertPrimitiveElements(1, tested, &test.where, &againstBody, nullptr),
                  PlacementTest::Free);
        EXPECT_EQ(againstBody.pairs, test.sinking) << "against a body";
        PairCallback refusedByBody(0);
        EXPECT_EQ(Scene().TestInsertPrimitiveElements(1, tested, &test.where, &refusedByBody, nullptr), expected)
            << "against a body";
        // Without this the body would stay at the origin and the rows of the next case would run
        // into it.
        scene->RemoveRigidElement(body);
    }
}

TEST_F(BulletPhysicsSceneProbesTest, ElementsOfTheSameShapesShareOneCompositeAndNameTheirOwnShapes)
{
    BulletShapeSets& sets = Scene().GetShapeSets();
    BulletPhysicsSceneProbes probes(sets);
    BulletPhysicsPrimitiveElement* rows[] = {NewRow(), NewRow(), NewRow()};
    // Keeps the probes alive while sets are counted, since sets that nothing shows may be let go.
    std::vector<std::unique_ptr<KitCollisionGeometry>> made;
    for (BulletPhysicsPrimitiveElement* row : rows)
        made.push_back(probes.Make(*row));
    EXPECT_EQ(sets.GetCount(), 1u);
    EXPECT_EQ(made[0]->GetShared(), made[2]->GetShared());
    // The composite is common to the three probes, yet an entry has to name the shape of the very
    // row its probe was made for.
    for (u32 k = 0; k < 3; ++k)
    {
        for (u32 entry = 0; entry < 3; ++entry)
            EXPECT_EQ(made[k]->GetEntryUserData(entry),
                      static_cast<BulletPhysicsPlacedGeometry*>(&rows[k]->GetPlacedShape(entry)));
        EXPECT_EQ(made[k]->GetEntryUserData(3), nullptr) << "past the entries";
    }

    // A switched-off shape, another count of boxes or a box placed elsewhere is another
    // set of shapes.
    BulletPhysicsPrimitiveElement* partly = NewRow({0});
    made.push_back(probes.Make(*partly));
    // Entries number the shapes that are switched on, not the shapes of the element: with shape 0
    // off, entry 0 names shape 1.
    EXPECT_EQ(made.back()->GetEntryUserData(0), static_cast<BulletPhysicsPlacedGeometry*>(&partly->GetPlacedShape(1)));
    made.push_back(probes.Make(*NewPrimitive(2)));
    // Half a unit off along z. The single box made further down has the same count and geometry
    // but another placement, so the two must not share.
    PhysicsShape moved{box, At(0, 0, 0.5f), 0};
    auto* shifted = static_cast<BulletPhysicsPrimitiveElement*>(
        physics->CreatePrimitiveElement(&moved, 1, PhysicsElementDescription()));
    primitives.push_back(InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(shifted));
    made.push_back(probes.Make(*shifted));
    made.push_back(probes.Make(*NewPrimitive(1)));
    // The full row, the row without its first box, the pair, the shifted box and the single box
    // make five sets.
    EXPECT_EQ(sets.GetCount(), 5u);
    made.push_back(probes.Make(*NewRow({0})));
    EXPECT_EQ(sets.GetCount(), 5u) << "the same shapes switched off share too";

    EXPECT_EQ(probes.Make(*NewRow({0, 1, 2})), nullptr) << "nothing switched on, no probe";
}

TEST_F(BulletPhysicsSceneProbesTest, ElementsOfOneDesignInABodyShareOneSetAndKeepTheirOwnShapesInIt)
{
    Scene().BeginUpdate();
    BulletPhysicsRigidElement* body = NewElement(At(0, 0, 0));
    BulletPhysicsPrimitiveElement* rows[] = {NewRow(), NewRow(), NewRow()};
    // The rows stand at heights 0, 2 and 4 and the pair at 6, so a geometry's height tells which
    // element it belongs to.
    for (u32 k = 0; k < 3; ++k)
        body->AddPrimitiveElement(rows[k], At(0, 2.0f * static_cast<float>(k), 0));
    BulletPhysicsPrimitiveElement* pair = NewPrimitive(2);
    body->AddPrimitiveElement(pair, At(0, 6, 0));
    Scene().EndUpdate();

    // An element with no shape switched on has no geometry in the body; that is answered with
    // null.
    auto setOf = [](BulletPhysicsPrimitiveElement* element) {
        return element->GetBodyGeometry() ? element->GetBodyGeometry()->GetShared() : nullptr;
    };
    const KitCollisionGeometry* rowSet = setOf(rows[0]);
    ASSERT_NE(rowSet, nullptr);
    EXPECT_EQ(rowSet->GetChildCount(), 3u);
    EXPECT_EQ(setOf(rows[1]), rowSet);
    EXPECT_EQ(setOf(rows[2]), rowSet);
    EXPECT_NE(setOf(pair), rowSet);
    // Four elements, but two sets: one for the three rows and one for the pair.
    EXPECT_EQ(Scene().GetShapeSets().GetCount(), 2u);
    for (u32 k = 0; k < 3; ++k)
    {
        // What is shared is the set, not the geometry around it, which carries the element's own
        // transformation and entry data. Comparing with the next index in a circle covers the
        // three pairs of rows.
        EXPECT_NE(rows[k]->GetBodyGeometry(), rows[(k + 1) % 3]->GetBodyGeometry());
        EXPECT_DOUBLE_EQ(rows[k]->GetBodyGeometry()->GetTransform().m[13], 2.0 * k);
        for (u32 entry = 0; entry < 3; ++entry)
            EXPECT_EQ(rows[k]->GetBodyGeometry()->GetEntryUserData(entry),
                      static_cast<BulletPhysicsPlacedGeometry*>(&rows[k]->GetPlacedShape(entry)));
    }

    // Switching a shape off shows another set in that element alone; switched on again it
    // shares the first set again.
    struct Step
    {
        u32 shape;
        bool enabled;
        // The shapes the second row's entries name.
        std::vector<u32> entries;
    };
    // The steps build on each other: shape 1 goes off and leaves 0 and 2, then 0 goes and leaves
    // 2, then nothing is left, and the last step switches the whole row on again.
    const Step steps[] = {{1, false, {0, 2}},
                          {0, false, {2}},
                          {2, false, {}},
                          {BulletPhysicsPrimitiveElement::allShapes, true, {0, 1, 2}}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.entries.size());
        rows[1]->SetShapeEnabled(step.shape, step.enabled);
        const KitCollisionGeometry* shown = setOf(rows[1]);
        ASSERT_EQ(shown ? shown->GetChildCount() : 0u, step.entries.size());
        // Three entries mean the complete row, the one state in which it shows the same set as its
        // neighbours.
        EXPECT_EQ(shown == rowSet, step.entries.size() == 3);
        for (u32 entry = 0; entry < step.entries.size(); ++entry)
            EXPECT_EQ(rows[1]->GetBodyGeometry()->GetEntryUserData(entry),
                      static_cast<BulletPhysicsPlacedGeometry*>(&rows[1]->GetPlacedShape(step.entries[entry])));
        // The shared set must not be changed in place, or the neighbours would lose the shape too.
        EXPECT_EQ(setOf(rows[0]), rowSet);
        EXPECT_EQ(setOf(rows[2]), rowSet);
    }
}

TEST_F(BulletPhysicsSceneProbesTest, ContactsWithABodyNameTheMetElementsOwnShapeAsItsShapesSwitch)
{
    Scene().BeginUpdate();
    BulletPhysicsRigidElement* body = NewElement(At(0, 0, 0));
    BulletPhysicsPrimitiveElement* lower = NewRow();
    BulletPhysicsPrimitiveElement* upper = NewRow();
    body->AddPrimitiveElement(lower, At(0, 0, 0));
    body->AddPrimitiveElement(upper, At(0, 5, 0));
    Scene().EndUpdate();
    ASSERT_EQ(lower->GetBodyGeometry()->GetShared(), upper->GetBodyGeometry()->GetShared());

    // One box sunk half into the upper row's last box.
    BaseBrickPhysicsPrimitiveElement* tested[] = {NewPrimitive()};
    // The upper row's last box is at (2, 5, 0), so a box at height 5.5 sinks half into it and
    // merely touches its neighbour at x 1.
    const Matrix3D where = At(2, 5.5f, 0);
    PairCallback sunk(1);
    EXPECT_EQ(Scene().TestInsertPrimitiveElements(1, tested, &where, &sunk, nullptr), PlacementTest::Free);
    EXPECT_EQ(sunk.pairs, (VolumePairs{{0, 2}}));
    for (const auto& [probe, met] : sunk.elements)
    {
        EXPECT_EQ(probe, tested[0]);
        EXPECT_EQ(met, upper);
    }

    upper->SetShapeEnabled(2, false);
    // Refusing makes this strict: had the switched-off box still been met, the result would be a
    // collision, and the empty pairs show that the callback wasn't asked at all.
    PairCallback switchedOff(0);
    EXPECT_EQ(Scene().TestInsertPrimitiveElements(1, tested, &where, &switchedOff, nullptr), PlacementTest::Free);
    EXPECT_TRUE(switchedOff.pairs.empty());
    // The lower row's last box, of the same set, still meets a box sunk into it.
    const Matrix3D below = At(2, 0.5f, 0);
    PairCallback lowerMet(1);
    EXPECT_EQ(Scene().TestInsertPrimitiveElements(1, tested, &below, &lowerMet, nullptr), PlacementTest::Free);
    EXPECT_EQ(lowerMet.pairs, (VolumePairs{{0, 2}}));
    // Stops the test here if nothing was met, since front() of an empty vector is undefined.
    ASSERT_FALSE(lowerMet.elements.empty());
    EXPECT_EQ(lowerMet.elements.front().second, lower);

    // Contacts must follow the switching back as well: at the same place, the box is met and
    // refused again.
    upper->SetShapeEnabled(2, true);
    PairCallback refused(0);
    EXPECT_EQ(Scene().TestInsertPrimitiveElements(1, tested, &where, &refused, nullptr), PlacementTest::Collides);
}

TEST_F(BulletPhysicsSceneProbesTest, AnElementThatGoesLeavesTheSharedShapesOfTheOthersInTheBody)
{
    Scene().BeginUpdate();
    BulletPhysicsRigidElement* body = NewElement(At(0, 0, 0));
    BulletPhysicsPrimitiveElement* kept = NewRow();
    body->AddPrimitiveElement(kept, At(0, 0, 0));
    body->AddPrimitiveElement(NewRow(), At(0, 5, 0));
    Scene().EndUpdate();
    const KitCollisionGeometry* set = kept->GetBodyGeometry()->GetShared();

    // The upper row leaves the body and dies.
    Scene().BeginUpdate();
    // The upper row was made last, so it is at the back of the list. It is taken out of the body
    // before the list lets go of its handle.
    body->RemovePrimitiveElement(primitives.back().Get());
    primitives.pop_back();
    Scene().EndUpdate();

    ASSERT_EQ(body->GetPart()->GetGeometryCount(), 1u);
    EXPECT_EQ(body->GetPart()->GetGeometry(0)->GetChildCount(), 1u);
    EXPECT_EQ(kept->GetBodyGeometry()->GetShared(), set);
    BaseBrickPhysicsPrimitiveElement* tested[] = {NewPrimitive()};
    // The first place is in the kept row's last box, the second is where the departed row's last
    // box was and now meets nothing, and the third is in the kept row's first box.
    for (const auto& [where, sinking] : std::vector<std::pair<Matrix3D, VolumePairs>>{
             {At(2, 0.5f, 0), {{0, 2}}}, {At(2, 5.5f, 0), {}}, {At(0, 0.5f, 0), {{0, 0}}}})
    {
        PairCallback sunk(1);
        EXPECT_EQ(Scene().TestInsertPrimitiveElements(1, tested, &where, &sunk, nullptr), PlacementTest::Free);
        EXPECT_EQ(sunk.pairs, sinking);
        for (const auto& pair : sunk.elements)
            EXPECT_EQ(pair.second, kept);
    }
}

// A scene meets many passing states of its bricks' studs; the sets no body or probe
// shows any more are let go, and those still shown are found again.
TEST_F(BulletPhysicsSceneProbesTest, SetsNothingShowsAreLetGoAsTheyGrowAndShownOnesAreFoundAgain)
{
    // A collection of its own, apart from the scene's, so that no body or probe holds anything in
    // it and the pointer kept below decides what is still shown.
    BulletShapeSets sets;
    std::vector<void*> entries;
    const std::shared_ptr<const KitCollisionGeometry> shown = sets.Find(*NewRow(), entries);
    for (int i = 0; i < 300; ++i)
    {
        // Another z in each round makes 300 different sets. The pointer returned by Find is
        // dropped straight after the check, so nothing shows these sets any longer.
        PhysicsShape shape{box, At(0, 0, static_cast<float>(i)), 0};
        auto* element = static_cast<BulletPhysicsPrimitiveElement*>(
            physics->CreatePrimitiveElement(&shape, 1, PhysicsElementDescription()));
        primitives.push_back(InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(element));
        EXPECT_NE(sets.Find(*element, entries), nullptr);
    }
    // The limit isn't zero, because unused sets are cleared out as the collection grows and some
    // may still be waiting. Without clearing there would be 301.
    EXPECT_LT(sets.GetCount(), 100u);
    // The pointer held since the start kept its set alive through the clearing, so a new row with
    // equal shapes gets that same set and not a second copy.
    EXPECT_EQ(sets.Find(*NewRow(), entries), shown);
}

} // namespace
} // namespace VARO
