/*
 * Checks the record a brick keeps of its link to a neighbour, BIBrick::Connection, with its free
 * directions and their values, and the strength computed for a connection. The first two tests
 * work on a bare record, filled from a pair of connection fields or by hand, and need no scene.
 * The others connect elements in a scene; one of them then lets BIBrickRepository build the
 * primitives and compares their record with one filled by hand. Directions and values are parallel
 * lists, read by the same index. Elements have to be connected before the repository is built,
 * because its records come from those connections.
 */
#include "KIVLib/BuildingInstructions/BIBrick.h"

#include "BITestSupport.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldBall.h"
#include "ConnectionFields/ConnectionFieldFixed.h"
#include "ConnectionFields/ConnectionFieldHinge.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionFieldRail.h"
#include "ConnectionFields/ConnectionFieldSlider.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveConnectionInfo.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

const Vector3 AxisX(1.0f, 0.0f, 0.0f);
const Vector3 AxisY(0.0f, 1.0f, 0.0f);
const Vector3 AxisZ(0.0f, 0.0f, 1.0f);

// A quarter turn in radians: it carries x and y onto each other's lines and leaves z alone.
Matrix3D TurnedZ()
{
    Matrix3D turn;
    turn.SetRotationZ(1.5707963f);
    return turn;
}

// A quarter turn that leaves x alone and carries y and z onto each other's lines, so no axis ends
// up where TurnedZ puts it.
Matrix3D TurnedX()
{
    Matrix3D turn;
    turn.SetRotationX(1.5707963f);
    return turn;
}

// This brick's field is turned about z in an element that stands unturned; the
// neighbour's field is unturned in an element turned about x, or about z where the case
// wants both axles to point the same way.
struct PairCase
{
    const char* name;
    // Makes this brick's field from the transform it is to have within its element. The test
    // passes TurnedZ() here and an unturned matrix to fo.
    std::function<RefPointer<ConnectionField>(const Matrix3D&)> fe;
    std::function<RefPointer<ConnectionField>(const Matrix3D&)> fo;
    bool neighbourTurnedLikeThis;
    // Expected directions as axes of this field (e) or of the neighbour's (o).
    std::vector<std::pair<char, Vector3>> directions;
    // One value for the whole case: each direction recorded must carry it.
    float value;
};

RefPointer<ConnectionField> Planar(const Matrix3D& t, u32 type)
{
    return ConnectionFieldPlanar::Create(t, type, 2, 2);
}
RefPointer<ConnectionField> Hinge(const Matrix3D& t, u32 type)
{
    return ConnectionFieldHinge::Create(t, type, false, false, 0.0f, 0.0f, 0.0f, 0.0f);
}
// Only what the cases vary is a parameter: the length, the two caps and whether the axle grabs.
RefPointer<ConnectionField> Axle(const Matrix3D& t, float length, bool startCapped, bool endCapped,
                                 bool grabbing)
{
    return ConnectionFieldAxle::Create(t, 0, length, startCapped, endCapped, grabbing, false);
}

