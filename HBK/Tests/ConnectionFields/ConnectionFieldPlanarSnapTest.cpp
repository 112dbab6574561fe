#include "ConnectionFieldTestSupport.h"

#include "ConnectionFields/CustomPlanarConnectionField.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

constexpr float SnapStep = ConnectionFieldPlanar::GridStep;

bool IsSameFrame(const Matrix3D& a, const Matrix3D& b)
{
    return a.IsEqual(b, 1e-4f);
}

struct PlanarSnapCase
{
    u32 quarter;
    // Where b's origin snaps to, in grid steps of a.
    s32 ix;
    s32 iz;
};

class PlanarSnapTest : public testing::TestWithParam<PlanarSnapCase>
{
};

// b is dragged near each quarter turn, a little turned, lifted and off the lattice: the
// snapped frame is the exact quarter turn on the lattice, and connects there.
TEST_P(PlanarSnapTest, SnapsNearQuarterTurnsOntoTheLattice)
{
    const PlanarSnapCase& test = GetParam();
    const Matrix3D placementA = MakePlacement(0.3f, Vector3(1, 2, 3));
    RefPointer<ConnectionFieldPlanar> a = MakeGrid(PlanarFieldType::KnobArray, 4, 4, placementA);
    const Matrix3D local = MakePlacement(-static_cast<float>(test.quarter) * TestPi / 2.0f + 0.1f,
                                         Vector3(SnapStep * test.ix + 0.1f, 0.2f, SnapStep * test.iz - 0.05f));
    const Matrix3D dragged = placementA * local;
    RefPointer<ConnectionFieldPlanar> b = MakeGrid(PlanarFieldType::TubeArray, 4, 4);

    float distanceSquared = 0.0f;
    Matrix3D snapped;
    EXPECT_EQ(a->FindSnap(placementA, b.Get(), dragged, 1.0f, distanceSquared, snapped),
              ConnectionResult::Rigid);

    const Matrix3D expected =
        placementA * MakeQuarterTurn(test.quarter, Vector3(SnapStep * test.ix, 0, SnapStep * test.iz));
    EXPECT_TRUE(IsSameFrame(snapped, expected));
    EXPECT_NEAR(distanceSquared, 0.01f + 0.04f + 0.0025f, 1e-4f);

    ConnectionField::ConnectionIndices match;
    EXPECT_EQ(a->TestConnection(placementA, b.Get(), snapped, match), ConnectionResult::Rigid);
    EXPECT_EQ(match.GetSize(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Quarters, PlanarSnapTest,
                         testing::Values(PlanarSnapCase{0, 0, 0}, PlanarSnapCase{1, 4, 0}, PlanarSnapCase{2, 4, 4},
                                         PlanarSnapCase{3, 0, 4}));

class PlanarSnapFixture : public testing::Test
{
protected:
    RefPointer<ConnectionFieldPlanar> knobs = MakeGrid(PlanarFieldType::KnobArray, 4, 4);
    RefPointer<ConnectionFieldPlanar> tubes = MakeGrid(PlanarFieldType::TubeArray, 4, 4);
    float distanceSquared = 0.0f;
    Matrix3D snapped;
};

TEST_F(PlanarSnapFixture, TriesTheCoarserLatticeWhenTheFineOneBlocks)
{
    // Half a stud off: the fine lattice puts the studs on the walls, the coarse one fits.
    const Matrix3D dragged = MakePlacement(0, Vector3(SnapStep + 0.1f, 0.1f, 0));
    EXPECT_EQ(knobs->FindSnap(Matrix3D(), tubes.Get(), dragged, 1.0f, distanceSquared, snapped),
              ConnectionResult::Rigid);
    EXPECT_TRUE(IsSameFrame(snapped, MakePlacement(0, Vector3(2 * SnapStep, 0, 0))));
}

TEST_F(PlanarSnapFixture, RefusesWhatIsTooFarTiltedOrFull)
{
    EXPECT_EQ(knobs->FindSnap(Matrix3D(), tubes.Get(), MakePlacement(0, Vector3(0, 2, 0)), 1.0f,
                              distanceSquared, snapped),
              ConnectionResult::None);

    Matrix3D tilted;
    tilted.SetRotationX(TestPi / 3.0f);
    EXPECT_EQ(knobs->FindSnap(Matrix3D(), tubes.Get(), tilted, 1.0f, distanceSquared, snapped),
              ConnectionResult::None);

    ConnectionField::ConnectionIndices match;
    ASSERT_EQ(knobs->TestConnection(Matrix3D(), tubes.Get(), Matrix3D(), match), ConnectionResult::Rigid);
    ConnectionField::Attributes attributes;
    knobs->Connect(tubes.Get(), match, attributes);
    RefPointer<ConnectionFieldPlanar> other = MakeGrid(PlanarFieldType::TubeArray, 4, 4);
    EXPECT_EQ(knobs->FindSnap(Matrix3D(), other.Get(), Matrix3D(), 1.0f, distanceSquared, snapped),
              ConnectionResult::None);
    knobs->Disconnect(tubes.Get(), match);
}

TEST_F(PlanarSnapFixture, SnapsInViewAlongTheEyeRay)
{
    // b floats above a at a quarter turn; the eye looks straight down through its origin.
    const Matrix3D dragged = MakeQuarterTurn(1, Vector3(4 * SnapStep + 0.05f, 0.5f, -0.03f));
    const Vector3 eye(4 * SnapStep + 0.05f, 10.0f, -0.03f);
    EXPECT_EQ(knobs->FindSnapInView(Matrix3D(), tubes.Get(), dragged, eye, Vector3(0, -1, 0), 400.0f,
                                    distanceSquared, snapped),
              ConnectionResult::Rigid);
    EXPECT_TRUE(IsSameFrame(snapped, MakeQuarterTurn(1, Vector3(4 * SnapStep, 0, 0))));
    EXPECT_NEAR(distanceSquared, DistanceSquared(eye, Vector3(4 * SnapStep, 0, 0)), 1e-3f);

    // Measured from the eye, the same snap is out of reach.
    EXPECT_EQ(knobs->FindSnapInView(Matrix3D(), tubes.Get(), dragged, eye, Vector3(0, -1, 0), 50.0f,
                                    distanceSquared, snapped),
              ConnectionResult::None);
}

TEST_F(PlanarSnapFixture, SnapsInViewAtAnyAngleByTheOverlapOfOutlines)
{
    // Turned by 30° and centred over a: the overlap's middle is both grids' centre, so
    // b snaps straight onto a at the nearest quarter turn.
    Matrix3D turn;
    turn.SetRotationY(-TestPi / 6.0f);
    const Vector3 center(2 * SnapStep, 0, 2 * SnapStep);
    const Matrix3D dragged =
        MakePlacement(-TestPi / 6.0f, center + Vector3(0, 0.3f, 0) - center.GetRotated(turn));
    const Vector3 eye(2 * SnapStep, 10.0f, 2 * SnapStep);
    EXPECT_EQ(knobs->FindSnapInView(Matrix3D(), tubes.Get(), dragged, eye, Vector3(0, -1, 0), 400.0f,
                                    distanceSquared, snapped),
              ConnectionResult::Rigid);
    EXPECT_TRUE(IsSameFrame(snapped, Matrix3D()));
}

TEST_F(PlanarSnapFixture, SnapsInViewNothingWhenOutlinesDoNotOverlap)
{
    const Matrix3D dragged = MakePlacement(-TestPi / 6.0f, Vector3(6, 0.3f, 0));
    const Vector3 eye(2 * SnapStep, 10.0f, 2 * SnapStep);
    EXPECT_EQ(knobs->FindSnapInView(Matrix3D(), tubes.Get(), dragged, eye, Vector3(0, -1, 0), 400.0f,
                                    distanceSquared, snapped),
              ConnectionResult::None);
}

// b hangs over a turned a little past each quarter turn, centred over it, and a is turned
// and moved in the world: the snap aims at the middle of the outlines' overlap, and the
// quarter decides how b's own point there moves b's origin onto a's lattice.
TEST_P(PlanarSnapTest, SnapsInViewPastEachQuarterTurnOntoTheLattice)
{
    const PlanarSnapCase& test = GetParam();
    Matrix3D tilt;
    tilt.SetRotationX(0.2f);
    const Matrix3D world = MakePlacement(0.3f, Vector3(1, 2, 3)) * tilt;
    RefPointer<ConnectionFieldPlanar> a = MakeGrid(PlanarFieldType::KnobArray, 4, 4, world);
    RefPointer<ConnectionFieldPlanar> b = MakeGrid(PlanarFieldType::TubeArray, 4, 4);

    const Vector3 center(2 * SnapStep, 0, 2 * SnapStep);
    Matrix3D local = MakePlacement(-static_cast<float>(test.quarter) * TestPi / 2.0f - 0.15f, Vector3());
    local.SetTranslation(center + Vector3(0, 0.3f, 0) - center.GetRotated(local));
    const Matrix3D dragged = world * local;
    const Vector3 eye = Vector3(2 * SnapStep, 10.0f, 2 * SnapStep) * world;
    const Vector3 view = Vector3(0, -1, 0).GetRotated(world);

    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(a->FindSnapInView(world, b.Get(), dragged, eye, view, 400.0f, distanceSquared, snapped),
              ConnectionResult::Rigid);
    const Matrix3D expected =
        world * MakeQuarterTurn(test.quarter, Vector3(SnapStep * test.ix, 0, SnapStep * test.iz));
    EXPECT_TRUE(IsSameFrame(snapped, expected));
    EXPECT_NEAR(distanceSquared, DistanceSquared(eye, expected.GetTranslation()), 1e-3f);
}

TEST(PlanarSnapCoarseTest, CoarseGridsSnapOnTheCoarseLattices)
{
    // One coarse point each: a's at (4, 0), b's at its origin. Neither 0.8 nor 0.4 steps
    // bring them together from 1.1 away; only the coarsest lattice of 1.6 does.
    const Matrix3D world = MakePlacement(0.3f, Vector3(1, 2, 3));
    RefPointer<ConnectionFieldPlanar> aGrid = MakeGrid(PlanarFieldType::CustomOdd, 4, 4, world);
    RefPointer<ConnectionFieldPlanar> bGrid = MakeGrid(PlanarFieldType::CustomEven, 4, 4);
    auto& a = static_cast<CustomPlanarConnectionField&>(*aGrid);
    auto& b = static_cast<CustomPlanarConnectionField&>(*bGrid);
    ASSERT_TRUE(a.AssignPoint(a.GetPointIndex(4, 0), 36, 4, 0, 0));
    ASSERT_TRUE(b.AssignPoint(0, 37, 4, 0, 0));
    ASSERT_TRUE(a.IsCoarse() && b.IsCoarse());

    const Matrix3D dragged = world * MakePlacement(0, Vector3(1.1f, 0.1f, 0.1f));
    float distanceSquared = 0.0f;
    Matrix3D snapped;
    ASSERT_EQ(a.FindSnap(world, &b, dragged, 1.0f, distanceSquared, snapped), ConnectionResult::Free);
    EXPECT_TRUE(IsSameFrame(snapped, world * MakePlacement(0, Vector3(4 * SnapStep, 0, 0))));
    EXPECT_NEAR(distanceSquared, 0.25f + 0.01f + 0.01f, 1e-4f);

    // A grid that is not coarse snaps on the fine lattices, which miss here.
    b.SetCoarse(false);
    EXPECT_EQ(a.FindSnap(world, &b, dragged, 1.0f, distanceSquared, snapped), ConnectionResult::None);
}

TEST(PlanarPickTest, RayPicksTheNearestFreePickablePoint)
{
    RefPointer<ConnectionFieldPlanar> knobs =
        MakeGrid(PlanarFieldType::KnobArray, 4, 4, MakePlacement(0, Vector3(0, 1, 0)));
    float distanceSquared = 0.0f;
    u32 index = 0;
    Matrix3D frame;
    EXPECT_EQ(knobs->PickRay(knobs->GetTransformation(), Vector3(0.45f, 6, 0.41f), Vector3(0, -1, 0), 100.0f,
                             distanceSquared, index, frame),
              1u);
    EXPECT_EQ(index, 6u);
    EXPECT_NEAR(distanceSquared, 25.0f, 1e-4f);
    EXPECT_TRUE(IsSameFrame(frame, MakePlacement(0, Vector3(SnapStep, 0, SnapStep))));

    // The corner point of index 0 counts as no hit; off the grid and beyond reach miss.
    EXPECT_EQ(knobs->PickRay(knobs->GetTransformation(), Vector3(0.05f, 6, 0.05f), Vector3(0, -1, 0), 100.0f,
                             distanceSquared, index, frame),
              0u);
    EXPECT_EQ(knobs->PickRay(knobs->GetTransformation(), Vector3(-0.1f, 6, 0.4f), Vector3(0, -1, 0), 100.0f,
                             distanceSquared, index, frame),
              0u);
    EXPECT_EQ(knobs->PickRay(knobs->GetTransformation(), Vector3(0.45f, 6, 0.41f), Vector3(0, -1, 0), 20.0f,
                             distanceSquared, index, frame),
              0u);
    EXPECT_EQ(knobs->PickRay(knobs->GetTransformation(), Vector3(0.45f, 6, 0.41f), Vector3(1, 0, 0), 100.0f,
                             distanceSquared, index, frame),
              0u);
}

TEST(PlanarPickTest, RayNeverPicksTheLastRowOrColumn)
{
    // Each hit lies next to a pickable border point of the last row or column (type 18 at
    // (2, 4) and (4, 2)); the nearest point the pick may take is the stud at (3, 3).
    RefPointer<ConnectionFieldPlanar> knobs = MakeGrid(PlanarFieldType::KnobArray, 4, 4);
    const Vector3 hits[] = {Vector3(0.85f, 0, 1.55f), Vector3(1.55f, 0, 0.85f)};
    for (const Vector3& hit : hits)
    {
        float distanceSquared = 0.0f;
        u32 index = 0;
        Matrix3D frame;
        ASSERT_EQ(knobs->PickRay(Matrix3D(), hit + Vector3(0, 5, 0), Vector3(0, -1, 0), 100.0f,
                                 distanceSquared, index, frame),
                  1u);
        EXPECT_EQ(index, knobs->GetPointIndex(3, 3));
    }
}

TEST(PlanarPickTest, NearPointKeepsTheNearestPointPerType)
{
    RefPointer<ConnectionFieldPlanar> knobs = MakeGrid(PlanarFieldType::KnobArray, 4, 4);
    ConnectionField::PickerAccumulator accumulator;
    knobs->PickNearPoint(knobs->GetTransformation(), Vector3(1.3f, 0.1f, 1.2f), 1.0f, accumulator);

    const auto& planar = accumulator.GetList(ConnectionFieldKind::Planar);
    const ConnectionField::PickerAccumulator::PickedFeature* stud = nullptr;
    for (const auto& feature : planar)
    {
        EXPECT_NE(feature.key, 23u);
        if (feature.key == 0)
            stud = &feature;
    }
    ASSERT_NE(stud, nullptr);
    EXPECT_EQ(stud->pointIndex, 18u);
    EXPECT_EQ(stud->field, knobs.Get());
    EXPECT_NEAR(stud->distanceSquared, 0.01f + 0.01f, 1e-5f);
    EXPECT_TRUE(stud->frame.GetTranslation().IsEqual(Vector3(3 * SnapStep, 0, 3 * SnapStep), 1e-5f));

    // Far from the plane, nothing is offered.
    ConnectionField::PickerAccumulator far;
    knobs->PickNearPoint(knobs->GetTransformation(), Vector3(1.2f, 3, 1.2f), 1.0f, far);
    EXPECT_EQ(far.GetNearestFeature(), nullptr);
}

} // namespace
