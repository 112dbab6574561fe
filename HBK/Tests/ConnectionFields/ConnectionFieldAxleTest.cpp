/*
 * Checks ConnectionFieldAxle, from its type table up to placing, snapping and connecting whole
 * fields. The table is compared with rules and with the transcribed file first; the later groups
 * build on its codes, where 0 is no meeting, 1 blocked, 2 rigid and 4 free. Most tests make fields
 * with MakeAxle at the identity and move the second one by a placement, so an axle runs along y
 * from 0 to its length. Two tables of cases drive the connect test and the snap test, and every
 * snap that succeeds is fed back into the connect test.
 */
#include "CompatibilityTableData.h"
#include "FieldPlacements.h"

#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldObserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace VARO;

namespace {

// The arguments of Create apart from the frame. The defaults give an uncapped axle of length 1, so
// a case spells out just what matters to it.
struct AxleSetup
{
    u32 type = 0;
    float length = 1.0f;
    bool startCapped = false;
    bool endCapped = false;
    bool grabbing = false;
    bool requireGrabbing = false;
};

// Creates the field at the identity, which leaves the placements passed to a test as the sole
// source of its position. Create gives null for a type outside the table; this is reported here,
// but the null is still returned.
RefPointer<ConnectionFieldAxle> MakeAxle(const AxleSetup& setup)
{
    RefPointer<ConnectionFieldAxle> axle =
        ConnectionFieldAxle::Create(Matrix3D(), setup.type, setup.length, setup.startCapped, setup.endCapped,
                                    setup.grabbing, setup.requireGrabbing);
    EXPECT_TRUE(axle) << "axle type " << setup.type;
    return axle;
}

AxleSetup Axle(u32 type, float length = 1.0f)
{
    AxleSetup setup;
    setup.type = type;
    setup.length = length;
    return setup;
}

// Takes the setup by value and returns the changed copy, as do the three helpers below, so they
// can be nested: StartCapped(Axle(13, 2.0f)) is a capped axle of length 2.
AxleSetup StartCapped(AxleSetup setup)
{
    setup.startCapped = true;
    return setup;
}

AxleSetup EndCapped(AxleSetup setup)
{
    setup.endCapped = true;
    return setup;
}

AxleSetup Grabbing(AxleSetup setup)
{
    setup.grabbing = true;
    return setup;
}

AxleSetup RequiringGrabbing(AxleSetup setup)
{
    setup.requireGrabbing = true;
    return setup;
}

// Initialises the table before each test; the parameterised suites derive from it to get the same
// start.
class ConnectionFieldAxleTest : public ::testing::Test
{
protected:
    void SetUp() override { ConnectionFieldAxle::InitializeCompatibilityTable(); }
};

// --- Compatibility table ------------------------------------------------------------------

TEST_F(ConnectionFieldAxleTest, TableIsSymmetric)
{
    // Runs over both orders of each pair, since callers pass the two types in either order.
    for (u32 a = 0; a < ConnectionFieldAxle::TypeCount; ++a)
    {
        for (u32 b = 0; b < ConnectionFieldAxle::TypeCount; ++b)
            EXPECT_EQ(ConnectionFieldAxle::GetCompatibility(a, b),
                      ConnectionFieldAxle::GetCompatibility(b, a))
                << a << " / " << b;
    }
}

// Two odd types block each other (1) except for four pairs, which do not meet at all (0). The
// second part goes through all odd pairs, so a further exception in the table would fail as well.
TEST_F(ConnectionFieldAxleTest, TableHoldsWhereTheProseSaysOddTypesAllBlock)
{
    // The rows leave these odd pairs apart (0), not blocked.
    const std::pair<u32, u32> apart[] = {{7, 19}, {15, 19}, {15, 21}, {19, 21}};
    for (const auto& [a, b] : apart)
        EXPECT_EQ(ConnectionFieldAxle::GetCompatibility(a, b), 0u) << a << " / " << b;
    for (u32 a = 1; a < ConnectionFieldAxle::TypeCount; a += 2)
    {
        for (u32 b = 1; b < ConnectionFieldAxle::TypeCount; b += 2)
        {
            // The exceptions are listed with the smaller type first, so the pair is put in that
            // order before the search: 19 and 7 are looked up as 7 and 19.
            const std::pair<u32, u32> pair(std::min(a, b), std::max(a, b));
            const bool isApart = std::find(std::begin(apart), std::end(apart), pair) != std::end(apart);
            EXPECT_EQ(ConnectionFieldAxle::GetCompatibility(a, b), isApart ? 0u : 1u) << a << " / " << b;
        }
    }
}

// These five types have 0 in their whole row, even against odd types and against themselves.
TEST_F(ConnectionFieldAxleTest, SomeTypesMeetNothing)
{
    for (u32 lonely : {0u, 10u, 16u, 18u, 20u})
    {
        for (u32 other = 0; other < ConnectionFieldAxle::TypeCount; ++other)
            EXPECT_EQ(ConnectionFieldAxle::GetCompatibility(lonely, other), 0u) << lonely << " / " << other;
    }
}

// Samples in both orders, such as 6 with 5 and 17 with 2. The last entry asks for type 22, one
// past the end of the table, and must get 0.
TEST_F(ConnectionFieldAxleTest, TableEntriesFromTheRows)
{
    struct Entry
    {
        u32 a;
        u32 b;
        u32 value;
    };
    const Entry entries[] = {{2, 3, 4},   {2, 4, 1},  {4, 5, 2},   {4, 7, 4},   {4, 21, 4}, {5, 12, 4},
                             {6, 5, 1},   {6, 7, 4},  {12, 13, 4}, {14, 15, 4}, {17, 2, 4}, {19, 8, 4},
                             {14, 21, 1}, {7, 14, 1}, {2, 2, 0},   {8, 8, 0},   {22, 2, 0}};
    for (const Entry& entry : entries)
        EXPECT_EQ(ConnectionFieldAxle::GetCompatibility(entry.a, entry.b), entry.value)
            << entry.a << " / " << entry.b;
}

// Deliberately no fixture: the table must hold its values before anyone initialises it.
TEST(ConnectionFieldAxleTableTest, EveryEntryIsTheTranscribedOneBeforeAnyInitialisation)
{
    // The expected values come from the text file, so an error in the library's own table cannot
    // hide in the comparison.
    const CompatibilityTableData expected = ReadAxleTableData(ConnectionFieldAxle::TypeCount);
    for (u32 a = 0; a < ConnectionFieldAxle::TypeCount; ++a)
    {
        for (u32 b = 0; b < ConnectionFieldAxle::TypeCount; ++b)
            EXPECT_EQ(ConnectionFieldAxle::GetCompatibility(a, b), expected[a][b]) << a << " / " << b;
    }
    // And a placed pair connects: an axle in an axle hole holds rigidly.
    RefPointer<ConnectionFieldAxle> axle = MakeAxle(Axle(AxleFieldType::Axle));
    RefPointer<ConnectionFieldAxle> hole = MakeAxle(Axle(AxleFieldType::AxleHole));
    ConnectionFieldIndices match;
    // The hole lies half a unit along the axle, so the two overlap by 0.5 and are not twisted; the
    // code 2 of the table then decides the result.
    EXPECT_EQ(axle->TestConnection(Matrix3D(), hole.Get(), Along(0.5f), match), ConnectionResult::Rigid);
}

// Compares what fields say about each other with the table for every ordered pair of types. The
// codes 2 and 4 count as connecting, 0 and 1 do not.
TEST_F(ConnectionFieldAxleTest, TypeAnswersFollowTheTable)
{
    const CompatibilityTableData table = ReadAxleTableData(ConnectionFieldAxle::TypeCount);
    for (u32 a = 0; a < ConnectionFieldAxle::TypeCount; ++a)
    {
        RefPointer<ConnectionFieldAxle> first = MakeAxle(Axle(a));
        for (u32 b = 0; b < ConnectionFieldAxle::TypeCount; ++b)
        {
            RefPointer<ConnectionFieldAxle> second = MakeAxle(Axle(b));
            const u32 value = table[a][b];
            const bool connects = value == 2 || value == 4;
            EXPECT_EQ(first->CanConnectType(second.Get()), connects) << a << " / " << b;
            // An even type that meets nothing may still line up with its own type.
            const bool sameEvenType = a == b && a % 2 == 0;
            // CanConnectAt is wider than CanConnectType in one case: for types 2 and 2 the table
            // has 0, so the types do not connect, but the positions may still line up.
            EXPECT_EQ(first->CanConnectAt(0, second.Get(), 0), connects || sameEvenType) << a << " / " << b;
            // The flags are the table's code itself, so a blocked pair reports 1 although it does
            // not connect.
            EXPECT_EQ(first->GetConnectionFlags(second.Get(), ConnectionFieldIndices()), value);
            EXPECT_EQ(first->IsRigidWith(second.Get(), ConnectionFieldIndices()), value == 2);
        }
    }
}

// Types 0 to 21 exist. Anything above gives a null pointer instead of a field, and the largest
// 32-bit number, which a converted -1 would be, is no exception.
TEST_F(ConnectionFieldAxleTest, CreateRefusesTypesBeyondTheTable)
{
    EXPECT_TRUE(ConnectionFieldAxle::Create(Matrix3D(), 21, 1.0f, false, false, false, false));
    EXPECT_FALSE(ConnectionFieldAxle::Create(Matrix3D(), 22, 1.0f, false, false, false, false));
    EXPECT_FALSE(ConnectionFieldAxle::Create(Matrix3D(), 0xFFFFFFFFu, 1.0f, false, false, false, false));
}

TEST_F(ConnectionFieldAxleTest, SmoothAxleStepsByItsLength)
{
    EXPECT_FLOAT_EQ(MakeAxle(Axle(AxleFieldType::Smooth, 1.6f))->GetStep(), 1.6f);
    EXPECT_FLOAT_EQ(MakeAxle(Axle(AxleFieldType::Stepped, 1.6f))->GetStep(), 0.08f);
}

// --- The connect test ------------------------------------------------------------------------

struct TestCase
{
    const char* name;
    // The field that stays at the identity.
    AxleSetup a;
    AxleSetup b;
    // Where the second field lies. Parallel at 0.994 it covers y from 0.994 to 1.994, so it shares
    // 0.006 with a first field of length 1; at 0.996 it shares 0.004, which is too little to meet.
    // Turned against the first at 1.5, it covers 1.5 down to 0.5.
    Matrix3D placementB;
    u32 expected;
    // Whether the match must be marked as flipped. That holds for free pairs that connect
    // antiparallel; a rigid pair and a blocked one leave the mark at 0 even when antiparallel.
    bool flipped = false;
};

// Combines the fixture, and with it the initialised table, with the cases as parameters.
class AxleConnectionTest : public ConnectionFieldAxleTest, public ::testing::WithParamInterface<TestCase>
{
};

// Tests one placed pair in both call orders. The placements are swapped along with the fields, so
// the geometry is the same and the code must be too.
TEST_P(AxleConnectionTest, Result)
{
    const TestCase& test = GetParam();
    RefPointer<ConnectionFieldAxle> a = MakeAxle(test.a);
    RefPointer<ConnectionFieldAxle> b = MakeAxle(test.b);
    const Matrix3D placementA;
    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(placementA, b.Get(), test.placementB, match), test.expected);
    // Compared for blocked and missed pairs as well, so a failed test must not leave a mark
    // behind.
    EXPECT_EQ(match.flipped, test.flipped ? 1u : 0u);
    // Axles have no separate points to pair up, so the match lists no indices.
    EXPECT_EQ(match.GetSize(), 0u);

