/*
 * Checks how ball and fixed connection fields recognise a partner, snap to it, answer picking and
 * record a connection. Tables of cases run through one shared body each for matching, flex limits
 * and fixed snapping, while the plain tests take a few fields through longer sequences. The
 * placements passed to TestConnection, FindSnap and PickRay say where a field lies in the world,
 * and the distances and limits used there are squared. Connect and Disconnect change the state of
 * both partners, so the order of calls within a test matters.
 */
#include "FieldPlacements.h"

#include "ConnectionFields/ConnectionFieldBall.h"
#include "ConnectionFields/ConnectionFieldFixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace VARO;

namespace {

// The type leads and the placement defaults to the identity, the reverse of the argument order in
// Create.
RefPointer<ConnectionFieldBall> MakeBall(u32 type, const Matrix3D& transformation = Matrix3D())
{
    return ConnectionFieldBall::Create(transformation, type);
}

// Compares both axes by default, so a test in which the x axes must not count has to say so for
// the field it calls.
RefPointer<ConnectionFieldFixed> MakeFixed(u32 type, u32 axes = ConnectionFieldFixed::BothAxes,
                                           const Matrix3D& transformation = Matrix3D())
{
    return ConnectionFieldFixed::Create(transformation, type, axes);
}

// GoogleTest accepts just letters, digits and underscores in a parameterised test name, so
// "Apart0.039" has to become "Apart0_039".
std::string Named(const char* name)
{
    std::string text = name;
    std::replace(text.begin(), text.end(), '.', '_');
    return text;
}

// --- Ball ---------------------------------------------------------------------------------------

struct BallCase
{
    // Also forms the end of the generated test name, so it must be unique within its table.
    const char* name;
    u32 typeA;
    u32 typeB;
    // The first field stays at the origin, so this is at the same time the offset between the two.
    Matrix3D placementB;
    u32 expected;
};

class BallConnectionTest : public ::testing::TestWithParam<BallCase>
{
};

TEST_P(BallConnectionTest, Result)
{
    const BallCase& test = GetParam();
    RefPointer<ConnectionFieldBall> a = MakeBall(test.typeA);
    RefPointer<ConnectionFieldBall> b = MakeBall(test.typeB);
    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(Matrix3D(), b.Get(), test.placementB, match), test.expected);
    // Has to stay clear whatever the result is, on a miss as well as on a match.
    EXPECT_EQ(match.flipped, 0u);
}

// Halving a type gives its pair: 6 and 7 both give 3 while 8 gives 4, so 7 and 8 miss although
// they are neighbours. Two equal types miss too, since a connection needs both halves of a pair.
// The offsets 0.039 and 0.041 enclose the tolerance of about 0.04. The last row turns the socket
// by 2 radians and still connects, because a ball looks at the distance and not at the
// orientation.
const BallCase BallCases[] = {
    {"BallAndSocket", 6, 7, Matrix3D(), ConnectionResult::Free},
    {"SocketAndBall", 7, 6, Matrix3D(), ConnectionResult::Free},
    {"NeighboursOfDifferentPairs", 7, 8, Matrix3D(), ConnectionResult::None},
    {"TwoBalls", 6, 6, Matrix3D(), ConnectionResult::None},
    {"Apart0.039", 6, 7, Placed(Vector3(0.039f, 0, 0)), ConnectionResult::Free},
    {"Apart0.041", 6, 7, Placed(Vector3(0.041f, 0, 0)), ConnectionResult::None},
    {"AnyOrientation", 6, 7, Tilted(Vector3(1, 1, 0), 2.0f, Vector3(0, 0.03f, 0)), ConnectionResult::Free},
};

INSTANTIATE_TEST_SUITE_P(Cases, BallConnectionTest, ::testing::ValuesIn(BallCases),
                         [](const ::testing::TestParamInfo<BallCase>& testInfo) {
                             return Named(testInfo.param.name);
                         });

// Before SetFlexAttributes is called, the slots read as a turn from minus to plus a half turn, a
// swing of a half turn and two zeros, while HasFlex still says no.
TEST(ConnectionFieldBallTest, FlexValuesStartDefined)
{
    RefPointer<ConnectionFieldBall> ball = MakeBall(999000);
    EXPECT_FALSE(ball->HasFlex());
    EXPECT_FLOAT_EQ(ball->GetFlexValue(0), -HalfTurn);
    EXPECT_FLOAT_EQ(ball->GetFlexValue(1), HalfTurn);
    EXPECT_FLOAT_EQ(ball->GetFlexValue(2), HalfTurn);
    EXPECT_FLOAT_EQ(ball->GetFlexValue(3), 0.0f);
    EXPECT_FLOAT_EQ(ball->GetFlexValue(4), 0.0f);
    // The pair index is the type halved, 999000 / 2, and the partner type 999001 gives the same
    // after integer division.
    EXPECT_EQ(ball->GetPairIndex(), 499500u);
}

