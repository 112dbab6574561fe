/*
 * Finds the rigid elements whose bounding spheres may meet a given sphere, using a grid with
 * several cell widths. A placed entry sits in one cell: the one holding its centre, on the lowest
 * level whose cells are at least as wide as the sphere, or the shared OutsideCell if no cell fits.
 * Insert and MarkMoved only put a slot on the stale list; FindNear places stale entries before it
 * searches. Entries, the stale list and the cells refer to each other by position, so each removal
 * has to repair those positions.
 */
#include "Connectivity/RigidElementIndex.h"

#include "Base/Geometry/Matrix3D.h"
#include "Connectivity/RigidElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VARO {

namespace {

using i64 = std::int64_t;

// The cells of level 0 are half a unit wide, each level's twice the one below.
constexpr float BaseCellSize = 0.5f;
// Cell coordinates take 19 bits each, biased so that they are never negative.
constexpr int CoordinateBits = 19;
constexpr i64 CoordinateBias = i64(1) << (CoordinateBits - 1);
// With 19 bits the bias is 262144, so coordinates from -262143 to 262143 are stored as 1 to
// 524287.
constexpr i64 CoordinateLimit = CoordinateBias - 1;

float CellSize(u32 level)
{
    return std::ldexp(BaseCellSize, static_cast<int>(level));
}

u64 CellKey(u32 level, i64 x, i64 y, i64 z)
{
    const u64 mask = (u64(1) << CoordinateBits) - 1;
    // The level sits above the 57 coordinate bits, so equal coordinates on different levels give
    // different keys.
    return (u64(level) << (3 * CoordinateBits)) | (u64(x + CoordinateBias) & mask) << (2 * CoordinateBits) |
           (u64(y + CoordinateBias) & mask) << CoordinateBits | (u64(z + CoordinateBias) & mask);
}

// The cell coordinate of value, false when it lies beyond what a key holds.
bool CellCoordinate(float value, float size, i64& out)
{
    // Rounds down instead of towards zero: -0.2 in cells 0.5 wide gives -0.4 and so cell -1, which
    // truncation would merge with cell 0.
    const double coordinate = std::floor(static_cast<double>(value) / static_cast<double>(size));
    // Written as a negated test so that NaN, for which both comparisons fail, is refused too.
    if (!(coordinate >= static_cast<double>(-CoordinateLimit) &&
          coordinate <= static_cast<double>(CoordinateLimit)))
        return false;
    out = static_cast<i64>(coordinate);
    return true;
}

bool IsFiniteRigidElementIndex(const Sphere& sphere)
{
    return std::isfinite(sphere.center.x) && std::isfinite(sphere.center.y) &&
           std::isfinite(sphere.center.z) && std::isfinite(sphere.radius) && sphere.radius >= 0.0f;
}

Sphere WorldSphere(const RigidElement& element)
{
    Matrix3D world;
    element.GetWorldTransformation(world);
    // Only the centre is transformed. The radius is taken over as it is, which holds for a
    // placement that turns and shifts without scaling.
    return Sphere(element.GetBoundingSphere().center * world, element.GetBoundingSphere().radius);
}

} // namespace

RigidElementIndex::~RigidElementIndex()
{
    // Elements that are still listed would otherwise call into the destroyed index from
    // LeaveIndex.
    for (const Entry& entry : entries)
        entry.element->index = nullptr;
}

bool RigidElementIndex::Holds(const RigidElement* element) const
{
    return element && element->index == this;
}

void RigidElementIndex::Insert(RigidElement* element)
{
    if (!element || element->index == this)
        return;
    if (element->index)
        element->index->Remove(element);
    const u32 slot = static_cast<u32>(entries.size());
    Entry entry;
    entry.element = element;
    entries.push_back(entry);
    element->index = this;
    element->indexSlot = slot;
    // The new entry has no cell yet; the next FindNear gives it one.
    MarkStale(slot);
}

void RigidElementIndex::Remove(RigidElement* element)
{
    if (!element || element->index != this)
        return;
    const u32 slot = element->indexSlot;
    // Both removals must come before MoveLastInto, which reuses or drops the slot and would leave
    // its number behind in the stale list and the cell.
    TakeOutOfStale(slot);
    TakeOutOfCell(slot);
    MoveLastInto(slot);
    element->index = nullptr;
}