    // Which field is first is decided by the types, so the order of the call does not matter.
    ConnectionFieldIndices swapped;
    // The flipped mark of the swapped call is not compared, just the code.
    EXPECT_EQ(b->TestConnection(test.placementB, a.Get(), placementA, swapped), test.expected) << "swapped";
}

// In the same unit as HalfTurn, so the cases can state twists as parts of a turn.
const float QuarterTurn = HalfTurn / 2.0f;

// Type 13 (odd, so first) meets type 12 freely; both of length 1 unless said otherwise.
const TestCase ConnectionCases[] = {
    {"OddTypesBlockEachOther", Axle(1), Axle(1), Along(0.5f), ConnectionResult::Blocked},
    {"TableZeroNeverMeets", Axle(AxleFieldType::Axle), Axle(AxleFieldType::Axle), Along(0.5f),
     ConnectionResult::None},
    {"QuarterTurnTypesStraight", Axle(AxleFieldType::Axle), Axle(AxleFieldType::AxleHole), Along(0.5f),
     ConnectionResult::Rigid},
    {"QuarterTurnTypesAt45DegreesBlock", Axle(AxleFieldType::Axle), Axle(AxleFieldType::AxleHole),
     Along(0.5f, HalfTurn / 4.0f), ConnectionResult::Blocked},
    {"QuarterTurnTypesAt90Degrees", Axle(AxleFieldType::Axle), Axle(AxleFieldType::AxleHole),
     Along(0.5f, QuarterTurn), ConnectionResult::Rigid},
    {"QuarterTurnTypesAt180Degrees", Axle(AxleFieldType::AxleHole), Axle(AxleFieldType::Axle),
     Along(0.5f, HalfTurn), ConnectionResult::Rigid},
    {"ParallelFreeIsNotFlipped", Axle(13), Axle(12), Along(0.5f), ConnectionResult::Free, false},
    {"AntiparallelFreeIsFlipped", Axle(13), Axle(12), Against(1.5f), ConnectionResult::Free, true},
    {"AntiparallelRigidIsNotFlipped", Axle(AxleFieldType::Axle), Axle(AxleFieldType::AxleHole), Against(1.5f),
     ConnectionResult::Rigid, false},
    {"OverlapOf0.004AtTheEndIsNone", Axle(13), Axle(12), Along(0.996f), ConnectionResult::None},
    {"OverlapOf0.006AtTheEndConnects", Axle(13), Axle(12), Along(0.994f), ConnectionResult::Free},
    {"OverlapOf0.004AtTheStartIsNone", Axle(13), Axle(12), Along(-0.996f), ConnectionResult::None},
    {"OverlapOf0.006AtTheStartConnects", Axle(13), Axle(12), Along(-0.994f), ConnectionResult::Free},
    {"AntiparallelOverlapOf0.004IsNone", Axle(13), Axle(12), Against(0.004f), ConnectionResult::None},
    {"AntiparallelOverlapOf0.004PastTheEndIsNone", Axle(13), Axle(12), Against(1.996f),
     ConnectionResult::None},
    {"AntiparallelOverlapOf0.006PastTheEndConnects", Axle(13), Axle(12), Against(1.994f),
     ConnectionResult::Free, true},
    {"OffTheLineBy0.06IsNone", Axle(13), Axle(12), Placed(Vector3(0.06f, 0.5f, 0.0f)),
     ConnectionResult::None},
    {"OffTheLineBy0.04Connects", Axle(13), Axle(12), Placed(Vector3(0.04f, 0.5f, 0.0f)),
     ConnectionResult::Free},
    {"TiltedAxisIsNone", Axle(13), Axle(12), Tilted(Vector3(1, 0, 0), 0.02f, Vector3(0, 0.5f, 0)),
     ConnectionResult::None},
    {"FirstStartCappedPassed", StartCapped(Axle(13)), Axle(12), Along(-0.3f), ConnectionResult::Blocked},
    {"FirstStartCappedKept", StartCapped(Axle(13)), Axle(12), Along(0.0f), ConnectionResult::Free},
    {"FirstStartCappedPassedAntiparallel", StartCapped(Axle(13)), Axle(12), Against(0.7f),
     ConnectionResult::Blocked},
    {"FirstEndCappedPassed", EndCapped(Axle(13)), Axle(12), Along(0.3f), ConnectionResult::Blocked},
    {"FirstEndCappedPassedAntiparallel", EndCapped(Axle(13)), Axle(12), Against(1.3f),
     ConnectionResult::Blocked},
    {"FirstEndCappedKeptAntiparallel", EndCapped(Axle(13)), Axle(12), Against(1.0f), ConnectionResult::Free,
     true},
    {"SecondStartCappedPassed", Axle(13), StartCapped(Axle(12)), Along(0.3f), ConnectionResult::Blocked},
    {"SecondStartCappedKept", Axle(13), StartCapped(Axle(12)), Along(-0.3f), ConnectionResult::Free},
    {"SecondStartCappedPassedAntiparallel", Axle(13), StartCapped(Axle(12)), Against(0.7f),
     ConnectionResult::Blocked},
    {"SecondEndCappedPassed", Axle(13), EndCapped(Axle(12)), Along(-0.3f), ConnectionResult::Blocked},
    {"SecondEndCappedPassedAntiparallel", Axle(13), EndCapped(Axle(12)), Against(1.3f),
     ConnectionResult::Blocked},
    {"FirstRequiresGrabbingSecondDoesNot", RequiringGrabbing(Axle(13)), Axle(12), Along(0.5f),
     ConnectionResult::Blocked},
    {"FirstRequiresGrabbingSecondGrabs", RequiringGrabbing(Axle(13)), Grabbing(Axle(12)), Along(0.5f),
     ConnectionResult::Free},
    {"SecondsDemandIsNotAsked", Axle(13), RequiringGrabbing(Axle(12)), Along(0.5f), ConnectionResult::Free},
    {"SteppedOnSmoothEqualFlush", Axle(AxleFieldType::Stepped, 0.8f), Axle(AxleFieldType::Smooth, 0.8f),
     Along(0.0f), ConnectionResult::Free},
    {"SteppedOnSmoothEqualNotFlush", Axle(AxleFieldType::Stepped, 0.8f), Axle(AxleFieldType::Smooth, 0.8f),
     Along(0.08f), ConnectionResult::Blocked},
    {"SteppedOnSmoothEqualFlushAntiparallel", Axle(AxleFieldType::Stepped, 0.8f),
     Axle(AxleFieldType::Smooth, 0.8f), Against(0.8f), ConnectionResult::Free, true},
    {"SteppedOnSmoothLongerAtStart", Axle(AxleFieldType::Stepped, 1.6f), Axle(AxleFieldType::Smooth, 0.8f),
     Along(0.0f), ConnectionResult::Free},
    {"SteppedOnSmoothLongerAtStep", Axle(AxleFieldType::Stepped, 1.6f), Axle(AxleFieldType::Smooth, 0.8f),
     Along(0.8f), ConnectionResult::Free},
    {"SteppedOnSmoothLongerBetweenSteps", Axle(AxleFieldType::Stepped, 1.6f),
     Axle(AxleFieldType::Smooth, 0.8f), Along(0.4f), ConnectionResult::Blocked},
    {"SteppedOnSmoothLongerAntiparallel", Axle(AxleFieldType::SteppedAlternate, 1.6f),
     Axle(AxleFieldType::Smooth, 0.8f), Against(0.8f), ConnectionResult::Free, true},
    {"SteppedOnSmoothShorter", Axle(AxleFieldType::Stepped, 0.8f), Axle(AxleFieldType::Smooth, 1.6f),
     Along(0.0f), ConnectionResult::Blocked},
    {"SteppedOnOtherEqualOneStepIn", Axle(AxleFieldType::Stepped, 0.8f), Axle(8, 0.8f), Along(0.08f),
     ConnectionResult::Free},
    {"SteppedOnOtherEqualFlush", Axle(AxleFieldType::Stepped, 0.8f), Axle(8, 0.8f), Along(0.0f),
     ConnectionResult::Blocked},
    {"SteppedOnOtherEqualAntiparallel", Axle(AxleFieldType::Stepped, 0.8f), Axle(8, 0.8f), Against(0.88f),
     ConnectionResult::Free, true},
    {"SteppedOnOtherLongerInside", Axle(AxleFieldType::Stepped, 1.6f), Axle(8, 0.8f), Along(0.4f),
     ConnectionResult::Free},
    {"SteppedOnOtherLongerAtItsStart", Axle(AxleFieldType::Stepped, 1.6f), Axle(8, 0.8f), Along(0.0f),
     ConnectionResult::Blocked},
    {"SteppedOnOtherLongerAtItsEnd", Axle(AxleFieldType::Stepped, 1.6f), Axle(8, 0.8f), Along(0.8f),
     ConnectionResult::Blocked},
    {"SteppedOnOtherLongerOffStep", Axle(AxleFieldType::Stepped, 1.6f), Axle(8, 0.8f), Along(0.42f),
     ConnectionResult::Blocked},
    {"SteppedOnOtherShorter", Axle(AxleFieldType::SteppedAlternate, 0.8f), Axle(8, 1.6f), Along(0.08f),
     ConnectionResult::Blocked},
    {"FlushPinAtTheStart", Axle(AxleFieldType::FlushPin), Axle(AxleFieldType::Smooth), Along(0.0f),
     ConnectionResult::Free},
    {"FlushPinInside", Axle(AxleFieldType::FlushPin), Axle(AxleFieldType::Smooth), Along(0.5f),
     ConnectionResult::Blocked},
    {"FlushPinNearTheEnd", Axle(AxleFieldType::FlushPin), Axle(AxleFieldType::Smooth), Along(0.95f),
     ConnectionResult::None},
    {"FlushPinAtTheEndAntiparallel", Axle(AxleFieldType::FlushPin), Axle(AxleFieldType::Smooth),
     Against(1.0f), ConnectionResult::Free, true},
    {"FlushPinInsideAntiparallel", Axle(AxleFieldType::FlushPin), Axle(AxleFieldType::Smooth), Against(0.5f),
     ConnectionResult::Blocked},
    {"FlushPinBarelyInAntiparallel", Axle(AxleFieldType::FlushPin), Axle(AxleFieldType::Smooth),
     Against(0.05f), ConnectionResult::None},
    {"FlushPinSecondInOrder", Axle(AxleFieldType::Smooth), Axle(AxleFieldType::FlushPin), Along(0.0f),
     ConnectionResult::Free},
    // Antiparallel caps with a first field of length 2 and a second of length 1, on both
    // sides of each limit, so that neither length can stand in for the other.
    {"AntiparallelFirstStartCapKept", StartCapped(Axle(13, 2.0f)), Axle(12), Against(1.0f),
     ConnectionResult::Free, true},
    {"AntiparallelFirstStartCapPassed", StartCapped(Axle(13, 2.0f)), Axle(12), Against(0.99f),
     ConnectionResult::Blocked},
    {"AntiparallelFirstEndCapKept", EndCapped(Axle(13, 2.0f)), Axle(12), Against(2.0f),
     ConnectionResult::Free, true},
    {"AntiparallelFirstEndCapPassed", EndCapped(Axle(13, 2.0f)), Axle(12), Against(2.01f),
     ConnectionResult::Blocked},
    {"AntiparallelSecondStartCapKept", Axle(13, 2.0f), StartCapped(Axle(12)), Against(2.0f),
     ConnectionResult::Free, true},
    {"AntiparallelSecondStartCapPassed", Axle(13, 2.0f), StartCapped(Axle(12)), Against(1.99f),
     ConnectionResult::Blocked},
    {"AntiparallelSecondEndCapKept", Axle(13, 2.0f), EndCapped(Axle(12)), Against(1.0f),
     ConnectionResult::Free, true},
    {"AntiparallelSecondEndCapPassed", Axle(13, 2.0f), EndCapped(Axle(12)), Against(1.01f),
     ConnectionResult::Blocked},
    // An axle and its hole meet only within 0.01 (in the cosine) of a quarter turn.
    {"QuarterTurnTypesJustOffStraight", Axle(AxleFieldType::Axle), Axle(AxleFieldType::AxleHole),
     Along(0.5f, 0.1f), ConnectionResult::Rigid},
    {"QuarterTurnTypesTooFarOffStraight", Axle(AxleFieldType::Axle), Axle(AxleFieldType::AxleHole),
     Along(0.5f, 0.2f), ConnectionResult::Blocked},
    {"QuarterTurnTypesJustOffAcross", Axle(AxleFieldType::Axle), Axle(AxleFieldType::AxleHole),
     Along(0.5f, QuarterTurn - 0.005f), ConnectionResult::Rigid},
    {"QuarterTurnTypesTooFarOffAcross", Axle(AxleFieldType::Axle), Axle(AxleFieldType::AxleHole),
     Along(0.5f, QuarterTurn - 0.02f), ConnectionResult::Blocked},
};