TEST(ConnectionFieldBallTest, AnOrdinaryBallLeavesTheAttributes)
{
    RefPointer<ConnectionFieldBall> a = MakeBall(6);
    RefPointer<ConnectionFieldBall> b = MakeBall(7);
    ConnectionFieldIndices match;
    ConnectionFieldAttributes attributes;
    // A marker value that would be lost if Connect wrote a joint frame for an ordinary ball.
    attributes.pointA = Vector3(5, 5, 5);
    a->Connect(b.Get(), match, attributes);
    // Each flag is 0 or 1, so a sum of zero proves that none of them is set.
    EXPECT_EQ(attributes.hasExtraVectors + attributes.hasAngularLimits + attributes.excludeCollision, 0);
    EXPECT_TRUE(VectorNear(attributes.pointA, Vector3(5, 5, 5)));
    EXPECT_FLOAT_EQ(attributes.angularMinimum.x, -HalfTurn);
    // Connect was called on the ball alone, yet both halves are full afterwards. Disconnect frees
    // both in the same way, given the same match.
    EXPECT_TRUE(a->IsFull());
    EXPECT_TRUE(b->IsFull());
    a->Disconnect(b.Get(), match);
    EXPECT_FALSE(a->IsFull());
    EXPECT_FALSE(b->IsFull());
}

struct FlexCase
{
    const char* name;
    // Both flags may be set together; the values of the first field then win over those of the
    // second.
    bool flexOnA;
    bool flexOnB;
    Vector3 extraVector;
    float minimum;
    float maximum;
    float swing;
};

class BallFlexTest : public ::testing::TestWithParam<FlexCase>
{
};

TEST_P(BallFlexTest, FlexValuesBecomeTheJointLimits)
{
    const FlexCase& test = GetParam();
    // The fields get different transformations of their own, a quarter turn at x = 1 and a plain
    // shift to y = 2, so that a mix-up of the two sides shows in the joint frame.
    RefPointer<ConnectionFieldBall> a = MakeBall(999000, Placed(Vector3(1, 0, 0), HalfTurn / 2.0f));
    RefPointer<ConnectionFieldBall> b = MakeBall(999001, Placed(Vector3(0, 2, 0)));
    // The order is lower limit, upper limit, swing and two numbers for the extra vector, which
    // uses the second of them twice: 0.25 and 0.75 become (0.25, 0.75, 0.75).
    if (test.flexOnA)
        a->SetFlexAttributes(-1.0f, 2.0f, 0.5f, 0.25f, 0.75f);
    if (test.flexOnB)
        b->SetFlexAttributes(-0.3f, 0.6f, 0.7f, 0.1f, 0.2f);
    ConnectionFieldIndices match;
    ConnectionFieldAttributes attributes;
    a->Connect(b.Get(), match, attributes);

    // These three flags follow from the flex types themselves: they are set even in the case where
    // neither field was given flex values, but not for the ordinary pair 6 and 7.
    EXPECT_EQ(attributes.excludeCollision, 1);
    EXPECT_EQ(attributes.hasExtraVectors, 1);
    EXPECT_EQ(attributes.hasAngularLimits, 1);
    EXPECT_TRUE(VectorNear(attributes.extraVector2, test.extraVector));
    EXPECT_FLOAT_EQ(attributes.angularMinimum.x, test.minimum);
    EXPECT_FLOAT_EQ(attributes.angularMaximum.x, test.maximum);
    EXPECT_FLOAT_EQ(attributes.angularValue, test.swing);
    // Each side's frame in its own field's coordinates.
    EXPECT_TRUE(VectorNear(attributes.axisA, Vector3(0, 1, 0)));
    // The secondary axis is the field's z axis. The quarter turn about y carries (0, 0, 1) to (1,
    // 0, 0) for the first field, while the second is not turned and keeps (0, 0, 1).
    EXPECT_TRUE(VectorNear(attributes.secondaryAxisA, Vector3(1, 0, 0)));
    EXPECT_TRUE(VectorNear(attributes.pointA, Vector3(1, 0, 0)));
    EXPECT_TRUE(VectorNear(attributes.secondaryAxisB, Vector3(0, 0, 1)));
    EXPECT_TRUE(VectorNear(attributes.pointB, Vector3(0, 2, 0)));
}

