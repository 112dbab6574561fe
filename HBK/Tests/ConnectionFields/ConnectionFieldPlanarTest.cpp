/*
 * Checks how two planar grids match, link their points and answer questions about those links. The
 * usual path is TestConnection, which fills a list of index pairs, then Connect and later
 * Disconnect with that same list; the tests look at capacities, mates, observers, joint frames and
 * visibility between these steps. A fixture holds a knob grid and a tube grid with recording
 * observers, and a derived fixture starts with the two already connected. Linked points refer to
 * each other by address, so a grid must keep its points in place until it is disconnected.
 */
#include "ConnectionFieldTestSupport.h"

#include "ConnectionFields/CustomPlanarConnectionField.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VARO;

namespace {

// Studs sit on every second lattice point, so neighbouring studs are 2 * Step apart.
constexpr float Step = ConnectionFieldPlanar::GridStep;

// One placement of grid b against grid a, with the answer it should give.
struct ConnectCase
{
    const char* name;
    u32 typeA;
    // Side length in grid steps, not in studs or points: 4 steps make 5 x 5 points and room for 2
    // x 2 studs.
    u32 sizeA;
    u32 typeB;
    u32 sizeB;
    Matrix3D placementB;
    u32 result;
    // Stays 0 for a blocked placement too: pairs found before the blocking point must not be left
    // in the list.
    u32 pairCount;
};

class PlanarConnectTest : public testing::TestWithParam<ConnectCase>
{
};

// In OneStepAlong b is moved by one stud, so one of a's two stud columns finds places, giving 2
// pairs. In AnyAngle b's place (1, 1) is Step * sqrt(2) from b's origin; turned by 45° it lies
// straight along z, and the shift by Step - Step * sqrt(2) puts it on the stud at (Step, Step).
TEST_P(PlanarConnectTest, GivesTheResultOfThePlacement)
{
    const ConnectCase& test = GetParam();
    RefPointer<ConnectionFieldPlanar> a = MakeGrid(test.typeA, test.sizeA, test.sizeA);
    RefPointer<ConnectionFieldPlanar> b = MakeGrid(test.typeB, test.sizeB, test.sizeB, test.placementB);
    ConnectionField::ConnectionIndices match;
    EXPECT_EQ(a->TestConnection(a->GetTransformation(), b.Get(), b->GetTransformation(), match), test.result);
    EXPECT_EQ(match.GetSize(), test.pairCount);
}

// a lies at the origin; b's placement puts it on a's plane unless the case says otherwise.
INSTANTIATE_TEST_SUITE_P(
    Placements, PlanarConnectTest,
    testing::Values(
        // 2 x 2 studs in 2 x 2 tube places: four free pairs hold rigidly.
        ConnectCase{"KnobsInTubes", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4, Matrix3D(),
                    ConnectionResult::Rigid, 4},
        ConnectCase{"TubesOnKnobs", PlanarFieldType::TubeArray, 4, PlanarFieldType::KnobArray, 4, Matrix3D(),
                    ConnectionResult::Rigid, 4},
        // One stud alone lets the brick turn.
        ConnectCase{"SingleStud", PlanarFieldType::KnobArray, 2, PlanarFieldType::TubeArray, 4, Matrix3D(),
                    ConnectionResult::Free, 1},
        ConnectCase{"OffLattice0.1", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakePlacement(0, Vector3(0.1f, 0, 0)), ConnectionResult::None, 0},
        ConnectCase{"OffLatticeZ0.1", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakePlacement(0, Vector3(0, 0, -0.1f)), ConnectionResult::None, 0},
        ConnectCase{"OffLattice0.05", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakePlacement(0, Vector3(0.05f, 0, -0.05f)), ConnectionResult::Rigid, 4},
        ConnectCase{"OneStepAlong", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakePlacement(0, Vector3(2 * Step, 0, 0)), ConnectionResult::Rigid, 2},
        // The stud lands on the tube array's wall.
        ConnectCase{"StudOnWall", PlanarFieldType::KnobArray, 2, PlanarFieldType::TubeArray, 4,
                    MakePlacement(0, Vector3(Step, 0, Step)), ConnectionResult::Blocked, 0},
        // Half a stud off: the first stud met lands on the wall, whatever the others meet.
        ConnectCase{"HalfStudOff", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakePlacement(0, Vector3(Step, 0, 0)), ConnectionResult::Blocked, 0},
        // The first stud met lands on the other plate's corner blocker.
        ConnectCase{"StudOnBlocker", PlanarFieldType::KnobArray, 4, PlanarFieldType::KnobArray, 4,
                    MakePlacement(0, Vector3(Step, 0, Step)), ConnectionResult::Blocked, 0},
        ConnectCase{"StudOnStud", PlanarFieldType::KnobArray, 4, PlanarFieldType::KnobArray, 4, Matrix3D(),
                    ConnectionResult::Blocked, 0},
        ConnectCase{"PlaneGap", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakePlacement(0, Vector3(0, 0.05f, 0)), ConnectionResult::None, 0},
        ConnectCase{"WithinPlaneTolerance", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakePlacement(0, Vector3(0, 0.03f, 0)), ConnectionResult::Rigid, 4},
        ConnectCase{"FarApart", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakePlacement(0, Vector3(4, 0, 0)), ConnectionResult::None, 0},
        ConnectCase{"QuarterTurn1", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakeQuarterTurn(1, Vector3(4 * Step, 0, 0)), ConnectionResult::Rigid, 4},
        ConnectCase{"QuarterTurn2", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakeQuarterTurn(2, Vector3(4 * Step, 0, 4 * Step)), ConnectionResult::Rigid, 4},
        ConnectCase{"QuarterTurn3", PlanarFieldType::KnobArray, 4, PlanarFieldType::TubeArray, 4,
                    MakeQuarterTurn(3, Vector3(0, 0, 4 * Step)), ConnectionResult::Rigid, 4},
        // Turned by 45° about the stud: only the stud and one tube place meet.
        ConnectCase{"AnyAngle", PlanarFieldType::KnobArray, 2, PlanarFieldType::TubeArray, 4,
                    MakePlacement(-TestPi / 4.0f, Vector3(Step, 0, Step - Step * std::sqrt(2.0f))),
                    ConnectionResult::Free, 1}),
    [](const testing::TestParamInfo<ConnectCase>& testInfo) {
        // GoogleTest does not allow a dot in a parameter name, and names such as "OffLattice0.1"
        // contain one.
        std::string name = testInfo.param.name;
        for (char& c : name)
        {
            if (c == '.')
                c = '_';
        }
        return name;
    });

// The half turn about x keeps b in a's plane but points its normal down, so lying in one plane is
// not enough to connect.
TEST(PlanarFieldTest, FacingNormalsMustAgree)
{
    RefPointer<ConnectionFieldPlanar> a = MakeGrid(PlanarFieldType::KnobArray, 4, 4);
    Matrix3D flipped;
    flipped.SetRotationX(TestPi);
    RefPointer<ConnectionFieldPlanar> b = MakeGrid(PlanarFieldType::TubeArray, 4, 4, flipped);
    ConnectionField::ConnectionIndices match;
    EXPECT_EQ(a->TestConnection(a->GetTransformation(), b.Get(), b->GetTransformation(), match),
              ConnectionResult::None);
}

// Pins the order of the pairs as well as their content; the first pair matters elsewhere, since
// the joint frame is taken from it.
TEST(PlanarFieldTest, MatchListsStudsWithTheirTubePlaces)
{
    RefPointer<ConnectionFieldPlanar> a = MakeGrid(PlanarFieldType::KnobArray, 4, 4);
    RefPointer<ConnectionFieldPlanar> b =
        MakeGrid(PlanarFieldType::TubeArray, 4, 4, MakeQuarterTurn(1, Vector3(4 * Step, 0, 0)));
    ConnectionField::ConnectionIndices match;
    ASSERT_EQ(a->TestConnection(a->GetTransformation(), b.Get(), b->GetTransformation(), match),
              ConnectionResult::Rigid);
    // Row by row over a; b's point (bx, bz) lies at a's (4 - bz, bx).
    const ConnectionField::ConnectionIndex expected[] = {{6, 16}, {8, 6}, {16, 18}, {18, 8}};
    // Points are numbered row by row, 5 to a row. a's point 6 is (1, 1), so 4 - bz = 1 and bx = 1;
    // that is b's point (1, 3), with index 3 * 5 + 1 = 16.
    ASSERT_EQ(match.GetSize(), 4u);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(match[i], expected[i]) << i;
}

// Asked from either side, the answer is None and not Blocked: fields of different kinds pass each
// other by instead of colliding.
TEST(PlanarFieldTest, FieldsOfDifferentKindsNeverConnect)
{
    RefPointer<ConnectionFieldPlanar> grid = MakeGrid(PlanarFieldType::KnobArray, 4, 4);
    RefPointer<FakePointField> point = Make<FakePointField>(ConnectionFieldKind::Ball, 3);
    ConnectionField::ConnectionIndices match;
    EXPECT_FALSE(grid->CanConnectType(point.Get()));
    EXPECT_FALSE(point->CanConnectType(grid.Get()));
    EXPECT_EQ(grid->TestConnection(Matrix3D(), point.Get(), Matrix3D(), match), ConnectionResult::None);
    EXPECT_EQ(point->TestConnection(Matrix3D(), grid.Get(), Matrix3D(), match), ConnectionResult::None);
}

// A pair needs one odd and one even type, in either order. The two knob types are on the same
// side, so they refuse each other.
TEST(PlanarFieldTest, OddTypedGridsMeetEvenTypedOnes)
{
    RefPointer<ConnectionFieldPlanar> knobs = MakeGrid(PlanarFieldType::KnobArray, 2, 2);
    RefPointer<ConnectionFieldPlanar> kinetra = MakeGrid(PlanarFieldType::KinetraKnobArray, 2, 2);
    RefPointer<ConnectionFieldPlanar> tubes = MakeGrid(PlanarFieldType::TubeArray, 2, 2);
    EXPECT_TRUE(knobs->CanConnectType(tubes.Get()));
    EXPECT_TRUE(tubes->CanConnectType(knobs.Get()));
    EXPECT_FALSE(knobs->CanConnectType(kinetra.Get()));
}

// At an angle that is no quarter turn, a point of b that lies between lattice points of a
// (0.1 to 0.3 off, along either axis) is passed over; one nearer a lattice point is judged.
TEST(PlanarFieldTest, AtAnAngleOnlyPointsNearTheLatticeAreJudged)
{
    struct Case
    {
        Vector3 offset;
        u32 result;
    };
    const Case cases[] = {
        {Vector3(0.09f, 0, 0), ConnectionResult::Free},  {Vector3(0.11f, 0, 0), ConnectionResult::None},
        {Vector3(-0.09f, 0, 0), ConnectionResult::Free}, {Vector3(-0.11f, 0, 0), ConnectionResult::None},
        {Vector3(0, 0, 0.09f), ConnectionResult::Free},  {Vector3(0, 0, 0.11f), ConnectionResult::None},
        {Vector3(0, 0, -0.09f), ConnectionResult::Free}, {Vector3(0, 0, -0.11f), ConnectionResult::None},
    };
    RefPointer<ConnectionFieldPlanar> knobs = MakeGrid(PlanarFieldType::KnobArray, 4, 4);
    // A single tube point, at (1, 1) of its grid; the rest is filler that meets nothing.
    RefPointer<ConnectionFieldPlanar> tube = MakeGrid(PlanarFieldType::Tube, 2, 2);
    // A size of 2 gives 3 x 3 points, so index 4 is the middle one, (1, 1).
    const Vector3 tubePoint = tube->GetPointPosition(4);
    const Vector3 stud = knobs->GetPointPosition(knobs->GetPointIndex(1, 1));
    for (const Case& test : cases)
    {
        Matrix3D placement = MakePlacement(0.3f, Vector3());
        // Subtracting the turned tube point leaves that point exactly at stud + offset. The
        // rotation has to be in the placement already, because GetRotated reads it.
        placement.SetTranslation(stud + test.offset - tubePoint.GetRotated(placement));
        ConnectionField::ConnectionIndices match;
        EXPECT_EQ(knobs->TestConnection(Matrix3D(), tube.Get(), placement, match), test.result)
            << test.offset.x << ", " << test.offset.z;
    }
}

// Keeps the knob grid at the origin as the first field and the tube grid as the second, each with
// an observer writing to one shared log.
class PlanarConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        knobs = MakeGrid(PlanarFieldType::KnobArray, 4, 4);
        tubes = MakeGrid(PlanarFieldType::TubeArray, 4, 4);
        knobs->SetObserver(&knobObserver);
        tubes->SetObserver(&tubeObserver);
    }

    // Only asks and fills match; nothing is linked until a test calls Connect with it.
    u32 Test(const Matrix3D& tubePlacement, ConnectionField::ConnectionIndices& match) const
    {
        return knobs->TestConnection(Matrix3D(), tubes.Get(), tubePlacement, match);
    }

    // The order of these members matters. The log is built before the observers that are given it,
    // and as members are destroyed in reverse, the grids are released before the observers they
    // point to.
    std::vector<std::string> log;
    RecordingObserver knobObserver{"knobs", log};
    RecordingObserver tubeObserver{"tubes", log};
    RefPointer<ConnectionFieldPlanar> knobs;
    RefPointer<ConnectionFieldPlanar> tubes;
};