void RigidElementIndex::MarkMoved(RigidElement* element)
{
    if (element && element->index == this)
        MarkStale(element->indexSlot);
}

void RigidElementIndex::MarkStale(u32 slot)
{
    Entry& entry = entries[slot];
    if (entry.positionInStale != None)
        return;
    entry.positionInStale = static_cast<u32>(stale.size());
    stale.push_back(slot);
}

void RigidElementIndex::TakeOutOfStale(u32 slot)
{
    Entry& entry = entries[slot];
    if (entry.positionInStale == None)
        return;
    const u32 position = entry.positionInStale;
    // The last slot fills the gap: taking slot 4 out of 4, 7, 9 leaves 9, 7 and records position 0
    // for slot 9. If the slot is itself the last, the next line writes its position again, so None
    // has to be set at the end.
    stale[position] = stale.back();
    entries[stale[position]].positionInStale = position;
    stale.pop_back();
    entry.positionInStale = None;
}

void RigidElementIndex::TakeOutOfCell(u32 slot)
{
    Entry& entry = entries[slot];
    if (entry.positionInCell == None)
        return;
    // A recorded position means that the cell exists, so the lookup needs no check.
    auto found = cells.find(entry.cell);
    std::vector<u32>& cell = found->second;
    const u32 position = entry.positionInCell;
    cell[position] = cell.back();
    entries[cell[position]].positionInCell = position;
    cell.pop_back();
    // Without this a moving element would leave a trail of empty cells in the map.
    if (cell.empty())
        cells.erase(found);
    if (entry.level < LevelCount)
        --countOnLevel[entry.level];
    entry.positionInCell = None;
}

// Keeps entries free of gaps. Removing slot 2 of 6 moves slot 5 there, and the 5 has to become 2
// in the stale list, in the cell and in the element. The given slot must already be out of the
// stale list and its cell.
void RigidElementIndex::MoveLastInto(u32 slot)
{
    const u32 last = static_cast<u32>(entries.size()) - 1;
    if (slot != last)
    {
        Entry& moved = entries[last];
        if (moved.positionInStale != None)
            stale[moved.positionInStale] = slot;
        if (moved.positionInCell != None)
            cells[moved.cell][moved.positionInCell] = slot;
        moved.element->indexSlot = slot;
        entries[slot] = moved;
    }
    entries.pop_back();
}

void RigidElementIndex::Place(u32 slot)
{
    // Works with the old cell and level, so it has to run before they are overwritten below.
    TakeOutOfCell(slot);
    Entry& entry = entries[slot];
    entry.sphere = WorldSphere(*entry.element);
    // Remains so for a sphere that is not finite, too wide for the top level or too far out. Such
    // an entry is handed out without a sphere test.
    entry.level = LevelCount;
    entry.cell = OutsideCell;
    if (IsFiniteRigidElementIndex(entry.sphere))
    {
        u32 level = 0;
        // Looks for a cell at least as wide as the sphere, which then reaches at most half a cell
        // beyond the cell of its centre. A radius of 0.7 asks for 1.4: widths 0.5 and 1 are too
        // small, 2 will do.
        while (level < LevelCount && CellSize(level) < 2.0f * entry.sphere.radius)
            ++level;
        i64 x = 0, y = 0, z = 0;
        const float size = level < LevelCount ? CellSize(level) : 0.0f;
        if (level < LevelCount && CellCoordinate(entry.sphere.center.x, size, x) &&
            CellCoordinate(entry.sphere.center.y, size, y) && CellCoordinate(entry.sphere.center.z, size, z))
        {
            entry.level = level;
            entry.cell = CellKey(level, x, y, z);
            ++countOnLevel[level];
        }
    }
    std::vector<u32>& cell = cells[entry.cell];
    entry.positionInCell = static_cast<u32>(cell.size());
    cell.push_back(slot);
}

void RigidElementIndex::Refresh()
{
    for (u32 slot : stale)
    {
        entries[slot].positionInStale = None;
        Place(slot);
    }
    stale.clear();
}

