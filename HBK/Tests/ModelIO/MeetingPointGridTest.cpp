/*
 * Checks a grid that files numbered entries at points and later offers those near a given point to
 * a visitor. One table of point pairs, each marked as meeting or apart, drives most tests: each
 * pair in a grid of its own, then all pairs in one grid, then the filed points under tolerances
 * that are no use as a cell size. The rule throughout is that an entry can be found from the very
 * point it was filed at, even if that point is huge, infinite or undefined. The remaining tests
 * cover withdrawal and the visitor.
 */
#include "ModelIO/MeetingPointGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace VARO {
namespace {

constexpr float GridTolerance = 0.1f;
constexpr float Infinite = std::numeric_limits<float>::infinity();
// NaN is unequal to itself, and infinity minus infinity is NaN too. Neither plain equality nor a
// distance would therefore match such a point with itself, yet the table demands that it is found.
constexpr float Undefined = std::numeric_limits<float>::quiet_NaN();
constexpr float Largest = std::numeric_limits<float>::max();

// Sorted because the order of the visits is not part of what is tested. The visitor returns true
// to see every entry offered.
std::vector<u32> EntriesOfferedAt(MeetingPointGrid& grid, const Vector3& point)
{
    std::vector<u32> offered;
    grid.ForEachNear(point, [&offered](u32 entry, const Vector3&) {
        offered.push_back(entry);
        return true;
    });
    std::sort(offered.begin(), offered.end());
    return offered;
}

bool IsOffered(MeetingPointGrid& grid, const Vector3& point, u32 entry)
{
    const std::vector<u32> offered = EntriesOfferedAt(grid, point);
    // Exactly one, so an entry offered twice by a single search fails just like one that is
    // missing.
    return std::count(offered.begin(), offered.end(), entry) == 1;
}

struct MeetingPointCase
{
    const char* name;
    Vector3 filed;
    Vector3 looked;
    // Points within the tolerance must be offered; points that stand apart must not share a
    // cell, however far off they are.
    bool offered;
};

// The tolerance is 0.1. Points at -0.02 and 0.02 lie 0.04 apart on each axis and must meet
// although zero lies between them, while 0 and 5 must not. No pair lies just beyond the tolerance,
// so the table does not settle whether such a point is offered.
const MeetingPointCase MeetingPointCases[] = {
    {"the same place", Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f, 2.0f, 3.0f), true},
    {"near", Vector3(1.0f, 2.0f, 3.0f), Vector3(1.05f, 1.96f, 3.02f), true},
    {"a tolerance apart", Vector3(0.3f, 0.0f, 0.0f), Vector3(0.4f, 0.0f, 0.0f), true},
    {"across the border at zero on every axis", Vector3(-0.02f, -0.02f, -0.02f), Vector3(0.02f, 0.02f, 0.02f), true},
    {"on a cell border, from below", Vector3(0.1001f, 5.0f, 5.0f), Vector3(0.0502f, 5.0f, 5.0f), true},
    {"on a cell border, from above", Vector3(0.1001f, 5.0f, 5.0f), Vector3(0.1901f, 5.0f, 5.0f), true},
    {"on a negative cell border", Vector3(-0.1001f, -7.0f, 0.0f), Vector3(-0.1501f, -6.95f, 0.05f), true},
    {"far apart", Vector3(0.0f, 0.0f, 0.0f), Vector3(5.0f, 0.0f, 0.0f), false},
    {"far off", Vector3(1.0e7f, -1.0e7f, 1.0e7f), Vector3(1.0e7f, -1.0e7f, 1.0e7f), true},
    {"beyond every whole-number cell index", Vector3(3.0e18f, -3.0e18f, 0.0f), Vector3(3.0e18f, -3.0e18f, 0.0f),
     true},
    {"huge", Vector3(3.0e38f, -3.0e38f, 1.0e20f), Vector3(3.0e38f, -3.0e38f, 1.0e20f), true},
    {"the largest float", Vector3(Largest, -Largest, Largest), Vector3(Largest, -Largest, Largest), true},
    {"huge places apart", Vector3(1.0e20f, 0.0f, 0.0f), Vector3(2.0e20f, 0.0f, 0.0f), false},
    {"huge, the other way", Vector3(3.0e38f, 0.0f, 0.0f), Vector3(-3.0e38f, 0.0f, 0.0f), false},
    {"infinite", Vector3(Infinite, -Infinite, 0.0f), Vector3(Infinite, -Infinite, 0.0f), true},
    {"infinite and the largest float", Vector3(Infinite, 0.0f, 0.0f), Vector3(Largest, 0.0f, 0.0f), false},
    {"undefined", Vector3(Undefined, Undefined, Undefined), Vector3(Undefined, Undefined, Undefined), true},
    {"undefined on one axis", Vector3(Undefined, 1.0f, 2.0f), Vector3(Undefined, 1.05f, 2.0f), true},
    {"undefined and infinite", Vector3(Undefined, 0.0f, 0.0f), Vector3(Infinite, 0.0f, 0.0f), false},
};

