/*
 * Checks how planar grids are laid out, created, cloned and filled, and what the table of point
 * type pairs answers. The layout cases give a grid type and size with sample points, and one
 * parameterised test builds each grid and compares them. Further tests cover refused types and
 * sizes, reference counts, clones and custom grids whose points are assigned one by one. The table
 * tests check symmetry, known pairs, the full contents and the two per-type flags. The counted
 * flag ties the halves together, because a grid's free count includes only points of counted
 * types.
 */
#include "CompatibilityTableData.h"
#include "ConnectionFieldTestSupport.h"

#include "ConnectionFields/CustomPlanarConnectionField.h"
#include "ConnectionFields/KnobArrayConnectionField.h"
#include "ConnectionFields/PlanarCompatibilityTable.h"
#include "ConnectionFields/TubeArrayConnectionField.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

struct PointCase
{
    // Points run row by row, so the index is z * (width + 1) + x. In a grid 8 wide, x = 2 and z =
    // 4 give 4 * 9 + 2 = 38.
    u32 index;
    u8 type;
    // Also the expected free value, since nothing is connected to a new grid.
    u8 capacity;
    bool isStud;
};

struct LayoutCase
{
    const char* name;
    u32 fieldType;
    u32 width;
    u32 height;
    // The number of points of counted types, not of all points or of their capacities. The 4 x 4
    // tube array has 25 points but counts 5: four of type 15 and one of type 7. Its points of
    // types 22 and 23 are left out.
    u32 freeCount;
    // A sample of telling places such as corners, edges and centres; the points not listed go
    // unchecked.
    std::vector<PointCase> points;
};

class PlanarGridLayoutTest : public testing::TestWithParam<LayoutCase>
{
};

// Builds the grid of one case and compares its totals first, then the sample points. Every grid
// here is new, so each listed point must be wholly free and without a mate.
TEST_P(PlanarGridLayoutTest, LaysOutPointsAndCountsFreeOnes)
{
    const LayoutCase& layout = GetParam();
    RefPointer<ConnectionFieldPlanar> grid = MakeGrid(layout.fieldType, layout.width, layout.height);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetKind(), ConnectionFieldKind::Planar);
    EXPECT_EQ(grid->GetType(), layout.fieldType);
    // Width and height count steps, and a row of steps has one more point than steps. A 4 x 4 grid
    // therefore has 5 * 5 = 25 points.
    EXPECT_EQ(grid->GetPointCount(), (layout.width + 1) * (layout.height + 1));
    EXPECT_EQ(grid->GetFreeCount(), layout.freeCount);
    for (const PointCase& expected : layout.points)
    {
        const ConnectionPoint& point = grid->GetPoint(expected.index);
        EXPECT_EQ(point.type, expected.type) << "point " << expected.index;
        EXPECT_EQ(point.capacity, expected.capacity) << "point " << expected.index;
        EXPECT_EQ(point.free, expected.capacity) << "point " << expected.index;
        // The flag is masked out, so other flags on the point do not disturb the comparison.
        EXPECT_EQ((point.flags & ConnectionPoint::StudFlag) != 0, expected.isStud)
            << "point " << expected.index;
        EXPECT_EQ(point.mate, nullptr);
    }
}