// Connect takes capacity from both points of each pair and links them, and Disconnect with the
// same list must restore every point, not just the counts.
TEST_F(PlanarConnectionTest, ConnectUsesCapacityAndDisconnectRestoresIt)
{
    ConnectionField::ConnectionIndices match;
    ASSERT_EQ(Test(Matrix3D(), match), ConnectionResult::Rigid);
    ConnectionField::Attributes attributes;
    knobs->Connect(tubes.Get(), match, attributes);

    EXPECT_EQ(knobs->GetFreeCount(), 0u);
    EXPECT_TRUE(knobs->IsFull());
    // The tube grid starts with 5 free and the four studs take 4 of them, so it is not full
    // although the knob grid is.
    EXPECT_EQ(tubes->GetFreeCount(), 1u);
    for (const ConnectionField::ConnectionIndex& pair : match)
    {
        const ConnectionPoint& stud = knobs->GetPoint(pair.first);
        const ConnectionPoint& place = tubes->GetPoint(pair.second);
        EXPECT_EQ(stud.free, 0);
        EXPECT_EQ(place.free, 0);
        // The mates are addresses into the other grid's point array, checked in both directions.
        EXPECT_EQ(stud.mate, &place);
        EXPECT_EQ(place.mate, &stud);
    }
    EXPECT_EQ(knobs->GetConnectionFlags(tubes.Get(), match), ConnectionResult::Rigid);
    EXPECT_TRUE(knobs->IsRigidWith(tubes.Get(), match));

    // Full points met again block.
    ConnectionField::ConnectionIndices again;
    EXPECT_EQ(Test(Matrix3D(), again), ConnectionResult::Blocked);
    // A blocked test must leave no pairs behind that could be passed to Connect by mistake.
    EXPECT_TRUE(again.IsEmpty());

    knobs->Disconnect(tubes.Get(), match);
    EXPECT_EQ(knobs->GetFreeCount(), 4u);
    EXPECT_EQ(tubes->GetFreeCount(), 5u);
    // Both grids are 4 x 4 steps and have 25 points, so a single index serves for both.
    for (u32 i = 0; i < knobs->GetPointCount(); ++i)
    {
        EXPECT_EQ(knobs->GetPoint(i).free, knobs->GetPoint(i).capacity) << i;
        EXPECT_EQ(knobs->GetPoint(i).mate, nullptr) << i;
        EXPECT_EQ(tubes->GetPoint(i).free, tubes->GetPoint(i).capacity) << i;
        EXPECT_EQ(tubes->GetPoint(i).mate, nullptr) << i;
    }
    EXPECT_EQ(Test(Matrix3D(), again), ConnectionResult::Rigid);
}