TEST(MeetingPointGridTest, PointsThatMeetAreOfferedAndPointsApartShareNoCell)
{
    for (const MeetingPointCase& entry : MeetingPointCases)
    {
        // A fresh grid for each pair keeps the other points out of the result.
        MeetingPointGrid grid(GridTolerance);
        grid.File(7, entry.filed);
        EXPECT_EQ(IsOffered(grid, entry.looked, 7), entry.offered) << entry.name;
        EXPECT_TRUE(IsOffered(grid, entry.filed, 7)) << entry.name << ", from its own place";
    }
}

TEST(MeetingPointGridTest, NoPointIsLostAmongAllTheOthers)
{
    MeetingPointGrid grid(GridTolerance);
    const u32 count = static_cast<u32>(std::size(MeetingPointCases));
    for (u32 i = 0; i < count; ++i)
    {
        // Pair i owns entries 2i and 2i + 1, so pair 3 has 6 and 7.
        grid.File(2 * i, MeetingPointCases[i].filed);
        grid.File(2 * i + 1, MeetingPointCases[i].looked);
    }
    for (u32 i = 0; i < count; ++i)
    {
        const MeetingPointCase& entry = MeetingPointCases[i];
        EXPECT_TRUE(IsOffered(grid, entry.filed, 2 * i)) << entry.name;
        EXPECT_TRUE(IsOffered(grid, entry.looked, 2 * i + 1)) << entry.name;
        // Asks only about the pair's own entry, because other pairs may rightly be offered too:
        // the first two pairs both file at (1, 2, 3).
        EXPECT_EQ(IsOffered(grid, entry.looked, 2 * i), entry.offered) << entry.name;
    }
}

TEST(MeetingPointGridTest, AToleranceThatIsNoPositiveNumberStillFindsEveryPointFromItsOwnPlace)
{
    // None of these can serve as the edge of a cell: zero, negative, undefined and infinite. The
    // test asks only that no entry is lost, not that distant points are kept apart.
    for (const float tolerance : {0.0f, -1.0f, Undefined, Infinite, -Infinite})
    {
        MeetingPointGrid grid(tolerance);
        const u32 count = static_cast<u32>(std::size(MeetingPointCases));
        for (u32 i = 0; i < count; ++i)
            grid.File(i, MeetingPointCases[i].filed);
        for (u32 i = 0; i < count; ++i)
            EXPECT_TRUE(IsOffered(grid, MeetingPointCases[i].filed, i)) << tolerance << ", " << MeetingPointCases[i].name;
    }
}

TEST(MeetingPointGridTest, AWithdrawnEntryIsNoLongerOfferedAndThoseAfterItStillAre)
{
    MeetingPointGrid grid(GridTolerance);
    const Vector3 spot(1.0f, 1.0f, 1.0f);
    // All five share one point, so the withdrawals have to pick entries out of the same place.
    for (u32 entry = 0; entry < 5; ++entry)
        grid.File(entry, spot);
    grid.Withdraw(0);
    grid.Withdraw(1);
    // Entries 0 and 1 were taken from the front; this one lies between 2 and 4, which must both
    // stay reachable.
    grid.Withdraw(3);
    EXPECT_EQ(EntriesOfferedAt(grid, spot), (std::vector<u32>{2, 4}));
    grid.Withdraw(2);
    // This entry was never filed, and withdrawing it must leave the others alone.
    grid.Withdraw(99);
    EXPECT_EQ(EntriesOfferedAt(grid, spot), (std::vector<u32>{4}));
}

TEST(MeetingPointGridTest, TheVisitEndsTheSearchWhenItSaysSo)
{
    MeetingPointGrid grid(GridTolerance);
    for (u32 entry = 0; entry < 4; ++entry)
        grid.File(entry, Vector3(0.01f * static_cast<float>(entry), 0.0f, 0.0f));
    u32 visits = 0;
    // Returns true on the first visit and false on the second. All four entries lie within 0.03 of
    // the origin, so a search that ignored the answer would count 4.
    grid.ForEachNear(Vector3(), [&visits](u32, const Vector3&) { return ++visits < 2; });
    EXPECT_EQ(visits, 2u);
}

TEST(MeetingPointGridTest, EachEntryComesWithThePointItWasFiledAt)
{
    MeetingPointGrid grid(GridTolerance);
    grid.File(0, Vector3(0.01f, 0.02f, 0.03f));
    grid.File(1, Vector3(-0.04f, 0.0f, 0.0f));
    // The search starts at the origin, where neither entry was filed, so the visitor must receive
    // the filed point and not the one searched from. The comparison is exact because the
    // coordinate has to come back unrounded.
    grid.ForEachNear(Vector3(), [](u32 entry, const Vector3& point) {
        EXPECT_EQ(point.x, entry == 0 ? 0.01f : -0.04f) << entry;
        return true;
    });
}

} // namespace
} // namespace VARO
