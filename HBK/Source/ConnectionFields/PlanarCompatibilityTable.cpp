/*
 * Answers what happens when two point types of planar grids meet, as one of the ConnectionResult
 * codes. The table is built once, on the first call to Initialize or Get, and is only read after
 * that. Every cell starts as Blocked, and the rows then list their exceptions. The finished table
 * is symmetric, so the order of the two types passed to Get makes no difference.
 */
#include "ConnectionFields/PlanarCompatibilityTable.h"

#include "ConnectionFields/ConnectionResult.h"

#include <initializer_list>

namespace VARO {

namespace {

constexpr u32 Count = PlanarCompatibilityTable::PointTypeCount;

// Has no initial values of its own, so FillResults must write every cell before the table is read.
struct Tables
{
    u32 results[Count][Count];
};

// Nothing checks the bounds here, so row and columns must stay below Count. The lists given for
// one row share no column; if they did, the later call would win.
void SetRow(Tables& tables, u32 row, u32 value, std::initializer_list<u32> columns)
{
    for (u32 column : columns)
        tables.results[row][column] = value;
}

void FillResults(Tables& tables)
{
    using namespace ConnectionResult;
    // Gives every cell a value, so a pair missing from the lists below is refused: types 0 and 0
    // stay Blocked, while 0 and 15 become Free.
    for (auto& row : tables.results)
    {
        for (u32& entry : row)
            entry = Blocked;
    }
    // Each pair of different types is decided in both of its rows, so a change needs its mirror:
    // row 13 makes 18 Rigid, and row 18 makes 13 Rigid. Type numbers run up to 37, so Count must
    // be at least 38.
    SetRow(tables, 0, None, {23, 29});
    SetRow(tables, 0, Free, {5, 6, 7, 8, 14, 15, 17});
    SetRow(tables, 1, None, {10, 12, 23, 24, 28, 29, 30, 31, 32, 33, 34, 35});
    SetRow(tables, 1, Free, {5, 6, 7, 8, 9, 11, 14, 15, 17});
    SetRow(tables, 2, None, {2, 3, 23, 28, 29, 30, 31, 32, 33, 34, 35});
    SetRow(tables, 2, Free, {5, 6, 7, 8, 14, 15, 16, 17, 19, 20, 21});
    SetRow(tables, 3, None, {2, 10, 12, 23, 24, 28, 31, 32, 33});
    SetRow(tables, 3, Free, {5, 6, 7, 8, 9, 11, 14, 15, 16, 17});
    SetRow(tables, 4, None, {29});
    SetRow(tables, 4, Rigid, {17});
    SetRow(tables, 5, None, {9, 11, 20, 29});
    SetRow(tables, 5, Free, {0, 1, 2, 3, 18, 19});
    SetRow(tables, 6, None, {9, 11, 20, 29});
    SetRow(tables, 6, Free, {0, 1, 2, 3, 18});
    SetRow(tables, 7, None, {9, 11, 18, 20, 23, 29});
    SetRow(tables, 7, Free, {0, 1, 2, 3, 19});
    SetRow(tables, 8, None, {9, 11, 18, 20, 23, 29});
    SetRow(tables, 8, Free, {0, 1, 2, 3});
    SetRow(tables, 9, None, {5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 23, 29});
    SetRow(tables, 9, Free, {1, 3});
    SetRow(tables, 10, None, {1, 3, 13, 14, 15, 16, 17, 18, 19, 23, 29});
    SetRow(tables, 11, None, {5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 23, 29});
    SetRow(tables, 11, Free, {1, 3, 20});
    SetRow(tables, 12, None, {1, 3, 13, 14, 15, 16, 17, 18, 19, 23, 29});
    SetRow(tables, 12, Free, {20});
    SetRow(tables, 13, None, {9, 10, 11, 12, 20, 29});
    SetRow(tables, 13, Rigid, {18});
    SetRow(tables, 14, None, {9, 10, 11, 12, 20, 29});
    SetRow(tables, 14, Rigid, {18});
    SetRow(tables, 14, Free, {0, 1, 2, 3});
    SetRow(tables, 15, None, {9, 10, 11, 12, 18, 20, 23, 29});
    SetRow(tables, 15, Free, {0, 1, 2, 3});
    SetRow(tables, 16, None, {9, 10, 11, 12, 20, 21, 29});
    SetRow(tables, 16, Free, {2, 3});
    SetRow(tables, 17, None, {9, 10, 11, 12, 18, 20, 23, 29});
    SetRow(tables, 17, Rigid, {4});
    SetRow(tables, 17, Free, {0, 1, 2, 3});
    SetRow(tables, 18, None, {7, 8, 9, 10, 11, 12, 15, 17, 18, 21, 22, 23, 24, 29});
    SetRow(tables, 18, Rigid, {13, 14});
    SetRow(tables, 18, Free, {5, 6});
    SetRow(tables, 19, None, {9, 10, 11, 12, 21, 22, 24, 29});
    SetRow(tables, 19, Free, {2, 5, 7});
    SetRow(tables, 20, None, {5, 6, 7, 8, 13, 14, 15, 16, 17, 29});
    SetRow(tables, 20, Free, {2, 11, 12, 21});
    SetRow(tables, 21, None, {16, 18, 19, 23, 29});
    SetRow(tables, 21, Free, {2, 20});
    SetRow(tables, 22, None, {18, 19, 22, 23, 29, 35});
    SetRow(tables, 23, None,
           {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 15, 17, 18, 21, 22, 23, 24, 29, 30, 31, 32, 33, 35, 36});
    SetRow(tables, 24, None, {1, 3, 18, 19, 23, 29});
    SetRow(tables, 25, None, {29});
    SetRow(tables, 25, Rigid, {27});
    SetRow(tables, 26, None, {29});
    SetRow(tables, 26, Rigid, {28});
    SetRow(tables, 27, None, {29});
    SetRow(tables, 27, Rigid, {25});
    SetRow(tables, 28, None, {1, 2, 3, 29});
    SetRow(tables, 28, Rigid, {26});
    // Type 29 ignores every type but 3, hence a loop in place of a list. Row 3 leaves 29 out of
    // its None list to match, so that pair stays Blocked from both sides.
    for (u32 column = 0; column < Count; ++column)
    {
        if (column != 3)
            tables.results[29][column] = None;
    }
    SetRow(tables, 30, None, {1, 2, 23, 29});
    SetRow(tables, 30, Free, {32});
    SetRow(tables, 31, None, {1, 2, 3, 23, 29});
    SetRow(tables, 31, Free, {32});
    SetRow(tables, 32, None, {1, 2, 3, 23, 29, 35});
    SetRow(tables, 32, Free, {30, 31});
    SetRow(tables, 33, None, {1, 2, 3, 23, 29});
    SetRow(tables, 33, Free, {35});
    SetRow(tables, 34, None, {1, 2, 29});
    SetRow(tables, 34, Rigid, {35});
    SetRow(tables, 35, None, {1, 2, 22, 23, 29, 32, 35, 37});
    SetRow(tables, 35, Rigid, {34});
    SetRow(tables, 35, Free, {33});
    SetRow(tables, 36, None, {23, 29});
    SetRow(tables, 36, Free, {37});
    SetRow(tables, 37, None, {29, 35});
    SetRow(tables, 37, Free, {36});
}

// Filled on first use, so no test can read an empty table.
const Tables& GetTables()
{
    // The lambda hands over a complete table as the initial value of the static. One thread runs
    // it while others wait, so no caller sees a half-filled row.
    static Tables tables = [] {
        Tables filled;
        FillResults(filled);
        return filled;
    }();
    return tables;
}

} // namespace

void PlanarCompatibilityTable::Initialize()
{
    // The table is built once; its values never change, so a later call has nothing to
    // rewrite and readers on other threads are never raced.
    GetTables();
}

u32 PlanarCompatibilityTable::Get(u32 typeA, u32 typeB)
{
    // Comes before the lookup because a larger type would index past the array. Such a type gives
    // None, the code for no interaction, and not Blocked.
    if (typeA >= Count || typeB >= Count)
        return ConnectionResult::None;
    return GetTables().results[typeA][typeB];
}

} // namespace VARO
