/*
 * Answers which elements of one body a cast's bounds may reach by keeping their world bounds in a
 * uniform grid. FindElements takes the lock, has Learn rebuild the entries when IsCurrent finds a
 * change, then walks the cells CellRange gives. Learn gathers the entries and ends in FillCells,
 * which sizes the grid and sorts entry indices into it. Entries whose bounds cannot be placed
 * bypass the grid. Even a plain lookup writes the stamps, so the private methods rely on the lock
 * FindElements holds.
 */
#include "Physics/BulletBodyShapeIndex.h"

#include "Physics/BulletPhysicsPrimitiveElement.h"
#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitPart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VARO {

namespace {

// About as many cells as elements: a cell then holds a few elements, and the cells a cast
// reaches cost little more than the elements it meets.
constexpr double CellsPerEntry = 4.0;
// Keeps the divisor in CellRange above zero when the placed entries are flat along an axis and
// their mean size is 0.
constexpr double SmallestCell = 1e-3;
constexpr double CellGrowth = 1.5;

// Finite and not inverted: such bounds can stand in cells.
bool IsPlaceable(const KitBounds& bounds)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(bounds.min[i]) || !std::isfinite(bounds.max[i]) || bounds.min[i] > bounds.max[i])
            return false;
    return true;
}

bool SamePose(const KitTransform& a, const KitTransform& b)
{
    // Compares bits, so the slightest change of pose counts; at worst that costs one more Learn.
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

} // namespace

void BulletBodyShapeIndex::FindElements(BulletPhysicsRigidElement& body, const KitPart& part,
                                        const KitBounds& bounds, std::vector<BulletPhysicsPrimitiveElement*>& out)
{
    const std::lock_guard<std::mutex> lock(access);
    if (!IsCurrent(body, part))
        Learn(body, part);
    // A stamp of 0 means never seen, so when the counter wraps the old stamps are wiped and
    // counting resumes at 1.
    if (++lookup == 0)
    {
        std::fill(seen.begin(), seen.end(), 0u);
        lookup = 1;
    }
    // These stand in no cell, so they are handed out without an overlap test.
    std::vector<u32> found = unplaced;
    // Bounds that are not a number overlap everything, as the cast's own test has it.
    if (!IsPlaceable(bounds))
    {
        // The unplaced entries are already in found; testing IsPlaceable here keeps them from
        // being added twice.
        for (u32 index = 0; index < entries.size(); ++index)
            if (entries[index].bounds.Overlaps(bounds) && IsPlaceable(entries[index].bounds))
                found.push_back(index);
    }
    u32 first[3];
    u32 last[3];
    // An empty cellStart means no entry was placed and reach holds nothing usable. The overlap
    // test with reach matters because CellRange clamps: without it a cast far outside would search
    // the border cells.
    const bool reached = !cellStart.empty() && IsPlaceable(bounds) && bounds.Overlaps(reach) && CellRange(bounds, 0, first[0], last[0]) &&
                         CellRange(bounds, 1, first[1], last[1]) && CellRange(bounds, 2, first[2], last[2]);
    if (reached)
    {
        for (u32 x = first[0]; x <= last[0]; ++x)
            for (u32 y = first[1]; y <= last[1]; ++y)
                for (u32 z = first[2]; z <= last[2]; ++z)
                {
                    const u32 cell = (x * cellCount[1] + y) * cellCount[2] + z;
                    for (u32 item = cellStart[cell]; item < cellStart[cell + 1]; ++item)
                    {
                        const u32 index = cellItems[item];
                        // An entry stands in every cell its bounds touch; the stamp lets it be
                        // tested and added once per lookup.
                        if (seen[index] == lookup)
                            continue;
                        seen[index] = lookup;
                        if (entries[index].bounds.Overlaps(bounds))
                            found.push_back(index);
                    }
                }
    }
    // Entries were learnt in the body's order, so sorting the indices restores that order after
    // the walk by cells. The results are appended to out, which is not cleared.
    std::sort(found.begin(), found.end());
    for (u32 index : found)
        out.push_back(entries[index].element);
}

bool BulletBodyShapeIndex::IsCurrent(const BulletPhysicsRigidElement& body, const KitPart& part) const
{
    // The pose belongs to the key because the entries hold world bounds, which go stale when the
    // part moves.
    return learntPart == &part && learntVersion == part.GetShapeVersion() &&
           learntPrimitives == body.GetPrimitives().GetSize() && SamePose(learntPose, part.GetTransform());
}

