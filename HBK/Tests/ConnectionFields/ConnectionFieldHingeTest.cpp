/*
 * Checks how two hinge halves connect, form a joint and snap together. Small helpers build up
 * HingeSetup values and MakeHinge turns them into fields, so a table row can describe a pair in
 * one line. The connect tests pass two placements to TestConnection and check the result and the
 * flipped mark. The joint tests hand such a mark to Connect and read the joint's attributes back,
 * and the main snap test feeds the placement found by FindSnap to TestConnection again. In a
 * fitting pair one half has an even type and the other an odd one, and the even half's limits are
 * the ones that count.
 */
#include "FieldPlacements.h"

#include "ConnectionFields/ConnectionFieldHinge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace VARO;

namespace {

using Limits = ConnectionFieldHinge::Limits;

// Holds the arguments of ConnectionFieldHinge::Create except the transformation, so a row states
// only what differs from an unoriented hinge without limits.
struct HingeSetup
{
    // Types 2 and 3 are the two halves of a pair in these tests; 2 and 4 are both even and do not
    // fit.
    u32 type = 2;
    bool oriented = false;
    // One half with this set is enough for the turn to be checked, yet the range comes from the
    // even half. In OddLimitsIgnoredTwisted only the odd half sets it, and a turn of 0.1 is
    // blocked by the even half's zero range.
    bool hasLimits = false;
    Limits limits;
    // Used in place of limits when the two hinge axes oppose each other.
    Limits flippedLimits;
};

HingeSetup Hinge(u32 type)
{
    HingeSetup setup;
    setup.type = type;
    return setup;
}

// Takes the setup by value and returns the changed copy, so calls can be nested around Hinge in a
// table row.
HingeSetup Oriented(HingeSetup setup)
{
    setup.oriented = true;
    return setup;
}

// Without a third argument the flipped range stays at its default, so a row that tests opposing
// axes against limits has to pass one.
HingeSetup Limited(HingeSetup setup, Limits limits, Limits flippedLimits = Limits())
{
    setup.hasLimits = true;
    setup.limits = limits;
    setup.flippedLimits = flippedLimits;
    return setup;
}

// The connect and snap tests leave the transformation at its default and pass placements to the
// calls instead. The joint tests set it here, because Connect takes no placement and works from
// the fields' own frames.
RefPointer<ConnectionFieldHinge> MakeHinge(const HingeSetup& setup,
                                           const Matrix3D& transformation = Matrix3D())
{
    return ConnectionFieldHinge::Create(transformation, setup.type, setup.oriented, setup.hasLimits,
                                        setup.limits.minimum, setup.limits.maximum,
                                        setup.flippedLimits.minimum, setup.flippedLimits.maximum);
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, and names within a
// suite must differ. Turning the minus into a letter keeps such rows apart: "Limit-0.502" becomes
// "Limitm0_502" and "Limit0.502" becomes "Limit0_502".
std::string HingeCaseName(const char* name)
{
    std::string text = name;
    std::replace(text.begin(), text.end(), '.', '_');
    std::replace(text.begin(), text.end(), '-', 'm');
    return text;
}

const Limits HalfRadian{-0.5f, 0.5f};
const Limits Narrow{-0.1f, 0.1f};

// --- The connect test ------------------------------------------------------------------------

struct HingeCase
{
    const char* name;
    HingeSetup a;
    HingeSetup b;
    Matrix3D placementB;
    u32 expected;
    // Expected value of match.flipped. It stays false in rows that oppose the axes but do not
    // connect, since a refused pair must not report a flip.
    bool flipped = false;
};

class HingeConnectionTest : public ::testing::TestWithParam<HingeCase>
{
};

// a stays at the origin and b moves, so placementB is also b's placement relative to a.
TEST_P(HingeConnectionTest, Result)
{
    const HingeCase& test = GetParam();
    RefPointer<ConnectionFieldHinge> a = MakeHinge(test.a);
    RefPointer<ConnectionFieldHinge> b = MakeHinge(test.b);
    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(Matrix3D(), b.Get(), test.placementB, match), test.expected);
    EXPECT_EQ(match.flipped, test.flipped ? 1u : 0u);
}

const HingeCase HingeCases[] = {
    {"PairSameAxes", Hinge(2), Hinge(3), Matrix3D(), ConnectionResult::Free},
    {"PairOpposingAxes", Hinge(2), Hinge(3), PlacedReversed(Vector3()), ConnectionResult::Free, true},
    {"OrientedRefusesOpposing", Oriented(Hinge(2)), Hinge(3), PlacedReversed(Vector3()),
     ConnectionResult::None},
    {"OrientedAcceptsSame", Oriented(Hinge(2)), Hinge(3), Matrix3D(), ConnectionResult::Free},
    {"PartnersOrientationIsNotAsked", Hinge(2), Oriented(Hinge(3)), PlacedReversed(Vector3()),
     ConnectionResult::Free, true},
    {"NotAPair", Hinge(2), Hinge(4), Matrix3D(), ConnectionResult::Blocked},
    {"NotAPairOpposing", Hinge(2), Hinge(4), PlacedReversed(Vector3()), ConnectionResult::Blocked},
    {"Apart0.039", Hinge(2), Hinge(3), Placed(Vector3(0, 0.039f, 0)), ConnectionResult::Free},
    {"Apart0.041", Hinge(2), Hinge(3), Placed(Vector3(0, 0.041f, 0)), ConnectionResult::None},
    {"TiltedAxes", Hinge(2), Hinge(3), Tilted(Vector3(1, 0, 0), 0.3f), ConnectionResult::None},
    {"FreeTurnWithoutLimits", Hinge(2), Hinge(3), Placed(Vector3(), 2.5f), ConnectionResult::Free},
    {"Limit0.5009", Limited(Hinge(2), HalfRadian), Hinge(3), Placed(Vector3(), 0.5009f),
     ConnectionResult::Free},
    {"Limit-0.5009", Limited(Hinge(2), HalfRadian), Hinge(3), Placed(Vector3(), -0.5009f), 4},
    {"Limit0.502", Limited(Hinge(2), HalfRadian), Hinge(3), Placed(Vector3(), 0.502f),
     ConnectionResult::Blocked},
    {"Limit-0.502", Limited(Hinge(2), HalfRadian), Hinge(3), Placed(Vector3(), -0.502f), 1},
    {"PartnerLimit0.5009", Hinge(3), Limited(Hinge(2), HalfRadian), Placed(Vector3(), 0.5009f),
     ConnectionResult::Free},
    {"PartnerLimit0.502", Hinge(3), Limited(Hinge(2), HalfRadian), Placed(Vector3(), -0.502f),
     ConnectionResult::Blocked},
    {"FlippedLimitsForOpposing", Limited(Hinge(2), HalfRadian, Narrow), Hinge(3),
     PlacedReversed(Vector3(), 0.3f), 1},
    {"FlippedLimitsKept", Limited(Hinge(2), HalfRadian, Narrow), Hinge(3), PlacedReversed(Vector3(), 0.05f),
     4, true},
    {"PlainLimitsForSame", Limited(Hinge(2), HalfRadian, Narrow), Hinge(3), Placed(Vector3(), 0.3f),
     ConnectionResult::Free},
    // Only the even half's limits count: here they are all zero.
    {"OddLimitsIgnoredTwisted", Limited(Hinge(3), Limits{-1, 1}), Hinge(2), Placed(Vector3(), 0.1f),
     ConnectionResult::Blocked},
    {"OddLimitsIgnoredStraight", Limited(Hinge(3), Limits{-1, 1}), Hinge(2), Matrix3D(),
     ConnectionResult::Free},
    {"TwistBelowTheAxisToleranceSkipsLimits", Limited(Hinge(3), Limits{-1, 1}), Hinge(2),
     Placed(Vector3(), 0.000005f), 4},
    // Turns whose cosine is within 0.00001 of 1 (below about 0.0045) count as none.
    {"TwistWithinTheStraightCosine", Limited(Hinge(3), Limits{-1, 1}), Hinge(2), Placed(Vector3(), 0.004f),
     4},
    {"TwistBeyondTheStraightCosine", Limited(Hinge(3), Limits{-1, 1}), Hinge(2), Placed(Vector3(), 0.006f),
     1},
};

INSTANTIATE_TEST_SUITE_P(Cases, HingeConnectionTest, ::testing::ValuesIn(HingeCases),
                         [](const ::testing::TestParamInfo<HingeCase>& testInfo) {
                             return HingeCaseName(testInfo.param.name);
                         });

// MeasureTurn takes the two x axes and the axis to turn about, and swapping the x axes negates the
// result. The ranges in the case table are symmetric, so a wrong sign would pass there unnoticed;
// this test pins it.
TEST(ConnectionFieldHingeTest, TurnSignFollowsTheEvenHalfsAxis)
{
    const Vector3 up(0, 1, 0);
    const Vector3 x(1, 0, 0);
    // The odd half turned positively about the even half's axis measures negative.
    Matrix3D turned;
    turned.SetRotationY(0.3f);
    EXPECT_NEAR(ConnectionFieldHinge::MeasureTurn(x, AxisX(turned), up), -0.3f, 1e-5f);
    EXPECT_NEAR(ConnectionFieldHinge::MeasureTurn(AxisX(turned), x, up), 0.3f, 1e-5f);
}

TEST(ConnectionFieldHingeTest, SimpleAnswers)
{
    RefPointer<ConnectionFieldHinge> a = MakeHinge(Hinge(2));
    RefPointer<ConnectionFieldHinge> b = MakeHinge(Hinge(3));
    EXPECT_TRUE(a->CanConnectType(b.Get()));
    // The temporary hinge lives until the end of the full expression, so the raw pointer from Get
    // stays valid during the call.
    EXPECT_FALSE(a->CanConnectType(MakeHinge(Hinge(4)).Get()));
    EXPECT_EQ(a->GetConnectionFlags(b.Get(), ConnectionFieldIndices()), 4u);
    // A connected hinge pair can still turn, so it never counts as rigid.
    EXPECT_FALSE(a->IsRigidWith(b.Get(), ConnectionFieldIndices()));
    // A hinge has to answer without reading the record, which is null here.
    EXPECT_EQ(a->ClassifyConnection(0, 0, nullptr), 0u);
    float distanceSquared = 0.0f;
    u32 index = 0;
    Matrix3D frame;
    // The ray runs straight down through the hinge's origin and still gives no hit, so the 0 is
    // the hinge's answer to a pick and not a miss.
    EXPECT_EQ(
        a->PickRay(Matrix3D(), Vector3(0, 5, 0), Vector3(0, -1, 0), 100.0f, distanceSquared, index, frame),
        0u);
}

// --- Connecting -------------------------------------------------------------------------------

struct AttributesCase
{
    const char* name;
    // Selects which half Connect is called on; the joint's side A is always that half.
    bool evenFirst;
    bool flipped;
    float minimum;
    float maximum;
};

class HingeAttributesTest : public ::testing::TestWithParam<AttributesCase>
{
};

// The halves are placed at different points, which they would not be after a real match, so that
// pointA and pointB can be told apart. Connect does not check the placement again.
TEST_P(HingeAttributesTest, TheEvenHalfsLimitsReachTheJoint)
{
    const AttributesCase& test = GetParam();
    const Matrix3D evenFrame = Placed(Vector3(1, 0, 0));
    const Matrix3D oddFrame = test.flipped ? PlacedReversed(Vector3(0, 2, 0)) : Placed(Vector3(0, 2, 0));
    RefPointer<ConnectionFieldHinge> even =
        MakeHinge(Limited(Hinge(2), Limits{-0.3f, 0.5f}, Limits{-0.1f, 0.2f}), evenFrame);
    RefPointer<ConnectionFieldHinge> odd = MakeHinge(Hinge(3), oddFrame);
    ConnectionFieldHinge* a = test.evenFirst ? even.Get() : odd.Get();
    ConnectionFieldHinge* b = test.evenFirst ? odd.Get() : even.Get();

    ConnectionFieldIndices match;
    // Set by hand in place of a TestConnection call; Connect takes the flip from here rather than
    // working it out from the frames.
    match.flipped = test.flipped ? 1 : 0;
    ConnectionFieldAttributes attributes;
    a->Connect(b, match, attributes);

    EXPECT_TRUE(a->IsFull());
    EXPECT_TRUE(b->IsFull());
    // The flip is stored on the odd half, whichever half made the call.
    EXPECT_EQ(odd->IsFlipped(), test.flipped);
    EXPECT_FALSE(even->IsFlipped());
    EXPECT_EQ(attributes.hasAngularLimits, 1);
    // Seen from the even half the range is passed on as it is. Seen from the odd half it is
    // negated and its ends trade places: -0.3 to 0.5 becomes -0.5 to 0.3, and the flipped -0.1 to
    // 0.2 becomes -0.2 to 0.1.
    EXPECT_FLOAT_EQ(attributes.angularMinimum.x, test.minimum);
    EXPECT_FLOAT_EQ(attributes.angularMaximum.x, test.maximum);

    // A flipped odd half is entered along its own +y, which its reversed frame turns to
    // world -y: both sides of the joint point the same way.
    EXPECT_TRUE(VectorNear(attributes.axisA, Vector3(0, -1, 0)));
    // In the unflipped rows both halves have their +y pointing up, so there the joint axis is the
    // opposite of each half's own +y.
    EXPECT_TRUE(VectorNear(attributes.axisB, Vector3(0, -1, 0)));
    EXPECT_TRUE(VectorNear(attributes.secondaryAxisA, Vector3(-1, 0, 0)));
    EXPECT_TRUE(VectorNear(attributes.pointA, test.evenFirst ? Vector3(1, 0, 0) : Vector3(0, 2, 0)));
    EXPECT_TRUE(VectorNear(attributes.pointB, test.evenFirst ? Vector3(0, 2, 0) : Vector3(1, 0, 0)));

    // Disconnect has to free both halves and also clear the stored flip, or the odd half would
    // carry it into its next connection.
    a->Disconnect(b, match);
    EXPECT_FALSE(a->IsFull());
    EXPECT_FALSE(b->IsFull());
    EXPECT_FALSE(odd->IsFlipped());
}

// Seen from the odd half the range is mirrored: its own pair when the axes agree, the
// flipped pair when they oppose.
const AttributesCase AttributesCases[] = {
    {"EvenFirst", true, false, -0.3f, 0.5f},
    {"EvenFirstFlipped", true, true, -0.1f, 0.2f},
    {"OddFirst", false, false, -0.5f, 0.3f},
    {"OddFirstFlipped", false, true, -0.2f, 0.1f},
};

INSTANTIATE_TEST_SUITE_P(Cases, HingeAttributesTest, ::testing::ValuesIn(AttributesCases),
                         [](const ::testing::TestParamInfo<AttributesCase>& testInfo) {
                             return HingeCaseName(testInfo.param.name);
                         });

// Checks side B's secondary axis, which the attribute table leaves out, with the flipped odd half
// as the partner and no limits involved.
TEST(ConnectionFieldHingeTest, JointFrameOfAFlippedHalfPointsAlongItsAxis)
{
    RefPointer<ConnectionFieldHinge> even = MakeHinge(Hinge(2));
    RefPointer<ConnectionFieldHinge> odd = MakeHinge(Hinge(3), PlacedReversed(Vector3(0, 1, 0)));
    ConnectionFieldIndices match;
    match.flipped = 1;
    ConnectionFieldAttributes attributes;
    even->Connect(odd.Get(), match, attributes);
    // The axes below are those of a flipped half, so there is no point in going on if the flip was
    // not stored.
    ASSERT_TRUE(odd->IsFlipped());
    // The odd half's own +y, turned by its frame, is world -y.
    EXPECT_TRUE(VectorNear(attributes.axisB, Vector3(0, -1, 0)));
    EXPECT_TRUE(VectorNear(attributes.secondaryAxisB, Vector3(-1, 0, 0)));
    EXPECT_TRUE(VectorNear(attributes.axisA, Vector3(0, -1, 0)));
    EXPECT_TRUE(VectorNear(attributes.pointB, Vector3(0, 1, 0)));
}

TEST(ConnectionFieldHingeTest, WithoutLimitsTheJointIsOpen)
{
    RefPointer<ConnectionFieldHinge> a = MakeHinge(Hinge(2));
    RefPointer<ConnectionFieldHinge> b = MakeHinge(Hinge(3));
    ConnectionFieldAttributes attributes;
    a->Connect(b.Get(), ConnectionFieldIndices(), attributes);
    EXPECT_EQ(attributes.hasAngularLimits, 0);
}

// --- Snapping ------------------------------------------------------------------------------------

struct HingeSnapCase
{
    const char* name;
    bool evenFirst;
    bool reversed;
    // Added to a's own turn of 0.4: a twist of 1.0 puts b at 1.4, which is 1.0 past a.
    float twist;
    // The turn the snapped pair is left with, as the connect test measures it.
    float expectedMagnitude;
};

class HingeSnapTest : public ::testing::TestWithParam<HingeSnapCase>
{
};

// FindSnap has to remove the offset and the tilt but keep as much of the twist as the limits
// allow. The result must then pass TestConnection, even when it lies exactly on a limit.
TEST_P(HingeSnapTest, SnapTurnsIntoTheLimitsAndConnects)
{
    const HingeSnapCase& test = GetParam();
    RefPointer<ConnectionFieldHinge> even = MakeHinge(Limited(Hinge(2), HalfRadian, Limits{-0.2f, 0.2f}));
    RefPointer<ConnectionFieldHinge> odd = MakeHinge(Hinge(3));
    ConnectionFieldHinge* a = test.evenFirst ? even.Get() : odd.Get();
    ConnectionFieldHinge* b = test.evenFirst ? odd.Get() : even.Get();
    const Matrix3D placementA = Placed(Vector3(1, 1, 1), 0.4f);
    // b a little off and a little tilted, twisted against a.
    Matrix3D placementB =
        test.reversed ? PlacedReversed(Vector3(), 0.4f + test.twist) : Placed(Vector3(), 0.4f + test.twist);
    placementB = Tilted(Vector3(1, 0, 1), 0.1f) * placementB;
    // Set after the product so that the tilt cannot move the offset. b is then (0.2, 0, 0.1) from
    // a, which gives the squared distance 0.04 + 0.01 = 0.05 expected below.
    placementB.SetTranslation(Vector3(1.2f, 1, 1.1f));

    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(a->FindSnap(placementA, b, placementB, 1.0f, distanceSquared, snapped), 6u);
    EXPECT_NEAR(distanceSquared, 0.05f, 1e-5f);
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(1, 1, 1)));
    EXPECT_TRUE(VectorNear(AxisY(snapped), Vector3(0, test.reversed ? -1.0f : 1.0f, 0)));
    const float cosine = Dot(AxisX(placementA), AxisX(snapped));
    // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp. The
    // arc cosine drops the sign of the turn, so only its size is compared.
    EXPECT_NEAR(std::acos(std::clamp(cosine, -1.0f, 1.0f)), test.expectedMagnitude, 1e-3f);

    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(placementA, b, snapped, match), 4u);
    EXPECT_EQ(match.flipped, test.reversed ? 1u : 0u);
}