// With every listed point covered the answer is 0, and with none covered it is 2. A mixed list
// gives 1, but the simple variant knows no middle value and gives 2.
TEST_F(PlanarConnectionTest, PatchVisibilityFollowsTheCoveredPoints)
{
    ConnectionField::ConnectionIndices match;
    ASSERT_EQ(Test(Matrix3D(), match), ConnectionResult::Rigid);
    ConnectionField::Attributes attributes;
    knobs->Connect(tubes.Get(), match, attributes);

    std::vector<u32> studs;
    for (const ConnectionField::ConnectionIndex& pair : match)
        studs.push_back(pair.first);
    const u32 freePoint = knobs->GetPointIndex(0, 0);
    // One past the last index, 25 here; the call must treat it as a free point and not read it.
    const u32 outside = knobs->GetPointCount();
    struct Case
    {
        const char* name;
        std::vector<u32> points;
        int full;
        int simple;
    };
    // The row without points expects 2, the same as a fully free patch, so an empty list never
    // hides a patch.
    const Case cases[] = {
        {"all covered", studs, 0, 0},
        {"one covered", {studs[0]}, 0, 0},
        {"covered and free", {studs[0], freePoint, studs[1]}, 1, 2},
        {"free only", {freePoint}, 2, 2},
        {"outside the grid counts as free", {studs[0], outside}, 1, 2},
        {"no points", {}, 2, 2},
    };
    for (const Case& test : cases)
    {
        const u32 count = static_cast<u32>(test.points.size());
        EXPECT_EQ(knobs->GetPatchVisibility(false, count, test.points.data()), test.full) << test.name;
        EXPECT_EQ(knobs->GetPatchVisibility(true, count, test.points.data()), test.simple) << test.name;
    }

    // Behind a transparent or hidden partner, or under a transparent surface of its own,
    // a point shows.
    const u32 studCount = static_cast<u32>(studs.size());
    ConnectionPointMarkTable transparent;
    transparent.Append(ConnectionPointMark{1, 1});
    ConnectionPointMarkTable opaque;
    opaque.Append(ConnectionPointMark{1, 0});
    tubes->ApplyPointMarks(transparent);
    EXPECT_EQ(knobs->GetPatchVisibility(false, studCount, studs.data()), 2);
    // Each cause is undone before the next one is set, so every 2 below comes from a single cause.
    // The final 0 shows that nothing was left over.
    tubes->ApplyPointMarks(opaque);
    knobs->ApplyPointMarks(transparent);
    EXPECT_EQ(knobs->GetPatchVisibility(false, studCount, studs.data()), 2);
    knobs->ApplyPointMarks(opaque);
    tubes->SetPointsMarked(true);
    EXPECT_EQ(knobs->GetPatchVisibility(false, studCount, studs.data()), 2);
    tubes->SetPointsMarked(false);
    EXPECT_EQ(knobs->GetPatchVisibility(false, studCount, studs.data()), 0);

    knobs->Disconnect(tubes.Get(), match);
    // Without partners the same studs are free again and the patch shows.
    EXPECT_EQ(knobs->GetPatchVisibility(false, studCount, studs.data()), 2);
}