bool RigidElementIndex::MayMeet(const Sphere& a, const Sphere& b)
{
    // A little wider than Sphere::Intersects, so that rounding never drops an element
    // the pick itself would take.
    const float reach = (a.radius + b.radius) * 1.0001f + 1.0e-3f;
    // Two spheres of radius 1 get a reach of 2.0012, so centres 2.001 apart still pass.
    return reach * reach >= DistanceSquared(a.center, b.center);
}

void RigidElementIndex::AppendFromCell(u64 key, const Sphere& bounds, BasicArray<RigidElement*>& out) const
{
    auto found = cells.find(key);
    if (found == cells.end())
        return;
    for (u32 slot : found->second)
    {
        const Entry& entry = entries[slot];
        // An entry without a level may have a sphere that is not finite, on which the test could
        // fail, so it is passed on untested.
        if (entry.level == LevelCount || MayMeet(entry.sphere, bounds))
            out.Append(entry.element);
    }
}

void RigidElementIndex::AppendAll(const Sphere& bounds, BasicArray<RigidElement*>& out) const
{
    for (const Entry& entry : entries)
    {
        if (entry.level == LevelCount || MayMeet(entry.sphere, bounds))
            out.Append(entry.element);
    }
}

// Appends candidates to out without clearing it. The test is slightly generous, so a caller that
// needs an exact answer still has to check each element.
void RigidElementIndex::FindNear(const Sphere& bounds, BasicArray<RigidElement*>& out)
{
    Refresh();
    if (entries.empty())
        return;
    if (!IsFiniteRigidElementIndex(bounds))
    {
        AppendAll(bounds, out);
        return;
    }
    // The cell ranges per level; when they would visit more cells than there are
    // entries, one pass over the entries is cheaper.
    struct Range
    {
        std::int64_t low[3];
        std::int64_t high[3];
    };
    Range ranges[LevelCount];
    bool visit[LevelCount] = {};
    double cellCount = 0.0;
    for (u32 level = 0; level < LevelCount; ++level)
    {
        if (countOnLevel[level] == 0)
            continue;
        const float size = CellSize(level);
        // Half a cell is added because entries are filed by their centres. Bounds of radius 1
        // around 0 with cells 2 wide reach 2.0011, which gives cells -2 to 1 on each axis, 64 in
        // all.
        const float reach = bounds.radius * 1.0001f + 1.0e-3f + 0.5f * size;
        const float center[3] = {bounds.center.x, bounds.center.y, bounds.center.z};
        Range& range = ranges[level];
        double count = 1.0;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Clipped to the coordinates a key can hold, as Place files nothing beyond them on a
            // level.
            range.low[axis] = std::max<i64>(
                -CoordinateLimit,
                static_cast<i64>(std::max(-1.0e12, std::floor(double(center[axis] - reach) / size))));
            range.high[axis] = std::min<i64>(
                CoordinateLimit,
                static_cast<i64>(std::min(1.0e12, std::floor(double(center[axis] + reach) / size))));
            count *= static_cast<double>(std::max<i64>(0, range.high[axis] - range.low[axis] + 1));
        }
        visit[level] = count > 0.0;
        cellCount += count;
    }
    // In the example above, 64 cells against 50 entries would mean walking the entries.
    if (cellCount > static_cast<double>(entries.size()))
    {
        AppendAll(bounds, out);
        return;
    }
    for (u32 level = 0; level < LevelCount; ++level)
    {
        // Levels without entries were skipped above and have no range filled in.
        if (!visit[level])
            continue;
        const Range& range = ranges[level];
        for (i64 x = range.low[0]; x <= range.high[0]; ++x)
            for (i64 y = range.low[1]; y <= range.high[1]; ++y)
                for (i64 z = range.low[2]; z <= range.high[2]; ++z)
                    AppendFromCell(CellKey(level, x, y, z), bounds, out);
    }
    // Entries that fit no level can be anywhere, so their shared cell is read whatever the bounds
    // are.
    AppendFromCell(OutsideCell, bounds, out);
}

} // namespace VARO