const FlexCase FlexCases[] = {
    // Without flex values the defaults reach the joint: an open turn and a zero extra vector.
    {"NeitherHasFlex", false, false, Vector3(0, 0, 0), -HalfTurn, HalfTurn, HalfTurn},
    {"FirstHasFlex", true, true, Vector3(0.25f, 0.75f, 0.75f), -1.0f, 2.0f, 0.5f},
    {"SecondHasFlexMirrored", false, true, Vector3(0.1f, 0.2f, 0.2f), -0.6f, 0.3f, 0.7f},
};

INSTANTIATE_TEST_SUITE_P(Cases, BallFlexTest, ::testing::ValuesIn(FlexCases),
                         [](const ::testing::TestParamInfo<FlexCase>& testInfo) {
                             return Named(testInfo.param.name);
                         });

TEST(ConnectionFieldBallTest, AConnectedBallIsFull)
{
    RefPointer<ConnectionFieldBall> ball = MakeBall(6);
    RefPointer<ConnectionFieldBall> socket = MakeBall(7);
    RefPointer<ConnectionFieldBall> thirdSocket = MakeBall(7);
    EXPECT_TRUE(ball->CanConnectAt(0, thirdSocket.Get(), 0));
    ConnectionFieldIndices match;
    ConnectionFieldAttributes attributes;
    ball->Connect(socket.Get(), match, attributes);
    // One full partner is enough for a refusal, whichever of the two is asked; the third socket
    // itself is still free.
    EXPECT_FALSE(ball->CanConnectAt(0, thirdSocket.Get(), 0));
    EXPECT_FALSE(thirdSocket->CanConnectAt(0, ball.Get(), 0));

    float distanceSquared = 0.0f;
    u32 index = 0;
    Matrix3D frame;
    EXPECT_EQ(
        ball->PickRay(Matrix3D(), Vector3(0, 5, 0), Vector3(0, -1, 0), 100.0f, distanceSquared, index, frame),
        0u);
    // The same ray runs through the origin of both fields, so the different answers come from the
    // full state alone.
    EXPECT_EQ(thirdSocket->PickRay(Matrix3D(), Vector3(0, 5, 0), Vector3(0, -1, 0), 100.0f, distanceSquared,
                                   index, frame),
              1u);
    ConnectionField::PickerAccumulator accumulator;
    ball->PickNearPoint(Matrix3D(), Vector3(), 1.0f, accumulator);
    EXPECT_EQ(accumulator.GetNearestFeature(), nullptr);
    // The two halves coincide here, the best possible position, and still give no snap because the
    // ball is taken.
    EXPECT_EQ(ball->FindSnap(Matrix3D(), thirdSocket.Get(), Matrix3D(), 1.0f, distanceSquared, frame), 0u);
}

TEST(ConnectionFieldBallTest, PickRay)
{
    RefPointer<ConnectionFieldBall> ball = MakeBall(6);
    const Matrix3D placement = Placed(Vector3(1, 0, 0));
    float distanceSquared = 0.0f;
    // Neither this index nor the frame below is a valid answer, so the checks after the pick prove
    // that both outputs are written.
    u32 index = 5;
    Matrix3D frame = Placed(Vector3(3, 3, 3));
    ASSERT_EQ(ball->PickRay(placement, Vector3(1.3f, 4, 0), Vector3(0, -2, 0), 100.0f, distanceSquared, index,
                            frame),
              1u);
    // Measured from the start of the ray to the ball's centre: 0.3 squared plus 4 squared is
    // 16.09. The direction has length 2, and that must not scale the result.
    EXPECT_NEAR(distanceSquared, 16.09f, 1e-4f);
    EXPECT_EQ(index, 0u);
    // The frame is relative to the field, so the placement at x = 1 does not appear in it.
    EXPECT_TRUE(frame.IsIdentity());
    // 0.45 off the ray, or farther than allowed.
    EXPECT_EQ(ball->PickRay(placement, Vector3(1.45f, 4, 0), Vector3(0, -1, 0), 100.0f, distanceSquared,
                            index, frame),
              0u);
    // The limit is exclusive: the ball is exactly 4 away, and a squared distance of 16 is not
    // below 16.
    EXPECT_EQ(
        ball->PickRay(placement, Vector3(1, 4, 0), Vector3(0, -1, 0), 16.0f, distanceSquared, index, frame),
        0u);
}