TEST_F(PlanarConnectionTest, ConnectedGridRefusesANewSizeUntilDisconnected)
{
    ConnectionField::ConnectionIndices match;
    ASSERT_EQ(Test(Matrix3D(), match), ConnectionResult::Rigid);
    ConnectionField::Attributes attributes;
    knobs->Connect(tubes.Get(), match, attributes);

    // The tubes' mates point into the knobs' points: moving them would leave those dangling.
    EXPECT_FALSE(knobs->SetSize(6, 6));
    // A refused SetSize must leave the grid exactly as it was: 4 steps and 5 x 5 = 25 points.
    EXPECT_EQ(knobs->GetWidth(), 4u);
    EXPECT_EQ(knobs->GetPointCount(), 25u);
    const ConnectionPoint& place = tubes->GetPoint(match[0].second);
    ASSERT_NE(place.mate, nullptr);
    EXPECT_EQ(tubes->GetMateOwner(match[0].second), knobs.Get());
    EXPECT_EQ(place.mate, &knobs->GetPoint(match[0].first));

    knobs->Disconnect(tubes.Get(), match);
    // With the links gone the grid may be rebuilt: 6 steps give 7 x 7 = 49 points and 3 x 3 = 9
    // studs.
    EXPECT_TRUE(knobs->SetSize(6, 6));
    EXPECT_EQ(knobs->GetPointCount(), 49u);
    EXPECT_EQ(knobs->GetFreeCount(), 9u);
    // A size one step over the maximum is refused in the same way, and the 49 points stay.
    EXPECT_FALSE(knobs->SetSize(ConnectionFieldPlanar::MaxGridSteps + 1, 2));
    EXPECT_EQ(knobs->GetPointCount(), 49u);
}

