/*
 * Exercises how rail and slider connection fields pair, snap, get picked and record connections,
 * using Google Test. Two case tables feed TestConnection with the first field at the identity
 * placement and the second at a chosen one, so each row varies types, placement or caps and
 * expects one ConnectionResult. The remaining tests build small pairs and call the other methods
 * directly. Several take the frame that FindSnap writes and pass it back to TestConnection, since
 * a snapped placement has to be one that connects. Unless a length is given, fields are one unit
 * long, and the numbers in the cases depend on that.
 */
#include "FieldPlacements.h"

#include "ConnectionFields/ConnectionFieldRail.h"
#include "ConnectionFields/ConnectionFieldSlider.h"

#include <gtest/gtest.h>

#include <string>

using namespace VARO;

namespace {

// Rails run along their local -z axis: these frames place a rail at z with its up axis kept.
Matrix3D RailAt(float z, float x = 0.0f)
{
    return Placed(Vector3(x, 0.0f, z));
}

// Turned half round about its up axis, so that it runs along +z.
Matrix3D RailFacingBackAt(float z, float x = 0.0f)
{
    return Placed(Vector3(x, 0.0f, z), HalfTurn);
}

// The field's own frame is left at the default, so the placement passed to each call alone decides
// where the rail lies. A test that needs the local frame to matter, such as the joint frame one,
// calls Create itself.
RefPointer<ConnectionFieldRail> MakeRail(u32 type, float length = 1.0f)
{
    return ConnectionFieldRail::Create(Matrix3D(), type, length);
}

RefPointer<ConnectionFieldSlider> MakeSlider(u32 type, float length = 1.0f, bool startCapped = false,
                                             bool endCapped = false)
{
    return ConnectionFieldSlider::Create(Matrix3D(), type, length, startCapped, endCapped);
}

// --- Rail ---------------------------------------------------------------------------------------

struct RailCase
{
    // Becomes the suffix of the generated test name, so it has to be unique within the table.
    const char* name;
    u32 typeA;
    u32 typeB;
    Matrix3D placementB;
    u32 expected;
};

class RailConnectionTest : public ::testing::TestWithParam<RailCase>
{
};

TEST_P(RailConnectionTest, Result)
{
    const RailCase& test = GetParam();
    RefPointer<ConnectionFieldRail> a = MakeRail(test.typeA);
    RefPointer<ConnectionFieldRail> b = MakeRail(test.typeB);
    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(Matrix3D(), b.Get(), test.placementB, match), test.expected);
    // A rail match carries no index data: even for a Rigid result nothing is added to the indices
    // and flipped stays 0.
    EXPECT_EQ(match.flipped, 0u);
    EXPECT_EQ(match.GetSize(), 0u);
}

// The first rail covers z from 0 to -1. A partner at -0.5 covers -0.5 to -1.5 and shares half a
// unit; one at -1.2 starts 0.2 past the end and gives None. A partner facing back from -1.5 runs
// up to -0.5 and so overlaps as well. Direction along the line is therefore free, but the up axis
// is not: a half turn about z keeps the line, reverses up and gives None. The sideways limit lies
// between 0.09 and 0.11, and a tilt of 0.05 radians is already too much.
const RailCase RailCases[] = {
    {"SameWayOverlapping", 2, 3, RailAt(-0.5f), ConnectionResult::Rigid},
    {"OddFirst", 3, 2, RailAt(-0.5f), ConnectionResult::Rigid},
    {"UpsideDown", 2, 3, Tilted(Vector3(0, 0, 1), HalfTurn, Vector3(0, 0, -0.5f)), ConnectionResult::None},
    {"SameParity", 2, 2, RailAt(-0.5f), ConnectionResult::None},
    {"NotAPair", 2, 5, RailAt(-0.5f), ConnectionResult::None},
    {"OffTheLineBy0.09", 2, 3, RailAt(-0.5f, 0.09f), ConnectionResult::Rigid},
    {"OffTheLineBy0.11", 2, 3, RailAt(-0.5f, 0.11f), ConnectionResult::None},
    {"Apart", 2, 3, RailAt(-1.2f), ConnectionResult::None},
    {"FacingBackOverlapping", 2, 3, RailFacingBackAt(-1.5f), ConnectionResult::Rigid},
    {"Tilted", 2, 3, Tilted(Vector3(1, 0, 0), 0.05f, Vector3(0, 0, -0.5f)), ConnectionResult::None},
};

