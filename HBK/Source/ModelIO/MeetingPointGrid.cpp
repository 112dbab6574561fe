#include "ModelIO/MeetingPointGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VARO {

namespace {

// Rounding in the caller's distance test may accept points a hair further apart than the
// tolerance; cells this much larger still keep them in neighbouring cells.
constexpr double CellMargin = 1.001;

// No place, however far, has this index (a float's range divided by the smallest cell stays
// far below it), so undefined coordinates get a cell of their own.
constexpr double UndefinedCellIndex = std::numeric_limits<double>::max();

} // namespace

MeetingPointGrid::MeetingPointGrid(float tolerance)
    : cellSize(static_cast<double>(std::isfinite(tolerance) && tolerance > 0.0f ? tolerance
                                                                               : std::numeric_limits<float>::min()) *
               CellMargin)
{
}

double MeetingPointGrid::CellIndex(float coordinate, double size)
{
    const double index = std::floor(static_cast<double>(coordinate) / size);
    return std::isnan(index) ? UndefinedCellIndex : index;
}

MeetingPointGrid::CellKey MeetingPointGrid::KeyOf(const Vector3& point) const
{
    return {CellIndex(point.x, cellSize), CellIndex(point.y, cellSize), CellIndex(point.z, cellSize)};
}

void MeetingPointGrid::File(u32 entry, const Vector3& point)
{
    Cell& cell = cells[KeyOf(point)];
    cell.entries.push_back(entry);
    cell.points.push_back(point);
    if (entry >= withdrawn.size())
        withdrawn.resize(static_cast<size_t>(entry) + 1, false);
}

void MeetingPointGrid::Withdraw(u32 entry)
{
    if (entry < withdrawn.size())
        withdrawn[entry] = true;
}

void MeetingPointGrid::SkipWithdrawn(Cell& cell) const
{
    while (cell.firstOpen < cell.entries.size() && IsWithdrawn(cell.entries[cell.firstOpen]))
        ++cell.firstOpen;
}

std::vector<MeetingPointGrid::Cell*> MeetingPointGrid::CellsAround(const Vector3& point)
{
    const CellKey centre = KeyOf(point);
    // Far enough out, or at infinity, a neighbour's index is the cell's own: each is looked
    // at once.
    std::array<std::vector<double>, 3> around;
    for (size_t axis = 0; axis < 3; ++axis)
    {
        for (const double step : {-1.0, 0.0, 1.0})
        {
            const double index = centre[axis] + step;
            if (std::find(around[axis].begin(), around[axis].end(), index) == around[axis].end())
                around[axis].push_back(index);
        }
    }
    std::vector<Cell*> found;
    for (const double x : around[0])
        for (const double y : around[1])
            for (const double z : around[2])
            {
                const auto at = cells.find(CellKey{x, y, z});
                if (at != cells.end())
                    found.push_back(&at->second);
            }
    return found;
}

} // namespace VARO