// A twist of 1.0 is past the plain limit and comes back to 0.5, while 0.3 is within it and stays
// 0.3. The reversed rows fall under the flipped range and end at 0.2.
const HingeSnapCase HingeSnapCases[] = {
    {"EvenFirstPastMaximum", true, false, 1.0f, 0.5f},
    {"EvenFirstPastMinimum", true, false, -1.0f, 0.5f},
    {"EvenFirstWithin", true, false, 0.3f, 0.3f},
    {"EvenFirstReversedPastMaximum", true, true, 1.0f, 0.2f},
    {"EvenFirstReversedPastMinimum", true, true, -1.5f, 0.2f},
    {"OddFirstPastMaximum", false, false, 1.0f, 0.5f},
    {"OddFirstPastMinimum", false, false, -1.0f, 0.5f},
    {"OddFirstReversedPastMaximum", false, true, 1.0f, 0.2f},
    {"OddFirstReversedPastMinimum", false, true, -1.5f, 0.2f},
};

INSTANTIATE_TEST_SUITE_P(Cases, HingeSnapTest, ::testing::ValuesIn(HingeSnapCases),
                         [](const ::testing::TestParamInfo<HingeSnapCase>& testInfo) {
                             return HingeCaseName(testInfo.param.name);
                         });

// The tilt is about z alone, so turning the axis back the shortest way also restores z exactly;
// any added turn about y would show in the last check. The offset of 0.3 gives the squared
// distance 0.09.
TEST(ConnectionFieldHingeTest, SnapWithoutLimitsOnlyTurnsTheAxis)
{
    RefPointer<ConnectionFieldHinge> a = MakeHinge(Hinge(2));
    RefPointer<ConnectionFieldHinge> b = MakeHinge(Hinge(3));
    const Matrix3D placementB = Tilted(Vector3(0, 0, 1), 0.35f, Vector3(0.3f, 0, 0));
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(a->FindSnap(Matrix3D(), b.Get(), placementB, 1.0f, distanceSquared, snapped), 6u);
    EXPECT_NEAR(distanceSquared, 0.09f, 1e-5f);
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3()));
    EXPECT_TRUE(VectorNear(AxisY(snapped), Vector3(0, 1, 0)));
    EXPECT_TRUE(VectorNear(AxisZ(snapped), Vector3(0, 0, 1)));
}