INSTANTIATE_TEST_SUITE_P(Cases, RailConnectionTest, ::testing::ValuesIn(RailCases),
                         [](const ::testing::TestParamInfo<RailCase>& testInfo) {
                             std::string name = testInfo.param.name;
                             // Google Test allows only letters, digits and underscores in
                             // parameter names, so "OffTheLineBy0.09" has to become
                             // "OffTheLineBy0_09".
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(ConnectionFieldRailTest, TypeAnswers)
{
    RefPointer<ConnectionFieldRail> a = MakeRail(2);
    // The temporary RefPointer lives until the end of the full expression, so the raw pointer from
    // Get() stays valid for the call.
    EXPECT_TRUE(a->CanConnectType(MakeRail(3).Get()));
    // Type 5 has the opposite parity to 2 but is not its partner, which is what separates this
    // check from CanConnectAt below.
    EXPECT_FALSE(a->CanConnectType(MakeRail(5).Get()));
    // Placing only asks for opposite parity.
    EXPECT_TRUE(a->CanConnectAt(0, MakeRail(5).Get(), 0));
    EXPECT_FALSE(a->CanConnectAt(0, MakeRail(4).Get(), 0));
    EXPECT_EQ(a->GetConnectionFlags(MakeRail(3).Get(), ConnectionFieldIndices()), 4u);
    EXPECT_FALSE(a->IsRigidWith(MakeRail(3).Get(), ConnectionFieldIndices()));
    EXPECT_EQ(a->ClassifyConnection(0, 0, nullptr), 2u);
}

// Occupancy is kept on the odd rail whichever side makes the call: Connect is called on the even
// one and Disconnect on the odd one. While the odd rail is full, FindSnap refuses the pair from
// both sides.
TEST(ConnectionFieldRailTest, TheOddRailHoldsItsPartner)
{
    RefPointer<ConnectionFieldRail> even = MakeRail(2);
    RefPointer<ConnectionFieldRail> odd = MakeRail(3);
    ConnectionFieldIndices match;
    ConnectionFieldAttributes attributes;
    even->Connect(odd.Get(), match, attributes);
    EXPECT_FALSE(even->IsFull());
    EXPECT_TRUE(odd->IsFull());
    // Adding the three flags checks in one go that Connect set none of them.
    EXPECT_EQ(attributes.hasAngularLimits + attributes.hasExtraVectors + attributes.excludeCollision, 0);

    float distanceSquared = 0.0f;
    Matrix3D snapped;
    EXPECT_EQ(even->FindSnap(Matrix3D(), odd.Get(), RailAt(-0.5f), 1.0f, distanceSquared, snapped), 0u);
    EXPECT_EQ(odd->FindSnap(RailAt(-0.5f), even.Get(), Matrix3D(), 1.0f, distanceSquared, snapped), 0u);

    // A clone copies the occupied state too, so cloning a connected odd rail yields one that is
    // already full.
    RefPointer<ConnectionField> clone = odd->Clone();
    EXPECT_TRUE(clone->IsFull());

    odd->Disconnect(even.Get(), match);
    EXPECT_FALSE(odd->IsFull());
    // Same call as before the disconnect, now succeeding, which shows that occupancy alone caused
    // the earlier refusal.
    EXPECT_EQ(even->FindSnap(Matrix3D(), odd.Get(), RailAt(-0.5f), 1.0f, distanceSquared, snapped), 2u);
}

// Here the rails carry their own local frames, because GetJointFrame takes no placements. The
// first argument picks the side: true reports the rail it is called on, at z = -2, and false the
// partner, at z = -3, whose direction is +z because it faces back.
TEST(ConnectionFieldRailTest, JointFrameIsUpAndAlongTheRail)
{
    RefPointer<ConnectionFieldRail> a = ConnectionFieldRail::Create(RailAt(-2.0f), 2, 1.0f);
    RefPointer<ConnectionFieldRail> b = ConnectionFieldRail::Create(RailFacingBackAt(-3.0f), 3, 1.0f);
    Vector3 axis, secondary, point;
    a->GetJointFrame(true, b.Get(), ConnectionFieldIndices(), axis, secondary, point);
    EXPECT_TRUE(VectorNear(axis, Vector3(0, 1, 0)));
    EXPECT_TRUE(VectorNear(secondary, Vector3(0, 0, -1)));
    EXPECT_TRUE(VectorNear(point, Vector3(0, 0, -2)));
    a->GetJointFrame(false, b.Get(), ConnectionFieldIndices(), axis, secondary, point);
    EXPECT_TRUE(VectorNear(secondary, Vector3(0, 0, 1)));
    EXPECT_TRUE(VectorNear(point, Vector3(0, 0, -3)));
}

// Both queries would hit if rails could be picked: the ray drops straight through the middle of
// the rail, and the near point lies on it with a radius of 100.
TEST(ConnectionFieldRailTest, IsNeverPicked)
{
    RefPointer<ConnectionFieldRail> rail = MakeRail(2);
    float distanceSquared = 0.0f;
    u32 index = 0;
    Matrix3D frame;
    EXPECT_EQ(rail->PickRay(Matrix3D(), Vector3(0, 2, -0.5f), Vector3(0, -1, 0), 100.0f, distanceSquared,
                            index, frame),
              0u);
    ConnectionField::PickerAccumulator accumulator;
    rail->PickNearPoint(Matrix3D(), Vector3(0, 0, -0.5f), 100.0f, accumulator);
    EXPECT_EQ(accumulator.GetNearestFeature(), nullptr);
}

TEST(ConnectionFieldRailTest, SnapSlidesAlongWithoutRounding)
{
    RefPointer<ConnectionFieldRail> a = MakeRail(2);
    RefPointer<ConnectionFieldRail> b = MakeRail(3);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    // ASSERT rather than EXPECT, since the lines below read the frame that only a successful snap
    // is expected to fill.
    ASSERT_EQ(a->FindSnap(Matrix3D(), b.Get(), RailAt(-0.33f, 0.2f), 1.0f, distanceSquared, snapped), 2u);
    // Only the sideways 0.2 is removed, and z stays at exactly -0.33. The reported value is that
    // shift squared, 0.2 * 0.2 = 0.04.
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(0, 0, -0.33f)));
    EXPECT_NEAR(distanceSquared, 0.04f, 1e-5f);
    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(Matrix3D(), b.Get(), snapped, match), 2u);

    // The limit of 0.03 is below both the 0.2 offset and its square, so the same placement no
    // longer snaps.
    EXPECT_EQ(a->FindSnap(Matrix3D(), b.Get(), RailAt(-0.33f, 0.2f), 0.03f, distanceSquared, snapped), 0u);
}