// Indices of a 4 x 4 grid run z * 5 + x.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PlanarGridLayoutTest,
    testing::Values(
        LayoutCase{"KnobArray2x2",
                   PlanarFieldType::KnobArray,
                   4,
                   4,
                   4,
                   {{6, 0, 4, true},
                    {8, 0, 4, true},
                    {16, 0, 4, true},
                    {18, 0, 4, true},
                    {0, 18, 1, false},
                    {4, 18, 1, false},
                    {20, 18, 1, false},
                    {24, 18, 1, false},
                    {1, 23, 4, false},
                    {2, 18, 2, false},
                    {10, 18, 2, false},
                    {5, 23, 4, false},
                    {12, 18, 4, false},
                    {7, 23, 4, false},
                    {11, 23, 4, false}}},
        LayoutCase{"KinetraKnobArray",
                   PlanarFieldType::KinetraKnobArray,
                   4,
                   4,
                   4,
                   {{6, 1, 4, true}, {12, 18, 4, false}}},
        LayoutCase{"TubeArray2x2",
                   PlanarFieldType::TubeArray,
                   4,
                   4,
                   5,
                   {{6, 15, 4, false},
                    {8, 15, 4, false},
                    {16, 15, 4, false},
                    {18, 15, 4, false},
                    {12, 7, 4, false},
                    {0, 22, 4, false},
                    {2, 22, 4, false},
                    {7, 23, 4, false}}},
        // 8 x 8: (2,2) and (4,4) hold tubes; (2,4) and (4,2) are ribs.
        LayoutCase{"TubeRibArray",
                   PlanarFieldType::TubeRibArray,
                   8,
                   8,
                   16 + 5,
                   {{2 * 9 + 2, 7, 4, false},
                    {4 * 9 + 4, 7, 4, false},
                    {4 * 9 + 2, 22, 4, false},
                    {1 * 9 + 1, 15, 4, false},
                    {2 * 9 + 1, 23, 4, false},
                    {4 * 9 + 1, 22, 4, false},
                    {1 * 9 + 2, 23, 4, false},
                    {1 * 9 + 4, 22, 4, false},
                    // Rows 5 to 7 repeat rows 1 to 3.
                    {6 * 9 + 6, 7, 4, false},
                    {6 * 9 + 4, 22, 4, false},
                    {5 * 9 + 2, 23, 4, false},
                    {6 * 9 + 1, 23, 4, false},
                    {7 * 9 + 7, 15, 4, false},
                    {8 * 9 + 4, 22, 4, false}}},
        LayoutCase{"SecondaryPinArray",
                   PlanarFieldType::SecondaryPinArray,
                   4,
                   4,
                   9,
                   {{6, 15, 4, false}, {7, 9, 4, false}, {12, 15, 4, false}, {0, 22, 4, false}}},
        LayoutCase{"SecondaryPinCentre",
                   PlanarFieldType::SecondaryPin,
                   2,
                   2,
                   1,
                   {{4, 9, 4, false}, {0, 29, 0, false}}},
        LayoutCase{"SecondaryPinAt4On4x4",
                   PlanarFieldType::SecondaryPin,
                   4,
                   4,
                   1,
                   {{4, 9, 4, false}, {12, 29, 0, false}}},
        LayoutCase{"TubeCentre", PlanarFieldType::Tube, 2, 2, 1, {{4, 5, 4, false}, {8, 29, 0, false}}},
        LayoutCase{"TubeAt4On4x4", PlanarFieldType::Tube, 4, 4, 1, {{4, 5, 4, false}, {12, 29, 0, false}}},
        // 6 x 4: columns 1 and 5 alternate tube places and open points; inside, a checkerboard.
        LayoutCase{"NoTubeArray",
                   PlanarFieldType::NoTubeArray,
                   6,
                   4,
                   4 + 4,
                   {{1 * 7 + 1, 15, 4, false},
                    {2 * 7 + 1, 23, 4, false},
                    {1 * 7 + 5, 15, 4, false},
                    {2 * 7 + 2, 15, 4, false},
                    {1 * 7 + 2, 29, 0, false},
                    {0, 22, 4, false}}},
        LayoutCase{"Custom", PlanarFieldType::CustomEven, 2, 2, 0, {{0, 29, 0, false}, {4, 29, 0, false}}}),
    [](const testing::TestParamInfo<LayoutCase>& testInfo) { return std::string(testInfo.param.name); });

// The two lists together cover each number from 0 to 24, plus 100 as one far outside. A type added
// to Create in that range has to move from the first list to the second.
TEST(PlanarGridKindsTest, CreateRefusesTypesThatAreNoGrid)
{
    ConnectionFieldPlanar::InitializeCompatibilityTable();
    for (u32 type : {0u, 1u, 2u, 4u, 6u, 7u, 8u, 9u, 11u, 13u, 15u, 17u, 19u, 21u, 24u, 100u})
        EXPECT_FALSE(ConnectionFieldPlanar::Create(Matrix3D(), type, 2, 2)) << "type " << type;
    for (u32 type : {3u, 5u, 10u, 12u, 14u, 16u, 18u, 20u, 22u, 23u})
        EXPECT_TRUE(ConnectionFieldPlanar::Create(Matrix3D(), type, 2, 2)) << "type " << type;
}

// Create must answer an oversized grid with null instead of trying to allocate its points.
TEST(PlanarGridKindsTest, CreateRefusesSizesNoBrickHas)
{
    // The smallest width over the limit, so the check fails if the bound is off by one in the
    // permissive direction.
    const u32 tooLarge = ConnectionFieldPlanar::MaxGridSteps + 1;
    EXPECT_FALSE(ConnectionFieldPlanar::Create(Matrix3D(), PlanarFieldType::KnobArray, tooLarge, 2));
    // Adding 1 to this height wraps to 0 in 32 bits, which would make the point count 0. Testing
    // the size before computing the count avoids that.
    EXPECT_FALSE(ConnectionFieldPlanar::Create(Matrix3D(), PlanarFieldType::KnobArray, 2, 0xFFFFFFFFu));
}

