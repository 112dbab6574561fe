#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

#include <array>
#include <map>
#include <vector>

namespace VARO {

// Finds, among many filed points, those near a given one: where a part of an assembly meets
// the others, so that a reader joins the parts that stand where the assembly puts them in
// time linear in the model. Points are filed in cells a little larger than the tolerance, so
// a point within the tolerance of another lies in its cell or a neighbouring one.
//
// Every point is filed and found again from its own place, far-off, huge, infinite and
// undefined ones too: each has a cell of its own kind (all undefined points share one), no
// cell index overflows, and points that do not meet are never piled into one cell. Whether a
// point offered really meets is the caller's test (distance, the database's alignment).
class MeetingPointGrid
{
public:
    // Points within `tolerance` of each other find each other; a tolerance that is not a
    // positive finite number is taken as the smallest that is.
    explicit MeetingPointGrid(float tolerance);

    // Files `entry`, the caller's number (an index) of what stands at `point`. Entries filed
    // into one cell are offered in the order they were filed.
    void File(u32 entry, const Vector3& point);

    // Takes `entry` out of later searches for good (it has been used).
    void Withdraw(u32 entry);

    // Calls `visit(entry, filedPoint)`, returning whether to go on, for each entry not
    // withdrawn in the cells around `point`; every entry filed within the tolerance of
    // `point` is among them, each once.
    template <class Visit> void ForEachNear(const Vector3& point, Visit&& visit)
    {
        for (Cell* cell : CellsAround(point))
        {
            SkipWithdrawn(*cell);
            for (size_t slot = cell->firstOpen; slot < cell->entries.size(); ++slot)
            {
                const u32 entry = cell->entries[slot];
                if (!IsWithdrawn(entry) && !visit(entry, cell->points[slot]))
                    return;
            }
        }
    }

    bool IsEmpty() const { return cells.empty(); }

private:
    // A cell's place on each axis. The index is kept as a double, which names the cell of
    // every finite float exactly enough and of an infinite one at all.
    using CellKey = std::array<double, 3>;

    struct Cell
    {
        std::vector<u32> entries;
        std::vector<Vector3> points;
        // Entries before it are all withdrawn.
        size_t firstOpen = 0;
    };

    static double CellIndex(float coordinate, double cellSize);
    CellKey KeyOf(const Vector3& point) const;
    // The existing cells around the point's cell, each once.
    std::vector<Cell*> CellsAround(const Vector3& point);
    bool IsWithdrawn(u32 entry) const { return entry < withdrawn.size() && withdrawn[entry]; }
    void SkipWithdrawn(Cell& cell) const;

    double cellSize;
    std::map<CellKey, Cell> cells;
    std::vector<bool> withdrawn;
};

} // namespace VARO