// Makes one named test of each row. The cap rows work to exact limits: a first field of length 2
// with a capped start lets an antiparallel second of length 1 sit at 1.0, where it ends at 0, and
// blocks it at 0.99, where it would end at -0.01.
INSTANTIATE_TEST_SUITE_P(Cases, AxleConnectionTest, ::testing::ValuesIn(ConnectionCases),
                         [](const ::testing::TestParamInfo<TestCase>& testInfo) {
                             std::string name = testInfo.param.name;
                             // Test names may hold only letters, digits and underscores, so
                             // OverlapOf0.004AtTheEndIsNone has its point replaced.
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(ConnectionFieldAxleTest, OtherKindsNeverConnect)
{
    // A rail is a line field too, but of another kind.
    RefPointer<ConnectionFieldAxle> a = MakeAxle(Axle(13));
    ConnectionFieldIndices match;
    // The partner passed here is null: the connect test answers 0 and the type test false, so
    // callers may pass on a lookup that found nothing.
    EXPECT_EQ(a->TestConnection(Matrix3D(), nullptr, Matrix3D(), match), 0u);
    EXPECT_FALSE(a->CanConnectType(nullptr));
}

// --- Snapping values and picking -----------------------------------------------------------

TEST_F(ConnectionFieldAxleTest, SnapValue)
{
    // SnapValue pulls a value to the target, and to zero as well if asked. It snaps when less than
    // 0.4 away: -0.39 goes to 0, 0.4 stays, 1.7 and 2.3 go to 2, and 1.5 is too far from 2.
    struct Case
    {
        float value;
        float target;
        // With this off, 0.3 stays as it is although it is close enough to zero.
        bool toZero;
        bool snaps;
        float result;
    };
    const Case cases[] = {
        {0.3f, 2.0f, true, true, 0.0f},   {-0.39f, 2.0f, true, true, 0.0f}, {0.4f, 2.0f, true, false, 0.4f},
        {1.7f, 2.0f, false, true, 2.0f},  {2.3f, 2.0f, false, true, 2.0f},  {1.5f, 2.0f, false, false, 1.5f},
        {0.3f, 2.0f, false, false, 0.3f},
    };
    for (const Case& test : cases)
    {
        // SnapValue changes its argument in place, so each case works on a copy; a value that does
        // not snap must come back unchanged.
        float value = test.value;
        EXPECT_EQ(ConnectionFieldAxle::SnapValue(value, test.target, test.toZero), test.snaps) << test.value;
        EXPECT_FLOAT_EQ(value, test.result) << test.value;
    }
}

// The value is rounded to whole steps, alike on both sides of zero: 0.35 / 0.08 = 4.375 gives 4
// steps or 0.32, and 0.37 / 0.08 = 4.625 gives 5 steps or 0.40. The negative values give the same
// steps with a minus sign.
TEST_F(ConnectionFieldAxleTest, RoundToStepRoundsHalfAwayFromZero)
{
    EXPECT_NEAR(ConnectionFieldAxle::RoundToStep(0.35f, 0.08f), 0.32f, 1e-5f);
    EXPECT_NEAR(ConnectionFieldAxle::RoundToStep(0.37f, 0.08f), 0.40f, 1e-5f);
    EXPECT_NEAR(ConnectionFieldAxle::RoundToStep(-0.37f, 0.08f), -0.40f, 1e-5f);
    EXPECT_NEAR(ConnectionFieldAxle::RoundToStep(-0.35f, 0.08f), -0.32f, 1e-5f);
}

// The ray runs towards the axle at height 0.35, and the frame it returns sits at 0.32, the nearest
// multiple of 0.08. A smooth axle follows this grid too, although its own step is its length.
TEST_F(ConnectionFieldAxleTest, PickRaySnapsTheHitToTheStepGrid)
{
    RefPointer<ConnectionFieldAxle> axle = MakeAxle(Axle(AxleFieldType::Smooth));
    // Starting values the call cannot produce, so an output left unwritten would show.
    float distanceSquared = -1.0f;
    u32 index = 99;
    Matrix3D frame;
    ASSERT_EQ(axle->PickRay(Matrix3D(), Vector3(2, 0.35f, 0), Vector3(-1, 0, 0), 100.0f, distanceSquared,
                            index, frame),
              1u);
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(VectorNear(Origin(frame), Vector3(0, 0.32f, 0)));
    // Measured from the ray's origin to the snapped point, not to the point that was hit: 2 across
    // and 0.03 along give 4 + 0.0009.
    EXPECT_NEAR(distanceSquared, 4.0f + 0.03f * 0.03f, 1e-4f);
}

TEST_F(ConnectionFieldAxleTest, PickRayMisses)
{
    RefPointer<ConnectionFieldAxle> axle = MakeAxle(Axle(AxleFieldType::Smooth));
    float distanceSquared = 0.0f;
    u32 index = 0;
    Matrix3D frame;
    // Passing 0.3 from the axle (beyond radius 0.24), beyond its end, and too far away.
    EXPECT_EQ(axle->PickRay(Matrix3D(), Vector3(2, 0.5f, 0.3f), Vector3(-1, 0, 0), 100.0f, distanceSquared,
                            index, frame),
              0u);
    EXPECT_EQ(axle->PickRay(Matrix3D(), Vector3(2, 1.2f, 0), Vector3(-1, 0, 0), 100.0f, distanceSquared,
                            index, frame),
              0u);
    // The limit applies to the squared distance: the axle is 2 away, and 4 is more than 3.9.
    EXPECT_EQ(axle->PickRay(Matrix3D(), Vector3(2, 0.5f, 0), Vector3(-1, 0, 0), 3.9f, distanceSquared, index,
                            frame),
              0u);
}

TEST_F(ConnectionFieldAxleTest, PickNearPointOffersTheNearestPointOfTheSegment)
{
    RefPointer<ConnectionFieldAxle> axle = MakeAxle(Axle(AxleFieldType::Pin, 2.0f));
    ConnectionField::PickerAccumulator accumulator;
    axle->PickNearPoint(Placed(Vector3(1, 0, 0)), Vector3(1.5f, 1.2f, 0), 1.0f, accumulator);
    const auto& list = accumulator.GetList(ConnectionFieldKind::Axle);
    ASSERT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(list[0].key, 6u);
    EXPECT_NEAR(list[0].distanceSquared, 0.25f, 1e-5f);
    // The frame is relative to the placement: its x is 0, not the 1 at which the axle stands.
    EXPECT_TRUE(VectorNear(Origin(list[0].frame), Vector3(0, 1.2f, 0)));
}

// --- Along a line -------------------------------------------------------------------------------

TEST_F(ConnectionFieldAxleTest, TestAlongLine)
{
    RefPointer<ConnectionFieldAxle> a = MakeAxle(Axle(13));
    RefPointer<ConnectionFieldAxle> b = MakeAxle(Axle(12));
    // Type 10 meets nothing in the table, so it gives 0 even where the other pair overlaps.
    RefPointer<ConnectionFieldAxle> lonely = MakeAxle(Axle(10));
    const Vector3 up(0, 1, 0);
    const Vector3 reference(0, 0, 1);
    // Shows whether the call wrote an angle: the free answer for axes across the direction must
    // leave the -1 in place.
    float angle = -1.0f;

    EXPECT_EQ(a->TestAlongLine(Matrix3D(), lonely.Get(), Along(0.5f), up, reference, Vector3(), angle), 0u);
    // Axes across the direction: free without looking further.
    EXPECT_EQ(
        a->TestAlongLine(Matrix3D(), b.Get(), Along(0.5f), Vector3(1, 0, 0), reference, Vector3(), angle),
        4u);
    EXPECT_FLOAT_EQ(angle, -1.0f);
    // At different distances from the line, or too far apart.
    EXPECT_EQ(a->TestAlongLine(Matrix3D(), b.Get(), Placed(Vector3(0.5f, 0.5f, 0)), up, reference, Vector3(),
                               angle),
              0u);
    // The fields cover 0 to 1 and 1.1 to 2.1, so they share nothing.
    EXPECT_EQ(a->TestAlongLine(Matrix3D(), b.Get(), Along(1.1f), up, reference, Vector3(), angle), 0u);

    // The angle depends on the direction of the line: along the axles it is a half turn, against
    // them it is 0.
    ASSERT_EQ(a->TestAlongLine(Matrix3D(), b.Get(), Along(0.5f), up, reference, Vector3(), angle), 4u);
    EXPECT_FLOAT_EQ(angle, HalfTurn);
    ASSERT_EQ(a->TestAlongLine(Matrix3D(), b.Get(), Along(0.5f), -up, reference, Vector3(), angle), 4u);
    EXPECT_FLOAT_EQ(angle, 0.0f);
    // Twisting the first field by a quarter turn shows up as that same angle, measured against the
    // direction that gave 0 before.
    ASSERT_EQ(a->TestAlongLine(Placed(Vector3(), QuarterTurn), b.Get(), Along(0.5f), -up, reference,
                               Vector3(), angle),
              4u);
    EXPECT_NEAR(angle, QuarterTurn, 1e-5f);
}

// --- Connecting ----------------------------------------------------------------------------------

class Recorder : public ConnectionFieldObserver
{
public:
    // Recorders given the same log write into one list, so the order of calls across both fields
    // can be compared.
    Recorder(std::string recorderName, std::vector<std::string>& sharedLog)
        : name(std::move(recorderName)), log(sharedLog)
    {
    }
    // Leaves the attributes alone, so the test sees what Connect itself does to them.
    void OnConnect(bool isFirst, ConnectionField*, ConnectionField*, const ConnectionFieldIndices&,
                   ConnectionFieldAttributes&) override
    {
        log.push_back(name + (isFirst ? " connect first" : " connect second"));
    }
    void OnDisconnect(bool isFirst, ConnectionField*, ConnectionField*,
                      const ConnectionFieldIndices&) override
    {
        log.push_back(name + (isFirst ? " disconnect first" : " disconnect second"));
    }

private:
    std::string name;
    // A reference, so the log must be declared before the recorders and outlive them.
    std::vector<std::string>& log;
};

// Each Connect raises the count on both sides, even when the same pair connects again, and one
// Disconnect takes back just one. The field on which the call is made is told first and as the
// first; its partner follows as the second.
TEST_F(ConnectionFieldAxleTest, ConnectCountsBothAndLeavesTheAttributes)
{
    RefPointer<ConnectionFieldAxle> a = MakeAxle(Axle(13));
    RefPointer<ConnectionFieldAxle> b = MakeAxle(Axle(12));
    std::vector<std::string> log;
    Recorder observerA("a", log);
    Recorder observerB("b", log);
    a->SetObserver(&observerA);
    b->SetObserver(&observerB);
    ConnectionFieldIndices match;
    ConnectionFieldAttributes attributes;
    a->Connect(b.Get(), match, attributes);
    a->Connect(b.Get(), match, attributes);
    EXPECT_EQ(a->GetConnectionCount(), 2u);
    EXPECT_EQ(b->GetConnectionCount(), 2u);
    EXPECT_FALSE(a->IsFull());
    // The three flags are added up, so 0 means none of them was set.
    EXPECT_EQ(attributes.hasAngularLimits + attributes.hasExtraVectors + attributes.excludeCollision, 0);
    a->Disconnect(b.Get(), match);
    EXPECT_EQ(a->GetConnectionCount(), 1u);
    EXPECT_EQ(b->GetConnectionCount(), 1u);
    const std::vector<std::string> expected = {"a connect first",    "b connect second",
                                               "a connect first",    "b connect second",
                                               "a disconnect first", "b disconnect second"};
    EXPECT_EQ(log, expected);
}

// The settings are chosen to tell members apart: the start is uncapped and the end capped, and
// type, index and length all differ from their defaults.
TEST_F(ConnectionFieldAxleTest, CloneCopiesEverything)
{
    RefPointer<ConnectionFieldAxle> a =
        ConnectionFieldAxle::Create(Placed(Vector3(1, 2, 3)), 19, 1.6f, false, true, true, true);
    RefPointer<ConnectionFieldAxle> b = MakeAxle(Axle(AxleFieldType::Smooth));
    ConnectionFieldIndices match;
    ConnectionFieldAttributes attributes;
    a->Connect(b.Get(), match, attributes);
    a->SetIndex(7);

    RefPointer<ConnectionField> clone = a->Clone();
    ASSERT_EQ(clone->GetKind(), ConnectionFieldKind::Axle);
    // The kind was asserted just before, which makes the static cast valid.
    const auto* copy = static_cast<const ConnectionFieldAxle*>(clone.Get());
    EXPECT_NE(copy, a.Get());
    EXPECT_EQ(copy->GetType(), 19u);
    EXPECT_EQ(copy->GetIndex(), 7u);
    EXPECT_FLOAT_EQ(copy->GetLength(), 1.6f);
    EXPECT_FALSE(copy->IsStartCapped());
    EXPECT_TRUE(copy->IsEndCapped());
    EXPECT_TRUE(copy->IsGrabbing());
    EXPECT_TRUE(copy->IsRequiringGrabbing());
    // The count is copied like any other value, although nothing was connected to the clone
    // itself.
    EXPECT_EQ(copy->GetConnectionCount(), 1u);
    EXPECT_TRUE(VectorNear(Origin(copy->GetTransformation()), Vector3(1, 2, 3)));
}

// A pin hole's wall hides while a pin reaches through it from end to end, whichever side
// connects and whichever way the pin points; a pin part of the way in or an axle hides
// nothing; the wall shows again once the pin leaves, and a clone of a filled hole is open.
TEST_F(ConnectionFieldAxleTest, APinHoleIsCoveredWhileAPinFillsItEndToEnd)
{
    // Puts the position into the field's own frame, unlike MakeAxle, because Connect takes no
    // placements and has to compare the fields by their frames.
    const auto make = [](u32 type, float length, const Matrix3D& frame) {
        return ConnectionFieldAxle::Create(frame, type, length, false, false, false, false);
    };
    struct Case
    {
        const char* name;
        u32 type;
        float length;
        Matrix3D frame;
        bool pinConnects;
        // The hole's expected answer: 0 while its wall is hidden, 2 while it shows.
        int visibility;
    };
    // The hole covers 0 to 0.8. A pin of 1.6 at -0.8 covers -0.8 to 0.8 and one pointing back from
    // 1.6 covers 1.6 to 0, so both fill it. At 0.4 the pin leaves the first half open. The axle in
    // the last row lies just like the first pin, so its type makes the difference.
    const Case cases[] = {
        {"through", AxleFieldType::Pin, 1.6f, Along(-0.8f), false, 0},
        {"through, the pin connecting", AxleFieldType::Pin, 1.6f, Along(-0.8f), true, 0},
        {"pointing back", AxleFieldType::Pin, 1.6f, Against(1.6f), false, 0},
        {"flush at both ends", AxleFieldType::Pin, 0.8f, Along(0.0f), false, 0},
        {"half in", AxleFieldType::Pin, 1.6f, Along(0.4f), false, 2},
        {"an axle", AxleFieldType::Axle, 1.6f, Along(-0.8f), false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RefPointer<ConnectionFieldAxle> hole = make(AxleFieldType::PinHole, 0.8f, Along(0.0f));
        RefPointer<ConnectionFieldAxle> pin = make(c.type, c.length, c.frame);
        ConnectionFieldIndices match;
        ConnectionFieldAttributes attributes;
        if (c.pinConnects)
            pin->Connect(hole.Get(), match, attributes);
        else
            hole->Connect(pin.Get(), match, attributes);
        EXPECT_EQ(hole->GetPatchVisibility(false, 0, nullptr), c.visibility);
        // The pin's own patch stays visible; only the hole is affected.
        EXPECT_EQ(pin->GetPatchVisibility(false, 0, nullptr), 2);
        EXPECT_EQ(hole->Clone()->GetPatchVisibility(false, 0, nullptr), 2);
        // The pair is released from the side that did not connect it, so the cover must not depend
        // on who started.
        if (c.pinConnects)
            hole->Disconnect(pin.Get(), match);
        else
            pin->Disconnect(hole.Get(), match);
        EXPECT_EQ(hole->GetPatchVisibility(false, 0, nullptr), 2);
    }
}

// The odd field starts at y = 1 with length 2, so it ends at y = 3. A flipped pair has its joint
// at that end with the axis along +y; an unflipped pair has it at the start, y = 1, with the axis
// along -y.
TEST_F(ConnectionFieldAxleTest, JointFrameOfAFlippedPairEntersTheOddFieldFromItsEnd)
{
    RefPointer<ConnectionFieldAxle> odd =
        ConnectionFieldAxle::Create(Placed(Vector3(0, 1, 0)), 13, 2.0f, false, false, false, false);
    RefPointer<ConnectionFieldAxle> even =
        ConnectionFieldAxle::Create(Against(3.0f), 12, 1.0f, false, false, false, false);
    ConnectionFieldIndices match;
    // Set by hand in place of a connect test, as the joint frame takes the direction from the
    // match.
    match.flipped = 1;
    Vector3 axis, secondary, point;
    odd->GetJointFrame(true, even.Get(), match, axis, secondary, point);
    EXPECT_TRUE(VectorNear(axis, Vector3(0, 1, 0)));
    EXPECT_TRUE(VectorNear(secondary, Vector3(0, 0, 1)));
    EXPECT_TRUE(VectorNear(point, Vector3(0, 3, 0)));
    // Switching the first argument keeps the axis and the point and turns the secondary axis
    // around.
    odd->GetJointFrame(false, even.Get(), match, axis, secondary, point);
    EXPECT_TRUE(VectorNear(axis, Vector3(0, 1, 0)));
    EXPECT_TRUE(VectorNear(secondary, Vector3(0, 0, -1)));
    EXPECT_TRUE(VectorNear(point, Vector3(0, 3, 0)));

    match.flipped = 0;
    odd->GetJointFrame(true, even.Get(), match, axis, secondary, point);
    EXPECT_TRUE(VectorNear(axis, Vector3(0, -1, 0)));
    EXPECT_TRUE(VectorNear(point, Vector3(0, 1, 0)));
}

// --- Snapping ------------------------------------------------------------------------------------

struct SnapCase
{
    const char* name;
    AxleSetup a;
    AxleSetup b;
    // Where the second field is let go, near the axle but usually not on it.
    Matrix3D placementB;
    u32 expected;
    // Where b's origin lands along a, when it snaps.
    float position = 0.0f;
    // Whether the second field ends up pointing against the first, as it does when it was nearer
    // to that direction.
    bool reversed = false;
};

// Takes its cases as parameters and the initialised table from the fixture.
class AxleSnapTest : public ConnectionFieldAxleTest, public ::testing::WithParamInterface<SnapCase>
{
};

// Snaps the second field onto the first and then runs the connect test at the placement found.
// Both must give the same code, so a snap may not offer a place where the fields would not
// connect.
TEST_P(AxleSnapTest, SnapsOntoTheAxleAndConnectsThere)
{
    const SnapCase& test = GetParam();
    RefPointer<ConnectionFieldAxle> a = MakeAxle(test.a);
    RefPointer<ConnectionFieldAxle> b = MakeAxle(test.b);
    const Matrix3D placementA;
    float distanceSquared = -1.0f;
    Matrix3D snapped;
    const u32 result = a->FindSnap(placementA, b.Get(), test.placementB, 1.0f, distanceSquared, snapped);
    EXPECT_EQ(result, test.expected);
    // A refused snap has no placement worth checking, so the test ends with the code.
    if (!ConnectionResult::IsConnected(result))
        return;
    EXPECT_GE(distanceSquared, 0.0f);
    // Being at x = 0 and z = 0 shows that the sideways offset is gone; y is the position along the
    // first axle.
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(0, test.position, 0)));
    EXPECT_TRUE(VectorNear(AxisY(snapped), Vector3(0, test.reversed ? -1.0f : 1.0f, 0)));
    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(placementA, b.Get(), snapped, match), result);
}