void BulletBodyShapeIndex::Learn(BulletPhysicsRigidElement& body, const KitPart& part)
{
    learntPart = &part;
    learntVersion = part.GetShapeVersion();
    learntPose = part.GetTransform();
    learntPrimitives = body.GetPrimitives().GetSize();
    entries.clear();
    unplaced.clear();
    // Only an element shown in this body gives the cast shapes; one that comes into it later
    // changes the body's geometry, and with it the version.
    for (BaseBrickPhysicsPrimitiveElement* primitive : body.GetPrimitives())
    {
        auto* element = dynamic_cast<BulletPhysicsPrimitiveElement*>(primitive);
        KitCollisionGeometry* shown = element ? element->GetBodyGeometry() : nullptr;
        if (!shown || !shown->GetShared() || shown->GetPart() != &part)
            continue;
        Entry entry;
        entry.element = element;
        entry.bounds = KitCastOperations::GetBounds(*shown, KitCastOperations::GetWorldTransform(*shown));
        // The index is the size before the push below, so this must come first.
        if (!IsPlaceable(entry.bounds))
            unplaced.push_back(static_cast<u32>(entries.size()));
        entries.push_back(entry);
    }
    // One stamp per entry, all 0; the lookup that called Learn then raises the counter to 1.
    seen.assign(entries.size(), 0u);
    lookup = 0;
    FillCells();
}

void BulletBodyShapeIndex::FillCells()
{
    cellStart.clear();
    cellItems.clear();
    u32 placed = 0;
    double meanSize[3] = {0, 0, 0};
    for (const Entry& entry : entries)
    {
        if (!IsPlaceable(entry.bounds))
            continue;
        for (int i = 0; i < 3; ++i)
        {
            reach.min[i] = placed == 0 ? entry.bounds.min[i] : std::min(reach.min[i], entry.bounds.min[i]);
            reach.max[i] = placed == 0 ? entry.bounds.max[i] : std::max(reach.max[i], entry.bounds.max[i]);
            meanSize[i] += entry.bounds.max[i] - entry.bounds.min[i];
        }
        ++placed;
    }
    // Leaves cellStart empty, which FindElements takes as no grid.
    if (placed == 0)
        return;
    const double largest = CellsPerEntry * placed + 64.0;
    for (int i = 0; i < 3; ++i)
        cellSize[i] = std::max(meanSize[i] / placed, SmallestCell);
    // Cells start at the mean entry size and grow until their number fits. Ten unit cubes spread
    // over 20 by 20 by 20 allow 104 cells: the counts per axis go 21, 14, 9, 6, 4, and 4 * 4 * 4 =
    // 64 ends the loop.
    for (;;)
    {
        double total = 1.0;
        for (int i = 0; i < 3; ++i)
        {
            const double along = std::floor((reach.max[i] - reach.min[i]) / cellSize[i]) + 1.0;
            // Capped while still a double, since converting a value too large for u32 is
            // undefined.
            cellCount[i] = static_cast<u32>(std::min(along, largest));
            total *= cellCount[i];
        }
        if (total <= largest)
            break;
        for (double& size : cellSize)
            size *= CellGrowth;
    }
    const u32 cells = cellCount[0] * cellCount[1] * cellCount[2];
    cellStart.assign(cells + 1, 0u);
    // Counted first, then placed: one array holds every cell's entries.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1)
        {
            // Turns counts into starts: counts of 2, 0 and 3 stand as 0, 2, 0, 3 and become 0, 2,
            // 2, 5, so the third cell owns items 2 to 4 and the last value is the total.
            for (u32 cell = 0; cell < cells; ++cell)
                cellStart[cell + 1] += cellStart[cell];
            cellItems.assign(cellStart[cells], 0u);
        }
        std::vector<u32> filled(pass == 1 ? cells : 0, 0u);
        for (u32 index = 0; index < entries.size(); ++index)
        {
            const KitBounds& bounds = entries[index].bounds;
            u32 first[3];
            u32 last[3];
            if (!IsPlaceable(bounds) || !CellRange(bounds, 0, first[0], last[0]) ||
                !CellRange(bounds, 1, first[1], last[1]) || !CellRange(bounds, 2, first[2], last[2]))
                continue;
            for (u32 x = first[0]; x <= last[0]; ++x)
                for (u32 y = first[1]; y <= last[1]; ++y)
                    for (u32 z = first[2]; z <= last[2]; ++z)
                    {
                        const u32 cell = (x * cellCount[1] + y) * cellCount[2] + z;
                        if (pass == 0)
                            ++cellStart[cell + 1];
                        else
                            cellItems[cellStart[cell] + filled[cell]++] = index;
                    }
        }
    }
}

bool BulletBodyShapeIndex::CellRange(const KitBounds& bounds, int axis, u32& first, u32& last) const
{
    // The same rounding for the entries and the casts: bounds that overlap share a cell.
    const auto cellOf = [&](double value) {
        const double cell = std::floor((value - reach.min[axis]) / cellSize[axis]);
        // Clamped before the conversion, as a negative double has no u32 value. With reach from 0,
        // cells of 2 and a count of 4, the value 5 gives cell 2, -1 gives 0 and 9 gives 3.
        return static_cast<u32>(std::clamp(cell, 0.0, static_cast<double>(cellCount[axis] - 1)));
    };
    // Written as a negated comparison so that a bound that is not a number fails too.
    if (!(bounds.min[axis] <= bounds.max[axis]))
        return false;
    first = cellOf(bounds.min[axis]);
    last = cellOf(bounds.max[axis]);
    return true;
}

} // namespace VARO