TEST(ConnectionFieldBallTest, SnapMovesTheSocketOntoTheBall)
{
    RefPointer<ConnectionFieldBall> ball = MakeBall(6);
    RefPointer<ConnectionFieldBall> socket = MakeBall(7);
    const Matrix3D placementA = Placed(Vector3(1, 1, 1));
    // Half a unit from the ball, 0.25 squared, which lies within the reach of 0.4. The turn is
    // there to show that it survives the snap.
    const Matrix3D placementB = Tilted(Vector3(0, 0, 1), 0.7f, Vector3(1.5f, 1, 1));
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(ball->FindSnap(placementA, socket.Get(), placementB, 1.0f, distanceSquared, snapped), 6u);
    EXPECT_NEAR(distanceSquared, 0.25f, 1e-5f);
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(1, 1, 1)));
    // A ball has no preferred orientation, so snapping moves the socket and leaves its rotation
    // alone.
    EXPECT_TRUE(snapped.IsRotationEqual(placementB, 1e-6f));

    // Beyond the snap radius (squared 0.4) or the caller's limit.
    EXPECT_EQ(
        ball->FindSnap(placementA, socket.Get(), Placed(Vector3(1.7f, 1, 1)), 1.0f, distanceSquared, snapped),
        0u);
    // The gap of 0.25 is still within the field's own reach of 0.4, so here the caller's limit of
    // 0.2 is what refuses.
    EXPECT_EQ(ball->FindSnap(placementA, socket.Get(), placementB, 0.2f, distanceSquared, snapped), 0u);
}

TEST(ConnectionFieldBallTest, SnapInViewLooksAlongTheSightLine)
{
    RefPointer<ConnectionFieldBall> ball = MakeBall(6);
    RefPointer<ConnectionFieldBall> socket = MakeBall(7);
    const Vector3 eye(0, 10, 0);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    // Far below the ball, but right behind it as seen from the eye.
    ASSERT_EQ(ball->FindSnapInView(Matrix3D(), socket.Get(), Placed(Vector3(0.1f, -5, 0)), eye,
                                   Vector3(0, -1, 0), 200.0f, distanceSquared, snapped),
              6u);
    // The distance runs from the eye to the ball, 10 squared, and not between the two fields,
    // which are about 5 apart.
    EXPECT_NEAR(distanceSquared, 100.0f, 1e-3f);
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(0, 0, 0)));
    // Two units to the side is too far even if perspective shrinks it to 2 * 10 / 15, about 1.33,
    // at the ball's depth; the reach is about 0.63.
    EXPECT_EQ(ball->FindSnapInView(Matrix3D(), socket.Get(), Placed(Vector3(2, -5, 0)), eye,
                                   Vector3(0, -1, 0), 200.0f, distanceSquared, snapped),
              0u);
    // The same placement as the accepted one, but a limit equal to the squared distance already
    // refuses it.
    EXPECT_EQ(ball->FindSnapInView(Matrix3D(), socket.Get(), Placed(Vector3(0.1f, -5, 0)), eye,
                                   Vector3(0, -1, 0), 100.0f, distanceSquared, snapped),
              0u);
}

// --- Fixed --------------------------------------------------------------------------------------

struct FixedCase
{
    const char* name;
    u32 typeA;
    // With 2 the x axes have to agree as well as the y axes, with 1 just the y axes. A first field
    // set to 1 connects even though its partner is built to compare both.
    u32 axesA;
    u32 typeB;
    Matrix3D placementB;
    u32 expected;
};

class FixedConnectionTest : public ::testing::TestWithParam<FixedCase>
{
};

TEST_P(FixedConnectionTest, Result)
{
    const FixedCase& test = GetParam();
    RefPointer<ConnectionFieldFixed> a = MakeFixed(test.typeA, test.axesA);
    RefPointer<ConnectionFieldFixed> b = MakeFixed(test.typeB);
    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(Matrix3D(), b.Get(), test.placementB, match), test.expected);
}

const float BallQuarterTurn = HalfTurn / 2.0f;