// The field that the call is made on is told first and as "first", its partner after it as
// "second", both with the number of pairs. Disconnect keeps this order instead of reversing it.
TEST_F(PlanarConnectionTest, ObserversHearFirstFieldFirst)
{
    ConnectionField::ConnectionIndices match;
    ASSERT_EQ(Test(Matrix3D(), match), ConnectionResult::Rigid);
    ConnectionField::Attributes attributes;
    knobs->Connect(tubes.Get(), match, attributes);
    knobs->Disconnect(tubes.Get(), match);
    EXPECT_EQ(log, (std::vector<std::string>{"knobs connect first 4", "tubes connect second 4",
                                             "knobs disconnect first 4", "tubes disconnect second 4"}));
}

// A null observer silences only its own grid; the partner's observer is still called.
TEST_F(PlanarConnectionTest, FieldWithoutObserverConnectsQuietly)
{
    knobs->SetObserver(nullptr);
    ConnectionField::ConnectionIndices match;
    ASSERT_EQ(Test(Matrix3D(), match), ConnectionResult::Rigid);
    ConnectionField::Attributes attributes;
    knobs->Connect(tubes.Get(), match, attributes);
    EXPECT_EQ(log, (std::vector<std::string>{"tubes connect second 4"}));
}

// A single pair takes its own result, Free, and can still turn about the stud. Two or more such
// pairs hold each other and make the connection rigid, as the four pairs of the full grid do.
TEST_F(PlanarConnectionTest, SinglePairTakesTheTableEntry)
{
    RefPointer<ConnectionFieldPlanar> single = MakeGrid(PlanarFieldType::KnobArray, 2, 2);
    ConnectionField::ConnectionIndices match;
    ASSERT_EQ(single->TestConnection(Matrix3D(), tubes.Get(), Matrix3D(), match), ConnectionResult::Free);
    EXPECT_EQ(single->GetConnectionFlags(tubes.Get(), match), ConnectionResult::Free);
    EXPECT_FALSE(single->IsRigidWith(tubes.Get(), match));
    EXPECT_TRUE(single->CanConnectAt(match[0].first, tubes.Get(), match[0].second));
    // Both points 0 are grid corners, where no stud meets a tube place.
    EXPECT_FALSE(single->CanConnectAt(0, tubes.Get(), 0));
    // The small grid has only 9 points, so index 1000 must be refused and not looked up.
    EXPECT_FALSE(single->CanConnectAt(1000, tubes.Get(), 0));
}