// Positions are rounded to steps and then held by caps. 0.3 is 3.75 steps of 0.08 and goes to 4
// steps, 0.32; 1.1 is 13.75 steps and goes to 14, 1.12. A stepped axle on a smooth one of 0.8 uses
// that length as its step, so -0.7 goes to -0.8. Caps and flush pins correct by small amounts
// only: moves of 0.22 and 0.3 are made, while 0.5 and 0.62 are refused.
const SnapCase SnapCases[] = {
    {"ParallelRoundsToTheStep", Axle(13), Axle(12), Placed(Vector3(0.1f, 0.3f, 0)), 4, 0.32f},
    {"TiltedIsTurnedOntoTheAxle", Axle(13), Axle(12), Tilted(Vector3(1, 0, 0), 0.3f, Vector3(0, 0.5f, 0)), 4,
     0.48f},
    {"AntiparallelIsTurnedAgainstTheAxle", Axle(13), Axle(12),
     Tilted(Vector3(1, 0, 0), HalfTurn - 0.3f, Vector3(0, 1.1f, 0)), 4, 1.12f, true},
    {"AcrossIsNotSnapped", Axle(13), Axle(12), Tilted(Vector3(1, 0, 0), QuarterTurn, Vector3(0, 0.5f, 0)),
     ConnectionResult::None},
    {"QuarterTurnTypesTurnToTheNearerQuarter", Axle(AxleFieldType::Axle), Axle(AxleFieldType::AxleHole),
     Along(0.5f, 0.3f), 2, 0.48f},
    {"QuarterTurnTypesTurnPastHalfway", Axle(AxleFieldType::Axle), Axle(AxleFieldType::AxleHole),
     Along(0.5f, 1.2f), 2, 0.48f},
    {"StartCapClampsTheSecondBack", StartCapped(Axle(13)), Axle(12), Along(-0.22f), 4, 0.0f},
    {"StartCapRefusesALongCorrection", StartCapped(Axle(13)), Axle(12), Along(-0.62f),
     ConnectionResult::None},
    {"FlushPinGoesToTheStart", Axle(AxleFieldType::FlushPin), Axle(AxleFieldType::Smooth), Along(0.3f), 4,
     0.0f},
    {"FlushPinFarFromTheStartIsRefused", Axle(AxleFieldType::FlushPin), Axle(AxleFieldType::Smooth),
     Along(0.5f), ConnectionResult::None},
    {"FlushPinAntiparallelGoesToTheEnd", Axle(AxleFieldType::Smooth), Axle(AxleFieldType::FlushPin),
     Against(1.2f), 4, 1.0f, true},
    {"SteppedOnSmoothRoundsToTheSmoothStep", Axle(AxleFieldType::Smooth, 0.8f),
     Axle(AxleFieldType::Stepped, 1.6f), Along(-0.7f), 4, -0.8f},
    // The second field's capped end: with a longer first field, the clamp goes to its
    // far end (2 - 1) when parallel, to the second's own length when antiparallel.
    {"SecondEndCapClampsParallel", Axle(13, 2.0f), EndCapped(Axle(12)), Along(0.7f), 4, 1.0f},
    {"SecondEndCapClampsAntiparallel", Axle(13, 2.0f), EndCapped(Axle(12)), Against(1.3f), 4, 1.0f, true},
};