// Creating and cloning must each hand over exactly one reference. An extra one would keep the
// field alive after its last owner let go.
TEST(PlanarGridKindsTest, NewFieldHasOneReferenceHeldByTheCaller)
{
    RefPointer<ConnectionFieldPlanar> grid = MakeGrid(PlanarFieldType::KnobArray, 4, 4);
    EXPECT_EQ(grid->GetRefCount(), 1);
    RefPointer<ConnectionField> clone = grid->Clone();
    EXPECT_EQ(clone->GetRefCount(), 1);
}

// The centre pin sits at index 4, as the layout cases show for both 2 x 2 and 4 x 4. A 1 x 1 grid
// has only the indices 0 to 3, so no pin is placed and nothing is counted.
TEST(PlanarGridKindsTest, SecondaryPinOnAGridWithoutCentreStaysFiller)
{
    RefPointer<ConnectionFieldPlanar> grid = MakeGrid(PlanarFieldType::SecondaryPin, 1, 1);
    EXPECT_EQ(grid->GetPointCount(), 4u);
    EXPECT_EQ(grid->GetFreeCount(), 0u);
}

// Gives the grid a placement, context, flags and index that differ from the defaults, so a value
// the clone failed to copy would show.
TEST(PlanarGridKindsTest, CloneKeepsClassDataAndOwnsItsPoints)
{
    RefPointer<ConnectionFieldPlanar> grid =
        MakeGrid(PlanarFieldType::KnobArray, 4, 2, MakePlacement(0.5f, Vector3(1, 2, 3)));
    FakeContext context;
    grid->SetContext(&context);
    grid->SetFlags(ConnectionField::ConnectDisabledFlag);
    grid->SetIndex(7);

    RefPointer<ConnectionField> copy = grid->Clone();
    // The dynamic cast fails if Clone made an object of a base class, which comparing the type
    // number alone would not reveal.
    auto* clone = dynamic_cast<KnobArrayConnectionField*>(copy.Get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), PlanarFieldType::KnobArray);
    EXPECT_EQ(clone->GetTransformation(), grid->GetTransformation());
    // The clone points to the same context as the original; the context itself is not duplicated.
    EXPECT_EQ(clone->GetContext(), &context);
    EXPECT_EQ(clone->GetFlags(), ConnectionField::ConnectDisabledFlag);
    EXPECT_EQ(clone->GetIndex(), 7u);
    EXPECT_EQ(clone->GetFreeCount(), grid->GetFreeCount());
    // ASSERT, because the loop reads both grids by the same index and needs their sizes to agree.
    ASSERT_EQ(clone->GetPointCount(), grid->GetPointCount());
    for (u32 i = 0; i < clone->GetPointCount(); ++i)
    {
        EXPECT_EQ(clone->GetPoint(i).type, grid->GetPoint(i).type);
        EXPECT_EQ(clone->GetPoint(i).mate, nullptr);
    }
}

// A new custom grid holds points of type 29, which is not counted. Its free count is therefore 0,
// and it reports itself full although nothing is connected.
TEST(PlanarGridKindsTest, CustomGridIsFullUntilItsPointsAreAssigned)
{
    RefPointer<ConnectionFieldPlanar> grid = MakeGrid(PlanarFieldType::CustomEven, 2, 2);
    EXPECT_TRUE(grid->IsFull());
    EXPECT_FALSE(grid->IsCoarse());

    // The unchecked cast relies on Create making this class for the CustomEven type.
    auto* custom = static_cast<CustomPlanarConnectionField*>(grid.Get());
    // Gives point 4, the centre of the 2 x 2 grid, type 31 with capacity 2 and mark index 3. The
    // free value starts at the capacity. Type 31 is counted, so the free count rises from 0 to 1,
    // and the grid is no longer full.
    EXPECT_TRUE(custom->AssignPoint(4, 31, 2, 0, 3));
    const ConnectionPoint& point = custom->GetPoint(4);
    EXPECT_EQ(point.flags, ConnectionPoint::StudFlag);
    EXPECT_EQ(point.free, 2);
    EXPECT_EQ(point.capacity, 2);
    EXPECT_EQ(point.markIndex, 3);
    EXPECT_EQ(custom->GetFreeCount(), 1u);
    EXPECT_FALSE(custom->IsFull());
    EXPECT_TRUE(custom->IsCoarse());

    // Re-typing a counted point to an uncounted one takes it out of the free count.
    EXPECT_TRUE(custom->AssignPoint(4, 22, 4, 0, 0));
    EXPECT_EQ(custom->GetFreeCount(), 0u);

    // A 2 x 2 grid has 9 points, so index 9 is the first one past the end.
    EXPECT_FALSE(custom->AssignPoint(9, 15, 4, 0, 0));
    // The index is valid here, so the refusal is due to the point type 38.
    EXPECT_FALSE(custom->AssignPoint(0, 38, 4, 0, 0));
}