// Where two balls of unsuitable types give None, fixed fields that meet without matching give
// Blocked: 4 with 4, or 5 with 6, whose pairs are 2 and 3. A proper pair with disagreeing frames
// gives None. A quarter turn about y moves the x axes and leaves y alone, so it fails with axes 2
// and passes with 1. A tilt of 0.05 about x moves the y axis and fails even with 1.
const FixedCase FixedCases[] = {
    {"PairEqualFrames", 4, 2, 5, Matrix3D(), ConnectionResult::Rigid},
    {"SameTypesBlock", 4, 2, 4, Matrix3D(), ConnectionResult::Blocked},
    {"DifferentPairsBlock", 5, 2, 6, Matrix3D(), ConnectionResult::Blocked},
    {"XAxesQuarterApart", 4, 2, 5, Placed(Vector3(), BallQuarterTurn), ConnectionResult::None},
    {"XAxesQuarterApartYOnly", 4, 1, 5, Placed(Vector3(), BallQuarterTurn), ConnectionResult::Rigid},
    {"YAxesApart", 4, 1, 5, Tilted(Vector3(1, 0, 0), 0.05f), ConnectionResult::None},
    {"Apart0.039", 4, 2, 5, Placed(Vector3(0, 0, 0.039f)), ConnectionResult::Rigid},
    {"Apart0.041", 4, 2, 5, Placed(Vector3(0, 0, 0.041f)), ConnectionResult::None},
};

INSTANTIATE_TEST_SUITE_P(Cases, FixedConnectionTest, ::testing::ValuesIn(FixedCases),
                         [](const ::testing::TestParamInfo<FixedCase>& testInfo) {
                             return Named(testInfo.param.name);
                         });

TEST(ConnectionFieldFixedTest, SnapRangeByType)
{
    EXPECT_FLOAT_EQ(MakeFixed(ConnectionFieldFixed::WideCatchTypeEven)->GetSnapRadiusSquared(), 16.0f);
    // This is the cosine of 78.75 degrees, and the ordinary 0.70710677 is that of 45; the smaller
    // the cosine, the steeper the tilt that still snaps.
    EXPECT_FLOAT_EQ(MakeFixed(ConnectionFieldFixed::WideCatchTypeOdd)->GetMinimumCosine(), 0.19509035f);
    EXPECT_FLOAT_EQ(MakeFixed(4)->GetSnapRadiusSquared(), 0.4f);
    // Type 22 starts the pair right after the wide one, 20 and 21, and is back to the ordinary
    // limits.
    EXPECT_FLOAT_EQ(MakeFixed(22)->GetMinimumCosine(), 0.70710677f);
}

struct FixedSnapCase
{
    const char* name;
    // Has to be even, because the partner is given the next type up and the two must share a pair.
    u32 type;
    Vector3 offset;
    // A turn about z in radians, which swings the second field's y axis away from the first one's.
    float tilt;
    u32 expected;
};

class FixedSnapTest : public ::testing::TestWithParam<FixedSnapCase>
{
};

TEST_P(FixedSnapTest, SnapsWithinItsReach)
{
    const FixedSnapCase& test = GetParam();
    RefPointer<ConnectionFieldFixed> a = MakeFixed(test.type, 1);
    RefPointer<ConnectionFieldFixed> b = MakeFixed(test.type + 1);
    const Matrix3D placementA = Placed(Vector3(1, 2, 3));
    const Matrix3D placementB = Tilted(Vector3(0, 0, 1), test.tilt, Vector3(1, 2, 3) + test.offset);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    // The limit of 100 is above each squared offset in the table, the largest being 4.1 squared or
    // 16.81, so the field's own reach decides.
    ASSERT_EQ(a->FindSnap(placementA, b.Get(), placementB, 100.0f, distanceSquared, snapped), test.expected);
    // A refused snap leaves no placement that could be checked.
    if (!test.expected)
        return;
    EXPECT_NEAR(distanceSquared, test.offset.GetSquaredLength(), 1e-3f);
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(1, 2, 3)));
    EXPECT_TRUE(VectorNear(AxisY(snapped), Vector3(0, 1, 0)));
    ConnectionFieldIndices match;
    // The snapped placement must pass the much stricter connection test, which allows an offset of
    // about 0.04 where a wide field catches from nearly 4 away.
    EXPECT_EQ(a->TestConnection(placementA, b.Get(), snapped, match), 2u);
}