// Directions are compared by index, so the rows fix their order as well as their number. A row
// that lists 'o' axes shows that the neighbour's field supplied the directions, which for hinges
// depends on the type being odd and for axles on which side grabs.
TEST(BIBrickConnectionTest, EachKindOfFieldPairLeavesItsOwnDirectionsFree)
{
    // In the axle rows a grabbing side gives four directions worth 0.2, taken from its own axes.
    // Where neither grabs, one capped start leaves a single direction worth 3.0, and its sign
    // depends on whose start is capped: with both axles the same way it is -Y for this one's cap
    // and +Y for the neighbour's.
    const std::vector<PairCase> cases = {
        {"planar, even type",
         [](auto& t) { return Planar(t, 12); },
         [](auto& t) { return Planar(t, 3); },
         false,
         {{'e', AxisY}},
         0.0f},
        {"planar, odd type",
         [](auto& t) { return Planar(t, 3); },
         [](auto& t) { return Planar(t, 12); },
         false,
         {{'e', -AxisY}},
         0.0f},
        {"hinge, even type: this field's axes",
         [](auto& t) { return Hinge(t, 0); },
         [](auto& t) { return Hinge(t, 1); },
         false,
         {{'e', AxisX}, {'e', -AxisX}, {'e', AxisY}, {'e', -AxisY}, {'e', AxisZ}, {'e', -AxisZ}},
         0.0f},
        {"hinge, odd type: the neighbour's axes",
         [](auto& t) { return Hinge(t, 1); },
         [](auto& t) { return Hinge(t, 0); },
         false,
         {{'o', AxisX}, {'o', -AxisX}, {'o', AxisY}, {'o', -AxisY}, {'o', AxisZ}, {'o', -AxisZ}},
         0.0f},
        {"axle, this one grabbing",
         [](auto& t) { return Axle(t, 2.0f, false, false, true); },
         [](auto& t) { return Axle(t, 3.0f, false, false, false); },
         false,
         {{'e', AxisX}, {'e', -AxisX}, {'e', AxisY}, {'e', -AxisY}},
         0.2f},
        {"axle, the neighbour grabbing",
         [](auto& t) { return Axle(t, 2.0f, false, false, false); },
         [](auto& t) { return Axle(t, 3.0f, false, false, true); },
         false,
         {{'o', -AxisX}, {'o', AxisX}, {'o', AxisY}, {'o', -AxisY}},
         0.2f},
        {"axles across each other, one start capped",
         [](auto& t) { return Axle(t, 2.0f, true, false, false); },
         [](auto& t) { return Axle(t, 3.0f, false, false, false); },
         false,
         {{'e', -AxisY}},
         3.0f},
        {"axles the same way, this start capped",
         [](auto& t) { return Axle(t, 2.0f, true, false, false); },
         [](auto& t) { return Axle(t, 3.0f, false, false, false); },
         true,
         {{'e', -AxisY}},
         3.0f},
        {"axles the same way, the neighbour start capped",
         [](auto& t) { return Axle(t, 2.0f, false, false, false); },
         [](auto& t) { return Axle(t, 3.0f, true, false, false); },
         true,
         {{'e', AxisY}},
         3.0f},
        {"ball",
         [](auto& t) { return ConnectionFieldBall::Create(t, 0); },
         [](auto& t) { return ConnectionFieldBall::Create(t, 1); },
         false,
         {{'e', AxisY}, {'e', -AxisY}, {'e', AxisZ}, {'e', -AxisZ}, {'e', AxisX}, {'e', -AxisX}},
         0.0f},
        {"fixed",
         [](auto& t) { return ConnectionFieldFixed::Create(t, 0, 0); },
         [](auto& t) { return ConnectionFieldFixed::Create(t, 1, 0); },
         false,
         {{'e', AxisY}, {'e', -AxisY}, {'e', AxisZ}, {'e', -AxisZ}},
         0.0f},
        {"rail",
         [](auto& t) { return ConnectionFieldRail::Create(t, 0, 2.0f); },
         [](auto& t) { return ConnectionFieldRail::Create(t, 1, 2.0f); },
         false,
         {{'e', AxisY}},
         0.0f},
        {"slider",
         [](auto& t) { return ConnectionFieldSlider::Create(t, 0, 2.0f, false, false); },
         [](auto& t) { return ConnectionFieldSlider::Create(t, 1, 2.0f, false, false); },
         false,
         {{'e', -AxisX}, {'e', AxisY}, {'e', -AxisY}},
         0.0f},
    };
    const Matrix3D eWorld;
    for (const PairCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The two turns differ unless the case asks otherwise, so a direction taken from the wrong
        // side is noticed: Y of this field lands on the x line, Y of the neighbour's on the z
        // line.
        const Matrix3D oWorld = c.neighbourTurnedLikeThis ? TurnedZ() : TurnedX();
        RefPointer<ConnectionField> fe = c.fe(TurnedZ());
        RefPointer<ConnectionField> fo = c.fo(Matrix3D());
        // Stops before the dereferences below if either field could not be made.
        ASSERT_TRUE(fe && fo) << c.name;
        BIBrick::Connection record;
        record.AddFieldPair(*fe, eWorld, *fo, oWorld);

        // Has to be an ASSERT, because the loop indexes c.directions by the record's own count.
        ASSERT_EQ(record.GetDirections().GetSize(), c.directions.size());
        for (u32 i = 0; i < record.GetDirections().GetSize(); ++i)
        {
            const auto& [side, axis] = c.directions[i];
            // World axes are the field's turn combined with its element's. This side has TurnedZ()
            // in an unturned element, the neighbour an unturned field in oWorld, so one rotation
            // is enough for either.
            const Vector3 expected = side == 'e' ? axis.GetRotated(TurnedZ()) : axis.GetRotated(oWorld);
            // The quarter turns are not exact in float, hence the tolerance.
            EXPECT_TRUE(record.GetDirections()[i].IsEqual(expected, 1e-5f)) << i;
            EXPECT_FLOAT_EQ(record.GetValues()[i], c.value) << i;
        }
    }
}