// The names are used as they are, so a new row must not have a point in its name.
INSTANTIATE_TEST_SUITE_P(Cases, AxleSnapTest, ::testing::ValuesIn(SnapCases),
                         [](const ::testing::TestParamInfo<SnapCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

// The hole is turned onto the nearest quarter turn of the axle: from each twist, the
// twist it ends with.
TEST_F(ConnectionFieldAxleTest, SnapTurnsAxleAndHoleToTheNearestQuarter)
{
    // The limits lie halfway between quarters, at about 0.785 and 2.356: 0.6 goes back to 0, 1.0
    // and 2.0 go to a quarter, 2.5 goes to a half.
    struct Case
    {
        float twist;
        float snappedTwist;
    };
    // The twist of -2.5 expects HalfTurn, since a half turn ends in the same place in either
    // direction.
    const Case cases[] = {
        {0.3f, 0.0f},     {0.6f, 0.0f},  {1.0f, QuarterTurn},   {2.0f, QuarterTurn},
        {2.5f, HalfTurn}, {-0.6f, 0.0f}, {-1.0f, -QuarterTurn}, {-2.5f, HalfTurn},
    };
    RefPointer<ConnectionFieldAxle> axle = MakeAxle(Axle(AxleFieldType::Axle));
    RefPointer<ConnectionFieldAxle> hole = MakeAxle(Axle(AxleFieldType::AxleHole));
    for (const Case& test : cases)
    {
        float distanceSquared = 0.0f;
        Matrix3D snapped;
        ASSERT_EQ(
            axle->FindSnap(Matrix3D(), hole.Get(), Along(0.5f, test.twist), 1.0f, distanceSquared, snapped),
            ConnectionResult::Rigid)
            << test.twist;
        // A twist about y leaves the y axis where it is, so the z axis is compared. Comparing
        // directions instead of angles also makes plus and minus a half turn equal.
        EXPECT_TRUE(VectorNear(AxisZ(snapped), AxisZ(Along(0.0f, test.snappedTwist)))) << test.twist;
    }
}

// The limit is compared with the squared distance: 0.5 off the axle gives 0.25, which is beyond
// 0.2 and within 0.3.
TEST_F(ConnectionFieldAxleTest, SnapIsRefusedBeyondTheDistance)
{
    RefPointer<ConnectionFieldAxle> a = MakeAxle(Axle(13));
    RefPointer<ConnectionFieldAxle> b = MakeAxle(Axle(12));
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    EXPECT_EQ(
        a->FindSnap(Matrix3D(), b.Get(), Placed(Vector3(0.5f, 0.3f, 0)), 0.2f, distanceSquared, snapped), 0u);
    EXPECT_EQ(
        a->FindSnap(Matrix3D(), b.Get(), Placed(Vector3(0.5f, 0.3f, 0)), 0.3f, distanceSquared, snapped), 4u);
    // Just the offset across the axle counts. Moving along it from 0.3 to 0.32 would add 0.0004,
    // more than the tolerance allows.
    EXPECT_NEAR(distanceSquared, 0.25f, 1e-5f);
}

TEST_F(ConnectionFieldAxleTest, SnapInViewJudgesTheAxlesAsSeenFromTheEye)
{
    RefPointer<ConnectionFieldAxle> a = MakeAxle(Axle(13));
    RefPointer<ConnectionFieldAxle> b = MakeAxle(Axle(12));
    // Looking along -x, the eye sees an offset in x as depth and an offset in z as sideways.
    const Vector3 eye(5, 0.3f, 0);
    const Vector3 view(-1, 0, 0);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    // In front of the axle as seen from the eye: snaps although it is half a unit nearer the eye.
    ASSERT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(0.5f, 0.3f, 0)), eye, view, 100.0f,
                                distanceSquared, snapped),
              4u);
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(0, 0.32f, 0)));
    // Measured from the eye to the axle, 5 * 5 = 25, not from the field to the axle, which would
    // give 0.25. This is why the limit of 20 further down refuses the same placement.
    EXPECT_NEAR(distanceSquared, 25.0f, 1e-3f);
    // Beside it as seen from the eye.
    EXPECT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(0.5f, 0.3f, 1.0f)), eye, view, 100.0f,
                                distanceSquared, snapped),
              0u);
    // Farther from the eye than allowed.
    EXPECT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(0.5f, 0.3f, 0)), eye, view, 20.0f,
                                distanceSquared, snapped),
              0u);
}

} // namespace