TEST_F(PlanarConnectionTest, CornerTakesOnePartnerAndInteriorSeveral)
{
    // Single tubes (capacity 4) meet a knob array's blockers: free, with the 18/x points.
    RefPointer<ConnectionFieldPlanar> tube = MakeGrid(PlanarFieldType::Tube, 2, 2);
    ConnectionField::Attributes attributes;

    // The tube's point (1, 1) on the knob array's corner (0, 0).
    const Matrix3D onCorner = MakePlacement(0, Vector3(-Step, 0, -Step));
    ConnectionField::ConnectionIndices match;
    ASSERT_EQ(knobs->TestConnection(Matrix3D(), tube.Get(), onCorner, match), ConnectionResult::Free);
    knobs->Connect(tube.Get(), match, attributes);
    EXPECT_TRUE(knobs->GetPoint(0).IsFull());
    RefPointer<ConnectionFieldPlanar> secondTube = MakeGrid(PlanarFieldType::Tube, 2, 2);
    ConnectionField::ConnectionIndices second;
    // The second tube would fit as the first did, so this answer comes from the corner having its
    // one partner already.
    EXPECT_EQ(knobs->TestConnection(Matrix3D(), secondTube.Get(), onCorner, second),
              ConnectionResult::Blocked);
    knobs->Disconnect(tube.Get(), match);
    EXPECT_FALSE(knobs->GetPoint(0).IsFull());
    // The count is back at the four studs.
    EXPECT_EQ(knobs->GetFreeCount(), 4u);
}

// The grids are raised to y = 1 and one of them is turned, so that a frame given in local instead
// of world space, or taken from the wrong grid, would show.
TEST_F(PlanarConnectionTest, JointFrameIsAtTheFirstMatchedPoint)
{
    RefPointer<ConnectionFieldPlanar> knobsAbove =
        MakeGrid(PlanarFieldType::KnobArray, 4, 4, MakePlacement(0, Vector3(0, 1, 0)));
    RefPointer<ConnectionFieldPlanar> turned =
        MakeGrid(PlanarFieldType::TubeArray, 4, 4, MakeQuarterTurn(1, Vector3(4 * Step, 1, 0)));
    ConnectionField::ConnectionIndices match;
    ASSERT_EQ(knobsAbove->TestConnection(knobsAbove->GetTransformation(), turned.Get(),
                                         turned->GetTransformation(), match),
              ConnectionResult::Rigid);

    Vector3 axis;
    Vector3 secondary;
    Vector3 point;
    // With true the frame is that of the grid the call is made on. It is not turned, so its
    // secondary axis is the world's +z.
    knobsAbove->GetJointFrame(true, turned.Get(), match, axis, secondary, point);
    EXPECT_TRUE(axis.IsEqual(Vector3(0, 1, 0), 1e-5f));
    EXPECT_TRUE(secondary.IsEqual(Vector3(0, 0, 1), 1e-5f));
    EXPECT_TRUE(point.IsEqual(Vector3(Step, 1, Step), 1e-5f));

    // With false the frame is the partner's. The quarter turn carries its z axis to -x, while the
    // point stays the same because the matched points coincide.
    knobsAbove->GetJointFrame(false, turned.Get(), match, axis, secondary, point);
    EXPECT_TRUE(axis.IsEqual(Vector3(0, 1, 0), 1e-5f));
    EXPECT_TRUE(secondary.IsEqual(Vector3(-1, 0, 0), 1e-5f));
    EXPECT_TRUE(point.IsEqual(Vector3(Step, 1, Step), 1e-5f));
}

// Two independent marks are tested: ApplyPointMarks writes one from a table and SetPointsMarked
// writes the other for the whole grid.
TEST_F(PlanarConnectionTest, MarksAreWrittenAndCleared)
{
    ConnectionPointMarkTable table;
    table.Append(ConnectionPointMark{1, 1});
    table.Append(ConnectionPointMark{0, 1});
    knobs->ApplyPointMarks(table);
    EXPECT_NE(knobs->GetPoint(0).flags & ConnectionPoint::MarkAFlag, 0u);

    table[0].mark = 0;
    // Changing the table does nothing by itself; it has to be applied again, and that must clear
    // an old mark as well as set a new one.
    knobs->ApplyPointMarks(table);
    EXPECT_EQ(knobs->GetPoint(0).flags & ConnectionPoint::MarkAFlag, 0u);

    knobs->SetPointsMarked(true);
    EXPECT_NE(knobs->GetPoint(6).flags & ConnectionPoint::MarkBFlag, 0u);
    EXPECT_NE(knobs->GetPoint(6).flags & ConnectionPoint::StudFlag, 0u);
    knobs->SetPointsMarked(false);
    // Compared as a whole, so that a leftover mark of either sort would fail here, as would a lost
    // stud flag.
    EXPECT_EQ(knobs->GetPoint(6).flags, ConnectionPoint::StudFlag);
}