TEST(ConnectionFieldRailTest, SnapTurnsARailComingTheOtherWay)
{
    RefPointer<ConnectionFieldRail> a = MakeRail(2);
    RefPointer<ConnectionFieldRail> b = MakeRail(3);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(a->FindSnap(Matrix3D(), b.Get(), RailFacingBackAt(-0.5f, 0.1f), 1.0f, distanceSquared, snapped),
              2u);
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(0, 0, -0.5f)));
    // The incoming rail had its z axis along -z. TestConnection accepts rails that face each
    // other, yet the snap still turns this one to run the same way as the first, keeping its
    // origin at -0.5 and its up axis.
    EXPECT_TRUE(VectorNear(AxisZ(snapped), Vector3(0, 0, 1)));
    EXPECT_TRUE(VectorNear(AxisY(snapped), Vector3(0, 1, 0)));
}

TEST(ConnectionFieldRailTest, SnapInViewIsLooserThanAnAxles)
{
    RefPointer<ConnectionFieldRail> a = MakeRail(2);
    RefPointer<ConnectionFieldRail> b = MakeRail(3);
    const Vector3 eye(0, 5, -0.5f);
    const Vector3 view(0, -1, 0);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    // Seen from above, b lies over the rail though it floats half a unit above it.
    ASSERT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(0, 0.5f, -0.3f)), eye, view, 100.0f,
                                distanceSquared, snapped),
              2u);
    // The sight line from the eye at height 5 through b's origin at height 0.5 is followed down to
    // the rail. The 0.2 offset in z, seen over a drop of 4.5, grows to 0.2 * 5 / 4.5 = 0.2222 over
    // the full 5.
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(0, 0, -0.5f + 0.2f * 5.0f / 4.5f), 1e-3f));
    // In view snapping the distance runs from the eye to the snapped point, not between the two
    // rails as in FindSnap.
    EXPECT_NEAR(distanceSquared, 25.0f + 0.2222f * 0.2222f, 1e-2f);
    // 1.5 aside as seen from the eye is still within the rail's projected tolerance of 3.
    EXPECT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(1.5f, 0.5f, -0.3f)), eye, view, 100.0f,
                                distanceSquared, snapped),
              2u);
    // Carried down to the rail's height, 1.5 aside becomes 1.67 and 2.0 becomes 2.22. Their
    // squares are 2.78 and 4.94, so the 3 above separates the squared offsets, not the plain ones.
    EXPECT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(2.0f, 0.5f, -0.3f)), eye, view, 100.0f,
                                distanceSquared, snapped),
              0u);
}