const FixedSnapCase FixedSnapCases[] = {
    {"WideFromAfarAndSteep", ConnectionFieldFixed::WideCatchTypeEven, Vector3(3.9f, 0, 0),
     78.0f * HalfTurn / 180.0f, 2},
    {"WideTooSteep", ConnectionFieldFixed::WideCatchTypeEven, Vector3(1, 0, 0), 80.0f * HalfTurn / 180.0f,
     ConnectionResult::None},
    {"WideTooFar", ConnectionFieldFixed::WideCatchTypeEven, Vector3(4.1f, 0, 0), 0.0f,
     ConnectionResult::None},
    {"OrdinaryNear", 4, Vector3(0.6f, 0, 0), 0.7f, ConnectionResult::Rigid},
    {"OrdinaryTooFar", 4, Vector3(0.7f, 0, 0), 0.0f, ConnectionResult::None},
    {"OrdinaryTooSteep", 4, Vector3(0.3f, 0, 0), 0.8f, ConnectionResult::None},
};

INSTANTIATE_TEST_SUITE_P(Cases, FixedSnapTest, ::testing::ValuesIn(FixedSnapCases),
                         [](const ::testing::TestParamInfo<FixedSnapCase>& testInfo) {
                             return Named(testInfo.param.name);
                         });

TEST(ConnectionFieldFixedTest, SnapWithBothAxesTakesTheWholeFrame)
{
    RefPointer<ConnectionFieldFixed> a = MakeFixed(4, 2);
    RefPointer<ConnectionFieldFixed> b = MakeFixed(5, 2);
    const Matrix3D placementA = Placed(Vector3(1, 0, 0), 0.2f);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(
        a->FindSnap(placementA, b.Get(), Placed(Vector3(1.3f, 0, 0), 0.6f), 1.0f, distanceSquared, snapped),
        2u);
    // The offset of 0.3 and the difference in turn, 0.6 against 0.2, are both removed. With the y
    // axes alone the turn would be left open.
    EXPECT_TRUE(snapped.IsEqual(placementA, 1e-6f));
    // x axes 60 degrees apart.
    EXPECT_EQ(a->FindSnap(placementA, b.Get(), Placed(Vector3(1.3f, 0, 0), 0.2f + 1.05f), 1.0f,
                          distanceSquared, snapped),
              0u);
}

TEST(ConnectionFieldFixedTest, ConnectedHalvesAreFullAndRigid)
{
    RefPointer<ConnectionFieldFixed> a = MakeFixed(4);
    RefPointer<ConnectionFieldFixed> b = MakeFixed(5);
    ConnectionFieldIndices match;
    ConnectionFieldAttributes attributes;
    a->Connect(b.Get(), match, attributes);
    EXPECT_TRUE(a->IsFull());
    EXPECT_TRUE(b->IsFull());
    EXPECT_EQ(attributes.hasAngularLimits + attributes.hasExtraVectors + attributes.excludeCollision, 0);
    EXPECT_EQ(a->GetConnectionFlags(b.Get(), match), 2u);
    EXPECT_TRUE(a->IsRigidWith(b.Get(), match));
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    // Both halves lie exactly on each other, so it is their full state that prevents the snap.
    EXPECT_EQ(a->FindSnap(Matrix3D(), b.Get(), Matrix3D(), 1.0f, distanceSquared, snapped), 0u);

    // Marker values: a rigid connection has no joint to describe, so GetJointFrame must hand the
    // axis and the point back as they were.
    Vector3 axis(7, 7, 7), secondary(8, 8, 8), point(9, 9, 9);
    a->GetJointFrame(true, b.Get(), match, axis, secondary, point);
    EXPECT_TRUE(VectorNear(axis, Vector3(7, 7, 7)));
    EXPECT_TRUE(VectorNear(point, Vector3(9, 9, 9)));

    a->Disconnect(b.Get(), match);
    EXPECT_FALSE(a->IsFull());
    EXPECT_FALSE(b->IsFull());
}

TEST(ConnectionFieldFixedTest, SnapInViewMeasuresFromTheEye)
{
    RefPointer<ConnectionFieldFixed> a =
        MakeFixed(ConnectionFieldFixed::WideCatchTypeEven, ConnectionFieldFixed::AxisYOnly);
    // Type 21 is the other half of the wide pair.
    RefPointer<ConnectionFieldFixed> b = MakeFixed(21);
    const Vector3 eye(0, 10, 0);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(3, 0, 0)), eye, Vector3(0, -1, 0), 200.0f,
                                distanceSquared, snapped),
              2u);
    // Eye to first field, 10 squared; the gap between the two fields would give 9. Being 3 units
    // off the sight line is within the wide reach of 4, while the 5 units tried next are not.
    EXPECT_NEAR(distanceSquared, 100.0f, 1e-3f);
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3()));
    EXPECT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(5, 0, 0)), eye, Vector3(0, -1, 0), 200.0f,
                                distanceSquared, snapped),
              0u);
}

} // namespace