// One knob grid under two small tube grids: each mate names the grid it lies in, and a
// grid stops naming a partner once no point links them, or once the partner is gone.
TEST_F(PlanarConnectionTest, EachMateNamesItsOwnGridUntilUnlinked)
{
    RefPointer<ConnectionFieldPlanar> near = MakeGrid(PlanarFieldType::TubeArray, 2, 2);
    RefPointer<ConnectionFieldPlanar> far = MakeGrid(PlanarFieldType::TubeArray, 2, 2);
    // 0.8 is two grid steps, so the second tube grid covers the stud at (3, 3) while the first one
    // covers (1, 1). Each match holds a single pair.
    const Matrix3D farPlacement = MakePlacement(0.0f, Vector3(0.8f, 0.0f, 0.8f));
    ConnectionField::ConnectionIndices nearMatch;
    ConnectionField::ConnectionIndices farMatch;
    ASSERT_TRUE(ConnectionResult::IsConnected(knobs->TestConnection(Matrix3D(), near.Get(), Matrix3D(), nearMatch)));
    ASSERT_TRUE(ConnectionResult::IsConnected(knobs->TestConnection(Matrix3D(), far.Get(), farPlacement, farMatch)));
    ConnectionField::Attributes attributes;
    knobs->Connect(near.Get(), nearMatch, attributes);
    knobs->Connect(far.Get(), farMatch, attributes);

    // Collects for each pair the owner named by the knob grid and then the one named by the small
    // grid, leaving out points without a mate. A linked pair thus gives {small grid, knobs} and an
    // unlinked one gives nothing.
    const auto owners = [&](const ConnectionField::ConnectionIndices& match, const ConnectionFieldPlanar* grid) {
        std::vector<const ConnectionFieldPlanar*> found;
        for (const ConnectionField::ConnectionIndex& pair : match)
        {
            if (knobs->GetPoint(pair.first).mate)
                found.push_back(knobs->GetMateOwner(pair.first));
            if (grid->GetPoint(pair.second).mate)
                found.push_back(grid->GetMateOwner(pair.second));
        }
        return found;
    };
    const std::vector<const ConnectionFieldPlanar*> nearOwners = owners(nearMatch, near.Get());
    const std::vector<const ConnectionFieldPlanar*> farOwners = owners(farMatch, far.Get());
    EXPECT_EQ(nearOwners, (std::vector<const ConnectionFieldPlanar*>{near.Get(), knobs.Get()}));
    EXPECT_EQ(farOwners, (std::vector<const ConnectionFieldPlanar*>{far.Get(), knobs.Get()}));
    // An index outside the grid has no owner; it must not be read.
    EXPECT_EQ(knobs->GetMateOwner(1000), nullptr);

    // Only the pairs in the list are unlinked, so the knob grid must go on naming its other
    // partner.
    knobs->Disconnect(near.Get(), nearMatch);
    EXPECT_TRUE(owners(nearMatch, near.Get()).empty());
    EXPECT_EQ(owners(farMatch, far.Get()), farOwners) << "the other partner stays";

    // A partner that goes away while linked is no longer named (its points are gone).
    const u32 stud = farMatch[0].first;
    // Drops the test's reference while the pair is still linked. The knob grid has to notice that
    // its partner is gone instead of returning the old address.
    far = nullptr;
    EXPECT_EQ(knobs->GetMateOwner(stud), nullptr);
}

// Starts each test with the grids connected, so that the studs 6, 8, 16 and 18 have mates.
class PlanarClassifyTest : public PlanarConnectionTest
{
protected:
    void SetUp() override
    {
        // Creates the grids, so it has to come before the connection is made.
        PlanarConnectionTest::SetUp();
        ConnectionField::Attributes attributes;
        ASSERT_EQ(Test(Matrix3D(), match), ConnectionResult::Rigid);
        knobs->Connect(tubes.Get(), match, attributes);
    }

    // Unlinks the grids while both still exist; match is kept as a member for this call.
    void TearDown() override { knobs->Disconnect(tubes.Get(), match); }

    ConnectionField::ConnectionIndices match;
};

