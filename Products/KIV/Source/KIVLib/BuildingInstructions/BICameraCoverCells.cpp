/*
 * Files occluder rectangles into a square grid over the picture, so that a lookup gathers
 * candidates from nearby cells instead of testing them all. Add collects the occluders, Finish
 * writes their indices cell by cell into one flat array, and FindReaching walks the cells that a
 * grown rectangle touches. Both sides map coordinates through CellRange, so filing and lookup
 * agree on the cells. The pointers handed out lead into the occluder vector, which must not grow
 * afterwards, and the next successful lookup overwrites the returned list.
 */
#include "KIVLib/BuildingInstructions/BICameraCoverCells.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

constexpr u32 kFewestCoverCells = 4;
constexpr u32 kMostCoverCells = 128;

// A rectangle with its low edge above its high one could span no cells and be filed nowhere.
// Failing here puts it in the everywhere list, so lookups still return it.
bool HasCellRectangle(const BICameraCoverCells::Extent& extent)
{
    return extent.bounded && std::isfinite(extent.left) && std::isfinite(extent.right) &&
           std::isfinite(extent.bottom) && std::isfinite(extent.top) && extent.left <= extent.right &&
           extent.bottom <= extent.top;
}

} // namespace

BICameraCoverCells::BICameraCoverCells(const void* set, u32 size) : source(set), sourceSize(size) {}

void BICameraCoverCells::Add(BIBrickPrimitive* primitive, SingleMesh* mesh, const Extent& extent)
{
    occluders.push_back(Occluder{primitive, mesh, extent});
}

void BICameraCoverCells::Finish()
{
    // About one occluder per cell along each side of a picture full of them.
    const double perSide = std::ceil(std::sqrt(static_cast<double>(occluders.size())));
    // 1000 occluders give a side of 32, so 1024 cells; up to 16 occluders keep the side at 4, and
    // from 16384 on it stays at 128.
    side = static_cast<u32>(std::clamp(perSide, static_cast<double>(kFewestCoverCells),
                                       static_cast<double>(kMostCoverCells)));
    const u32 cells = side * side;
    cellStart.assign(cells + 1, 0u);
    std::vector<u32> filled(cells, 0u);
    // The first pass counts a cell's entries one slot late, so the running sum turns counts 2, 0,
    // 3 into starts 0, 2, 2, 5; the second pass writes the indices into those spans.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1)
        {
            for (u32 cell = 0; cell < cells; ++cell)
                cellStart[cell + 1] += cellStart[cell];
            cellItems.assign(cellStart[cells], 0u);
        }
        for (u32 index = 0; index < occluders.size(); ++index)
        {
            const Extent& extent = occluders[index].extent;
            if (!HasCellRectangle(extent))
            {
                if (pass == 0)
                    everywhere.push_back(index);
                continue;
            }
            u32 firstX, lastX, firstY, lastY;
            CellRange(extent.left, extent.right, firstX, lastX);
            CellRange(extent.bottom, extent.top, firstY, lastY);
            for (u32 x = firstX; x <= lastX; ++x)
                for (u32 y = firstY; y <= lastY; ++y)
                {
                    const u32 cell = x * side + y;
                    if (pass == 0)
                        ++cellStart[cell + 1];
                    else
                        cellItems[cellStart[cell] + filled[cell]++] = index;
                }
        }
    }
    seen.assign(occluders.size(), 0u);
}

const std::vector<BICameraCoverCells::Occluder*>* BICameraCoverCells::FindReaching(const Extent& covered, float marginX,
                                                                       float marginY)
{
    if (!HasCellRectangle(covered) || !std::isfinite(marginX) || !std::isfinite(marginY))
        return nullptr;
    // A new stamp unmarks all occluders without touching them. Once it wraps to 0, old stamps
    // could match again, so they are cleared and counting restarts at 1.
    if (++lookup == 0)
    {
        std::fill(seen.begin(), seen.end(), 0u);
        lookup = 1;
    }
    found.clear();
    for (u32 index : everywhere)
    {
        if (!occluders[index].gone)
            found.push_back(&occluders[index]);
    }
    // A cell more on every side: the margins' rounding can never leave out a rectangle
    // that reaches.
    u32 firstX, lastX, firstY, lastY;
    CellRange(covered.left - marginX, covered.right + marginX, firstX, lastX);
    CellRange(covered.bottom - marginY, covered.top + marginY, firstY, lastY);
    firstX = firstX > 0 ? firstX - 1 : 0;
    firstY = firstY > 0 ? firstY - 1 : 0;
    lastX = std::min(lastX + 1, side - 1);
    lastY = std::min(lastY + 1, side - 1);
    for (u32 x = firstX; x <= lastX; ++x)
        for (u32 y = firstY; y <= lastY; ++y)
        {
            const u32 cell = x * side + y;
            for (u32 item = cellStart[cell]; item < cellStart[cell + 1]; ++item)
            {
                const u32 index = cellItems[item];
                if (seen[index] == lookup || occluders[index].gone)
                    continue;
                seen[index] = lookup;
                found.push_back(&occluders[index]);
            }
        }
    return &found;
}

void BICameraCoverCells::CellRange(float low, float high, u32& first, u32& last) const
{
    // The picture spans -1 to 1; what lies beyond falls into the border cells.
    const auto cellOf = [this](float value) {
        // With 4 cells a side, 0.25 gives 2.5 and so cell 2, while 1.0 gives 4 and is clamped to
        // 3. The clamp precedes the cast because a negative double does not fit a u32.
        const double cell = std::floor((static_cast<double>(value) + 1.0) * 0.5 * side);
        return static_cast<u32>(std::clamp(cell, 0.0, static_cast<double>(side - 1)));
    };
    first = cellOf(low);
    last = cellOf(high);
}

} // namespace VARO