// Either field of a pair may be the one that asks, so the result must not depend on the order of
// the two types.
TEST(PlanarCompatibilityTableTest, IsSymmetric)
{
    for (u32 a = 0; a < PlanarCompatibilityTable::PointTypeCount; ++a)
    {
        for (u32 b = 0; b < PlanarCompatibilityTable::PointTypeCount; ++b)
            EXPECT_EQ(PlanarCompatibilityTable::Get(a, b), PlanarCompatibilityTable::Get(b, a))
                << a << ", " << b;
    }
}

// Spot checks that name the expected result of each pair directly, which makes a failure easier to
// read than one from the full comparison. None and Blocked are separate results: type 0 is blocked
// by 22 but gives None with 23.
TEST(PlanarCompatibilityTableTest, HoldsTheResultsOfKnownPairs)
{
    struct Entry
    {
        u32 a;
        u32 b;
        u32 result;
    };
    const Entry entries[] = {
        {0, 15, ConnectionResult::Free},     {0, 5, ConnectionResult::Free},
        {0, 0, ConnectionResult::Blocked},   {0, 22, ConnectionResult::Blocked},
        {0, 18, ConnectionResult::Blocked},  {0, 23, ConnectionResult::None},
        {4, 17, ConnectionResult::Rigid},    {13, 18, ConnectionResult::Rigid},
        {18, 5, ConnectionResult::Free},     {29, 3, ConnectionResult::Blocked},
        {29, 0, ConnectionResult::None},     {29, 37, ConnectionResult::None},
        {34, 35, ConnectionResult::Rigid},   {36, 37, ConnectionResult::Free},
        {37, 37, ConnectionResult::Blocked},
    };
    // The table has to be filled before the entries are read.
    ConnectionFieldPlanar::InitializeCompatibilityTable();
    for (const Entry& entry : entries)
        EXPECT_EQ(PlanarCompatibilityTable::Get(entry.a, entry.b), entry.result)
            << entry.a << ", " << entry.b;
    // Type 38 is outside the table, and Get answers None for it rather than reading past the end.
    EXPECT_EQ(PlanarCompatibilityTable::Get(38, 0), ConnectionResult::None);
}

// Compares the whole table with the values from ReadPlanarTableData, so a change to a single entry
// has to be made in both places.
TEST(PlanarCompatibilityTableTest, EveryEntryIsTheTranscribedOne)
{
    const u32 size = PlanarCompatibilityTable::PointTypeCount;
    // Read once before the loops and indexed by the two types in the same order as Get.
    const CompatibilityTableData expected = ReadPlanarTableData(size);
    for (u32 a = 0; a < size; ++a)
    {
        for (u32 b = 0; b < size; ++b)
            EXPECT_EQ(PlanarCompatibilityTable::Get(a, b), expected[a][b]) << a << ", " << b;
    }
}

// Lists the exceptions by number and expects every other type to be both counted and pickable. A
// new point type therefore has to be added here if it is not.
TEST(PlanarCompatibilityTableTest, FlagsMarkCountedAndPickableTypes)
{
    for (u32 type = 0; type < PlanarCompatibilityTable::PointTypeCount; ++type)
    {
        // The two lists overlap but are not the same: 18 and 35 are uncounted yet pickable, while
        // 16 is counted yet not pickable. One flag cannot be derived from the other.
        const bool uncounted =
            type == 10 || type == 18 || type == 22 || type == 23 || type == 24 || type == 29 || type == 35;
        const bool unpickable =
            type == 10 || type == 16 || type == 22 || type == 23 || type == 24 || type == 29;
        EXPECT_EQ(PlanarCompatibilityTable::IsCounted(type), !uncounted) << type;
        EXPECT_EQ(PlanarCompatibilityTable::IsPickable(type), !unpickable) << type;
    }
}

} // namespace