// Records come in groups of four numbers led by a point index, and the second argument tells how
// many to read. Points 6 and 8 are mated studs and give 0. Point 12 is (2, 2), which holds no stud
// and has no mate, so one such record is enough for 2.
TEST_F(PlanarClassifyTest, OddSideAsksForMates)
{
    const u32 mated[] = {6, 0, 0, 0, 8, 0, 0, 0};
    const u32 unmated[] = {6, 0, 0, 0, 12, 0, 0, 0};
    EXPECT_EQ(knobs->ClassifyConnection(1, 0, mated), 0u);
    EXPECT_EQ(knobs->ClassifyConnection(1, 2, mated), 0u);
    EXPECT_EQ(knobs->ClassifyConnection(1, 2, unmated), 2u);
}

// For a mated point the answer is the record's second number here: 0, 1 or 2. The fives fill
// places that must not be chosen, so reading the wrong one would show up as a 5.
TEST_F(PlanarClassifyTest, EvenSideReadsTheValueTheMateSelects)
{
    const u32 zero[] = {6, 0, 5, 5};
    const u32 one[] = {6, 1, 5, 5};
    const u32 many[] = {6, 2, 0, 0};
    const u32 unmated[] = {12, 0, 0, 0};
    const u32 outOfRange[] = {1000, 0, 0, 0};
    EXPECT_EQ(tubes->ClassifyConnection(0, 1, zero), 0u);
    EXPECT_EQ(tubes->ClassifyConnection(0, 1, one), 1u);
    // This 2 comes out of the record, while the next two come from having no mate and from an
    // index beyond the grid.
    EXPECT_EQ(tubes->ClassifyConnection(0, 1, many), 2u);
    EXPECT_EQ(tubes->ClassifyConnection(0, 1, unmated), 2u);
    EXPECT_EQ(tubes->ClassifyConnection(0, 1, outOfRange), 2u);

    // A mate that is marked counts like a missing one, so the record that gave 0 now gives 2.
    knobs->SetPointsMarked(true);
    EXPECT_EQ(tubes->ClassifyConnection(0, 1, zero), 2u);
}

// Two grids of one rigid element, joined by points of sub-index 1: the joint counts only
// while the grids are turned against each other by more than a rounding step and less
// than a right angle's rounding step (|cos| strictly between 0.0175 and 0.99985).
TEST(PlanarClassifyTurnTest, SameRigidPairCountsByTheirTurn)
{
    struct Case
    {
        float cosine;
        // When false, the grids belong to different rigids and the turn must not matter: the last
        // row has the same cosine as the second but still gives 1.
        bool sameRigid;
        u32 result;
    };
    // The rows straddle both bounds. A cosine of 0.9998 is a turn of about 1.15° and counts, while
    // 0.9999 is about 0.81° and does not. Near the right angle 0.018 is about 88.97° and counts,
    // while 0.017 is about 89.03° and does not.
    const Case cases[] = {
        {0.9998f, true, 1}, {0.9999f, true, 0}, {0.018f, true, 1}, {0.017f, true, 0}, {0.9999f, false, 1},
    };
    for (const Case& test : cases)
    {
        RefPointer<ConnectionFieldPlanar> evenGrid = MakeGrid(PlanarFieldType::CustomEven, 2, 2);
        RefPointer<ConnectionFieldPlanar> oddGrid = MakeGrid(PlanarFieldType::CustomOdd, 2, 2);
        auto& even = static_cast<CustomPlanarConnectionField&>(*evenGrid);
        auto& odd = static_cast<CustomPlanarConnectionField&>(*oddGrid);
        const u32 subIndexOne = 1;
        // Index 4 is the middle of the 3 x 3 points. With both grids placed alike the two assigned
        // points coincide, which gives the single free pair.
        ASSERT_TRUE(even.AssignPoint(4, 15, 4, subIndexOne, 0));
        ASSERT_TRUE(odd.AssignPoint(4, 0, 4, subIndexOne, 0));
        ConnectionField::ConnectionIndices match;
        ASSERT_EQ(even.TestConnection(Matrix3D(), &odd, Matrix3D(), match), ConnectionResult::Free);
        ConnectionField::Attributes attributes;
        even.Connect(&odd, match, attributes);

        FakeContext evenContext(Matrix3D(), 0);
        // The grids were connected without a turn; it comes in only here, through the contexts. An
        // equal second number, 0 for both, puts them in one rigid.
        FakeContext oddContext(MakePlacement(std::acos(test.cosine), Vector3()), test.sameRigid ? 0 : 1);
        even.SetContext(&evenContext);
        odd.SetContext(&oddContext);
        const u32 record[] = {4, 0, 0, 0};
        EXPECT_EQ(even.ClassifyConnection(0, 1, record), test.result) << test.cosine;
        // The grids are new in every round, so they are unlinked here before they go out of scope.
        even.Disconnect(&odd, match);
    }
}

} // namespace