// A direction matches when it differs by less than 0.1 on each axis. (0.09, 1.09, -0.09) matches
// the first two entries and yields 0.7 rather than 0.2; the third entry's 5.0 must not count, as
// it is far off in x. (0.1, 1, 0) fails on x alone.
TEST(BIBrickConnectionTest, FindPointMatchesWithinATenthOnEveryAxis)
{
    BIBrick::Connection record;
    record.AddDirection(Vector3(0.0f, 1.0f, 0.0f), 0.2f);
    record.AddDirection(Vector3(0.0f, 1.05f, 0.0f), 0.7f);
    record.AddDirection(Vector3(1.0f, 0.0f, 0.0f), 5.0f);
    struct Case
    {
        Vector3 direction;
        bool found;
        float best;
    };
    // The last two rows sit on the edge. 0.9 is a tenth from 1.0 and is refused. 0.95 is 0.05 from
    // 1.0 and, in float, just under 0.1 from 1.05, so both entries match and the result is 0.7.
    for (const Case& c :
         {Case{Vector3(0.09f, 1.09f, -0.09f), true, 0.7f}, Case{Vector3(0.1f, 1.0f, 0.0f), false, -1.0f},
          Case{Vector3(0.0f, 0.9f, 0.0f), false, -1.0f}, Case{Vector3(0.0f, 0.95f, 0.0f), true, 0.7f}})
    {
        // A value no entry has, so a search that finds nothing can be seen to leave best alone.
        float best = -1.0f;
        EXPECT_EQ(record.FindPoint(c.direction, best), c.found) << c.direction.x << " " << c.direction.y;
        EXPECT_FLOAT_EQ(best, c.best);
    }
}