TEST(ConnectionFieldHingeTest, SnapRefusals)
{
    RefPointer<ConnectionFieldHinge> a = MakeHinge(Hinge(2));
    RefPointer<ConnectionFieldHinge> oriented = MakeHinge(Oriented(Hinge(2)));
    RefPointer<ConnectionFieldHinge> b = MakeHinge(Hinge(3));
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    // 0.3 radians short of a half turn: too far from upright, but close enough to the reversed
    // pose for a hinge that is not oriented.
    const Matrix3D nearlyReversed = Tilted(Vector3(1, 0, 0), HalfTurn - 0.3f, Vector3(0.1f, 0, 0));
    EXPECT_EQ(oriented->FindSnap(Matrix3D(), b.Get(), nearlyReversed, 1.0f, distanceSquared, snapped), 0u);
    ASSERT_EQ(a->FindSnap(Matrix3D(), b.Get(), nearlyReversed, 1.0f, distanceSquared, snapped), 6u);
    EXPECT_TRUE(VectorNear(AxisY(snapped), Vector3(0, -1, 0)));

    // More than 45 degrees off either way, too far, or beyond the caller's limit.
    EXPECT_EQ(
        a->FindSnap(Matrix3D(), b.Get(), Tilted(Vector3(1, 0, 0), 0.9f), 1.0f, distanceSquared, snapped), 0u);
    // 0.7 is within the caller's 1.0, so this refusal comes from the hinge's own reach.
    EXPECT_EQ(a->FindSnap(Matrix3D(), b.Get(), Placed(Vector3(0.7f, 0, 0)), 1.0f, distanceSquared, snapped),
              0u);
    // The squared offset of 0.09 is over the caller's 0.05, while the previous test snaps from the
    // same distance with a limit of 1.0.
    EXPECT_EQ(a->FindSnap(Matrix3D(), b.Get(), Placed(Vector3(0.3f, 0, 0)), 0.05f, distanceSquared, snapped),
              0u);

    ConnectionFieldAttributes attributes;
    // Once both halves are taken, even an offset of 0.1 that would otherwise be in reach is
    // refused.
    a->Connect(b.Get(), ConnectionFieldIndices(), attributes);
    EXPECT_EQ(a->FindSnap(Matrix3D(), b.Get(), Placed(Vector3(0.1f, 0, 0)), 1.0f, distanceSquared, snapped),
              0u);
}

// b lies 4 behind a along the view, too deep for a plain snap, but only 0.2 to the side as seen
// from the eye. The distance reported is the squared one from the eye to the snapped origin, 10 *
// 10 = 100. With b 2 to the side the snap is refused.
TEST(ConnectionFieldHingeTest, SnapInViewMeasuresFromTheEye)
{
    RefPointer<ConnectionFieldHinge> a = MakeHinge(Hinge(2));
    RefPointer<ConnectionFieldHinge> b = MakeHinge(Hinge(3));
    const Vector3 eye(0, 0, 10);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(0.2f, 0, -4)), eye, Vector3(0, 0, -1),
                                200.0f, distanceSquared, snapped),
              6u);
    EXPECT_NEAR(distanceSquared, 100.0f, 1e-3f);
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3()));
    EXPECT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(2, 0, -4)), eye, Vector3(0, 0, -1),
                                200.0f, distanceSquared, snapped),
              0u);
}

} // namespace