// --- Slider -------------------------------------------------------------------------------------

struct SliderCase
{
    const char* name;
    u32 typeA;
    u32 typeB;
    Matrix3D placementB;
    u32 expected;
    // Kept last with a default so that rows which don't involve a cap can leave it out.
    bool startCappedA = false;
};

class SliderConnectionTest : public ::testing::TestWithParam<SliderCase>
{
};

TEST_P(SliderConnectionTest, Result)
{
    const SliderCase& test = GetParam();
    RefPointer<ConnectionFieldSlider> a = MakeSlider(test.typeA, 1.0f, test.startCappedA);
    RefPointer<ConnectionFieldSlider> b = MakeSlider(test.typeB);
    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(Matrix3D(), b.Get(), test.placementB, match), test.expected);
    EXPECT_EQ(match.flipped, 0u);
}

const SliderCase SliderCases[] = {
    {"CollinearOverlapping", 0, 1, Along(0.5f), ConnectionResult::Free},
    {"TurnedQuarterAboutTheAxis", 0, 1, Along(0.5f, HalfTurn / 2.0f), ConnectionResult::Blocked},
    {"TurnedALittle", 0, 1, Along(0.5f, 0.1f), ConnectionResult::Free},
    {"TurnedABitMore", 0, 1, Along(0.5f, 0.15f), ConnectionResult::Blocked},
    {"AntiparallelUntwisted", 0, 1, Against(1.5f), ConnectionResult::Free},
    {"OffTheLine", 0, 1, Placed(Vector3(0.06f, 0.5f, 0)), ConnectionResult::None},
    {"Apart", 0, 1, Along(1.2f), ConnectionResult::None},
    {"NotAPair", 0, 2, Along(0.5f), ConnectionResult::None},
    {"CapPassed", 0, 1, Along(-0.3f), ConnectionResult::Blocked, true},
    {"CapKept", 0, 1, Along(0.3f), ConnectionResult::Free, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SliderConnectionTest, ::testing::ValuesIn(SliderCases),
                         [](const ::testing::TestParamInfo<SliderCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

// Each side counts the connection, yet neither becomes full, in contrast to the odd rail. One
// Disconnect call lowers both counts.
TEST(ConnectionFieldSliderTest, ConnectCountsAndStaysOpen)
{
    RefPointer<ConnectionFieldSlider> a = MakeSlider(0);
    RefPointer<ConnectionFieldSlider> b = MakeSlider(1);
    ConnectionFieldIndices match;
    ConnectionFieldAttributes attributes;
    a->Connect(b.Get(), match, attributes);
    EXPECT_EQ(a->GetConnectionCount(), 1u);
    EXPECT_EQ(b->GetConnectionCount(), 1u);
    EXPECT_FALSE(a->IsFull());
    EXPECT_FALSE(b->IsFull());
    EXPECT_EQ(a->GetConnectionFlags(b.Get(), match), 2u);
    EXPECT_TRUE(a->IsRigidWith(b.Get(), match));
    a->Disconnect(b.Get(), match);
    EXPECT_EQ(a->GetConnectionCount(), 0u);
    EXPECT_EQ(b->GetConnectionCount(), 0u);

    // Marker values show that GetJointFrame leaves its outputs untouched for a slider, so a caller
    // must not expect a frame from it.
    Vector3 axis(7, 7, 7), secondary(8, 8, 8), point(9, 9, 9);
    a->GetJointFrame(true, b.Get(), match, axis, secondary, point);
    EXPECT_TRUE(VectorNear(axis, Vector3(7, 7, 7)));
    EXPECT_TRUE(VectorNear(secondary, Vector3(8, 8, 8)));
    EXPECT_TRUE(VectorNear(point, Vector3(9, 9, 9)));
}

TEST(ConnectionFieldSliderTest, PickNearPointOffersThePointOnTheSlider)
{
    RefPointer<ConnectionFieldSlider> slider = MakeSlider(1, 2.0f);
    ConnectionField::PickerAccumulator accumulator;
    // The slider covers y from 0 to 2, so the point at 2.5 is clamped to the end at (0, 2, 0). The
    // squared distance is 0.3 * 0.3 + 0.5 * 0.5 = 0.34.
    slider->PickNearPoint(Matrix3D(), Vector3(0.3f, 2.5f, 0), 1.0f, accumulator);
    const auto& list = accumulator.GetList(ConnectionFieldKind::Slider);
    ASSERT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(list[0].key, 1u);
    EXPECT_TRUE(VectorNear(Origin(list[0].frame), Vector3(0, 2, 0)));
    EXPECT_NEAR(list[0].distanceSquared, 0.34f, 1e-5f);
}

TEST(ConnectionFieldSliderTest, SnapRoundsAlongTheSlider)
{
    RefPointer<ConnectionFieldSlider> a = MakeSlider(0);
    RefPointer<ConnectionFieldSlider> b = MakeSlider(1);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    // The snap reports the overlap value; the connect test then finds the pair free.
    ASSERT_EQ(
        a->FindSnap(Matrix3D(), b.Get(), Placed(Vector3(0.1f, 0.3f, 0)), 1.0f, distanceSquared, snapped), 2u);
    // The sideways 0.1 is dropped and 0.3 is rounded to 0.32. The next test turns 0.5 into 0.48;
    // both results fit rounding to the nearest multiple of 0.16.
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(0, 0.32f, 0)));
    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(Matrix3D(), b.Get(), snapped, match), 4u);

    // Twisted by more than 45 degrees about the axis.
    EXPECT_EQ(a->FindSnap(Matrix3D(), b.Get(), Along(0.3f, 1.0f), 1.0f, distanceSquared, snapped), 0u);
}

