#include "BulletSceneFixture.h"

#include "Physics/BulletPhysicsSceneProbes.h"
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

    u32 IsAllowed(const PhysicsCollisionVolume& first, const PhysicsCollisionVolume& second) override
    {
        elements.emplace_back(first.element, second.element);
        pairs.emplace(first.volume, second.volume);
        return answer;
    }

    u32 answer;
    std::vector<std::pair<BaseBrickPhysicsPrimitiveElement*, BaseBrickPhysicsPrimitiveElement*>> elements;
    VolumePairs pairs;
};

class BulletPhysicsSceneProbesTest : public Testing::BulletSceneFixture
{
protected:
    // Three unit boxes along x, with the listed ones switched off.
    BulletPhysicsPrimitiveElement* NewRow(const std::vector<u32>& off = {})
    {
        BulletPhysicsPrimitiveElement* row = NewPrimitive(3);
        for (u32 index : off)
            row->SetShapeEnabled(index, false);
        return row;
    }

    PlacementTest Batch(BulletPhysicsPrimitiveElement* first, BulletPhysicsPrimitiveElement* second,
                        const Matrix3D& where, PhysicsCollisionCallback& callback)
    {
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
        const PlacementTest expected = test.sinking.empty() ? PlacementTest::Free : PlacementTest::Collides;
        BulletPhysicsPrimitiveElement* first = NewRow(test.firstOff);
        BulletPhysicsPrimitiveElement* second = NewRow(test.secondOff);

        PairCallback refused(0);
        EXPECT_EQ(Batch(first, second, test.where, refused), expected) << "in one batch";
        PairCallback allowed(1);
        EXPECT_EQ(Batch(first, second, test.where, allowed), PlacementTest::Free);
        EXPECT_EQ(allowed.pairs, test.sinking) << "in one batch";
        for (const auto& [tested, met] : allowed.elements)
        {
            EXPECT_EQ(tested, second);
            EXPECT_EQ(met, first);
        }

        Scene().BeginUpdate();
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
        scene->RemoveRigidElement(body);
    }
}

TEST_F(BulletPhysicsSceneProbesTest, ElementsOfTheSameShapesShareOneCompositeAndNameTheirOwnShapes)
{
    BulletPhysicsSceneProbes probes;
    BulletPhysicsPrimitiveElement* rows[] = {NewRow(), NewRow(), NewRow()};
    std::vector<std::unique_ptr<KitCollisionGeometry>> made;
    for (BulletPhysicsPrimitiveElement* row : rows)
        made.push_back(probes.Make(*row));
    EXPECT_EQ(probes.GetCompositeCount(), 1u);
    EXPECT_EQ(made[0]->GetShared(), made[2]->GetShared());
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
    EXPECT_EQ(made.back()->GetEntryUserData(0), static_cast<BulletPhysicsPlacedGeometry*>(&partly->GetPlacedShape(1)));
    made.push_back(probes.Make(*NewPrimitive(2)));
    PhysicsShape moved{box, At(0, 0, 0.5f), 0};
    auto* shifted = static_cast<BulletPhysicsPrimitiveElement*>(
        physics->CreatePrimitiveElement(&moved, 1, PhysicsElementDescription()));
    primitives.push_back(InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(shifted));
    made.push_back(probes.Make(*shifted));
    made.push_back(probes.Make(*NewPrimitive(1)));
    EXPECT_EQ(probes.GetCompositeCount(), 5u);
    made.push_back(probes.Make(*NewRow({0})));
    EXPECT_EQ(probes.GetCompositeCount(), 5u) << "the same shapes switched off share too";

    EXPECT_EQ(probes.Make(*NewRow({0, 1, 2})), nullptr) << "nothing switched on, no probe";
}

} // namespace
} // namespace VARO