// The flexible brick has several elements but one primitive, so two element connections meet in
// one record. That record must gather the directions of both, while its strength is that of the
// connection added last, not a sum.
TEST(BIBrickConnectionTest, ANeighbourReachedTwiceKeepsBothDirectionsAndTheLastStrength)
{
    InstructionScene world;
    RefPointer<StorageScene2> tree(new StorageScene2);
    const StorageScene2::Brick* stored = world.Add(*tree, Brick2x4, PlacedAt(Vector3(0.0f, 0.0f, 0.0f)));
    const StorageScene2::Brick* flexibleStored =
        world.Add(*tree, Flexible, PlacedAt(Vector3(30.0f, 0.0f, 0.0f)));
    // Load can fail fatally inside the helper, which by itself would end only the helper; the
    // wrapper ends the test too.
    ASSERT_NO_FATAL_FAILURE(world.Load(*tree));
    PrimitiveElement* brick = world.BrickOf(stored)->GetParts()[0]->GetElements()[0].Get();
    const auto& flexible = world.BrickOf(flexibleStored)->GetParts()[0]->GetElements();
    // With at least two elements, first and last are different ones.
    ASSERT_GE(flexible.GetSize(), 2u);
    PrimitiveElement* first = flexible[0].Get();
    PrimitiveElement* last = flexible.GetLast().Get();
    // The brick's studs join both ends of the flexible, one pair each.
    ConnectionField* studs = brick->GetFields()[0].Get();
    PrimitiveConnectionInfo toFirst{brick, first, studs, first->GetFields().GetLast().Get(), {}};
    PrimitiveConnectionInfo toLast{brick, last, studs, last->GetFields().GetLast().Get(), {}};
    // The connections are made unequal, with one index pair to the first element and two to the
    // last. The test needs their strengths to differ, or it could not tell which one was kept.
    toFirst.indices.Append(ConnectionFieldIndex{0, 0});
    toLast.indices.Append(ConnectionFieldIndex{1, 0});
    toLast.indices.Append(ConnectionFieldIndex{2, 0});
    RefPointer<PrimitiveConnection> firstConnection = brick->AddConnection(toFirst, first).connection;
    RefPointer<PrimitiveConnection> lastConnection = brick->AddConnection(toLast, last).connection;
    ASSERT_TRUE(firstConnection && lastConnection);

    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    // Runs after both AddConnection calls, since the primitives' records are drawn from the
    // connections present at this point.
    repository->Build(*world.scene);
    BIBrickPrimitive* ofBrick = repository->GetPrimitive(brick, false);
    BIBrickPrimitive* ofFlexible = repository->GetPrimitive(first, false);
    // Both ends must lead to the same primitive, or there would be two neighbours and nothing to
    // merge.
    ASSERT_EQ(repository->GetPrimitive(last, false), ofFlexible);
    // Lookup gives a pointer to the stored reference, so both the entry and the record it refers
    // to are checked before use.
    const RefPointer<BIBrick::Connection>* record = ofBrick->GetConnections().Lookup(ofFlexible);
    ASSERT_TRUE(record && *record);

    // The expected record, filled by hand from the same two field pairs and the elements'
    // transforms. Only the number of directions is compared with it.
    BIBrick::Connection alone;
    Matrix3D brickWorld;
    Matrix3D firstWorld;
    Matrix3D lastWorld;
    brick->GetTransformation(brickWorld);
    first->GetTransformation(firstWorld);
    last->GetTransformation(lastWorld);
    alone.AddFieldPair(*studs, brickWorld, *toFirst.fieldB, firstWorld);
    alone.AddFieldPair(*studs, brickWorld, *toLast.fieldB, lastWorld);
    EXPECT_EQ((*record)->GetDirections().GetSize(), alone.GetDirections().GetSize());
    EXPECT_EQ(ofBrick->GetConnections().GetSize(), 1u);
    EXPECT_FLOAT_EQ((*record)->GetStrength(), BIBrick::GetConnectionStrength(*lastConnection));
    // Guards the check above: with equal strengths, keeping the first would pass as well.
    EXPECT_NE(BIBrick::GetConnectionStrength(*firstConnection),
              BIBrick::GetConnectionStrength(*lastConnection));
    // Seen from the flexible, the brick is one neighbour too.
    EXPECT_EQ(ofFlexible->GetConnections().GetSize(), 1u);
    EXPECT_TRUE(ofBrick->IsConnectedTo(ofFlexible));
    EXPECT_TRUE(ofFlexible->IsConnectedTo(ofBrick));
    // Every strength is a finite number.
    EXPECT_TRUE(std::isfinite((*record)->GetStrength()));
}

// With one index pair the strength is 100 divided by a length. The neighbour (0, 3, 4) has length
// 5, giving 20, where the block's own (6, 8, 0), of length 10, would give 10. A neighbour of
// length 0 would make the division infinite, and the strength is then 100.
TEST(BIBrickConnectionTest, AConnectionToABrickWithoutSizeHasAFiniteStrength)
{
    struct Case
    {
        const char* name;
        Vector3 size;
        float strength;
    };
    for (const Case& c : {Case{"a sized neighbour", Vector3(0.0f, 3.0f, 4.0f), 100.0f / 5.0f},
                          Case{"a neighbour without size", Vector3(), 100.0f}})
    {
        // The fields outlive the scene that connects them.
        RefPointer<ConnectionField> studs = Planar(Matrix3D(), 3);
        RefPointer<ConnectionField> tubes = Planar(Matrix3D(), 12);
        OwnLibraryScene own({{1, BlockPrimitive(Vector3(6.0f, 8.0f, 0.0f))}, {2, BlockPrimitive(c.size)}});
        // Relies on the elements standing in the order the designs are listed: the (6, 8, 0) block
        // first, the case's neighbour second.
        PrimitiveElement* block = own.scene->GetPrimitiveElements()[0].Get();
        PrimitiveElement* other = own.scene->GetPrimitiveElements()[1].Get();
        PrimitiveConnectionInfo info{block, other, studs.Get(), tubes.Get(), {}};
        info.indices.Append(ConnectionFieldIndex{0, 0});
        RefPointer<PrimitiveConnection> connection = block->AddConnection(info, other).connection;
        ASSERT_TRUE(connection) << c.name;
        EXPECT_FLOAT_EQ(BIBrick::GetConnectionStrength(*connection), c.strength) << c.name;
    }
}

} // namespace
} // namespace VARO