TEST(ConnectionFieldSliderTest, SnapTurnsASliderComingTheOtherWay)
{
    RefPointer<ConnectionFieldSlider> a = MakeSlider(0);
    RefPointer<ConnectionFieldSlider> b = MakeSlider(1);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(a->FindSnap(Matrix3D(), b.Get(), Against(0.5f), 1.0f, distanceSquared, snapped), 2u);
    // The partner came in antiparallel. The snap reverses it to run along +y and also leaves its x
    // axis in line with the first slider's, so no twist remains.
    EXPECT_TRUE(VectorNear(AxisY(snapped), Vector3(0, 1, 0)));
    EXPECT_TRUE(VectorNear(AxisX(snapped), Vector3(1, 0, 0)));
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(0, 0.48f, 0)));
}

TEST(ConnectionFieldSliderTest, SnapRespectsTheCaps)
{
    RefPointer<ConnectionFieldSlider> a = MakeSlider(0, 1.0f, true);
    RefPointer<ConnectionFieldSlider> b = MakeSlider(1);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(a->FindSnap(Matrix3D(), b.Get(), Along(-0.22f), 1.0f, distanceSquared, snapped), 2u);
    // The partner would start below the capped end, so it is pushed up until the two starts meet
    // at 0.
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(0, 0, 0)));
    // Refused although 0.62 is within the distance limit of 1 and the two still overlap, so the
    // cap correction has a tighter bound of its own.
    EXPECT_EQ(a->FindSnap(Matrix3D(), b.Get(), Along(-0.62f), 1.0f, distanceSquared, snapped), 0u);
}

TEST(ConnectionFieldSliderTest, SnapInView)
{
    RefPointer<ConnectionFieldSlider> a = MakeSlider(0);
    RefPointer<ConnectionFieldSlider> b = MakeSlider(1);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    // The eye looks along -x at the height of b's origin, so the sight line meets the slider at y
    // = 0.3. Rounding along the slider still applies and gives 0.32.
    ASSERT_EQ(a->FindSnapInView(Matrix3D(), b.Get(), Placed(Vector3(0.5f, 0.3f, 0)), Vector3(5, 0.3f, 0),
                                Vector3(-1, 0, 0), 100.0f, distanceSquared, snapped),
              2u);
    EXPECT_TRUE(VectorNear(Origin(snapped), Vector3(0, 0.32f, 0)));
    // Measured from the eye, five units away. The tolerance absorbs the 0.02 added by rounding,
    // which changes the square by only 0.0004.
    EXPECT_NEAR(distanceSquared, 25.0f, 1e-3f);
}

} // namespace
