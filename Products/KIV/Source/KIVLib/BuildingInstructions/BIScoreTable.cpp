/*
 * Keeps one row per brick in parallel arrays, so that position reaches a score without a lookup.
 * Take and Renew both lay the rows out through MakeRows, but only Take carries entered scores
 * over. Access by brick goes through an index built on demand, and a brick without a row is
 * appended behind the others.
 */
#include "KIVLib/BuildingInstructions/BIScoreTable.h"

namespace VARO {

u32 BIScoreTable::Take(const BIBrick::BrickSet& candidates)
{
    const u32 count = static_cast<u32>(candidates.GetSize());
    if (taken == &candidates && bricks.size() == count)
        return count;
    // Scores entered by brick before the candidates came are kept.
    std::vector<std::pair<BIBrick*, float>> named;
    for (u32 row = 0; row < bricks.size(); ++row)
    {
        if (written[row])
            named.emplace_back(bricks[row], scores[row]);
    }
    MakeRows(candidates);
    for (const auto& [brick, score] : named)
        (*this)[brick] = score;
    // Entering a kept score for a brick outside the candidates appends a row and resets this, so
    // it is set again.
    taken = &candidates;
    return count;
}

u32 BIScoreTable::Renew(const BIBrick::BrickSet& candidates)
{
    MakeRows(candidates);
    return GetSize();
}

void BIScoreTable::MakeRows(const BIBrick::BrickSet& candidates)
{
    const u32 count = static_cast<u32>(candidates.GetSize());
    madeBricks.clear();
    madeBricks.reserve(count);
    madeMeasures.clear();
    madeMeasures.reserve(count);
    // Both the ordered rows and the set ascend by serial, so one walk finds each old row.
    u32 old = 0;
    for (BIBrick* candidate : candidates)
    {
        const u32 serial = candidate->GetSerial();
        // With old serials 2, 5, 9 and candidates 5, 7, 9, the walk reuses 5 and 9 and measures
        // only 7. Rows appended by RowOf lie past orderedRows and are not searched, as they follow
        // no order.
        while (old < orderedRows && measures[old].serial < serial)
            ++old;
        const bool known = old < orderedRows && bricks[old] == candidate && measures[old].serial == serial;
        madeBricks.push_back(candidate);
        madeMeasures.push_back(known ? measures[old] : Measure(candidate));
    }
    bricks.swap(madeBricks);
    measures.swap(madeMeasures);
    orderedRows = count;
    scores.assign(count, 0.0f);
    written.assign(count, 0);
    rows.clear();
    rowsIndexed = false;
    entered = 0;
    taken = &candidates;
}

BIScoreTable::Measures BIScoreTable::Measure(BIBrick* brick)
{
    Measures measured;
    if (!brick)
        return measured;
    measured.lowCorner = brick->GetReferencePoint(0);
    measured.centre = brick->GetCentre();
    measured.kind = brick->GetKind();
    measured.serial = brick->GetSerial();
    return measured;
}

// The reference holds only until another row is added, since the scores may then move.
float& BIScoreTable::operator[](BIBrick* brick)
{
    return At(RowOf(brick));
}

bool BIScoreTable::Contains(BIBrick* brick)
{
    IndexRows();
    const auto found = rows.find(brick);
    return found != rows.end() && written[found->second];
}

void BIScoreTable::IndexRows()
{
    if (rowsIndexed)
        return;
    rows.reserve(bricks.size());
    for (u32 row = 0; row < bricks.size(); ++row)
        rows.emplace(bricks[row], row);
    rowsIndexed = true;
}

u32 BIScoreTable::RowOf(BIBrick* brick)
{
    IndexRows();
    const auto found = rows.find(brick);
    if (found != rows.end())
        return found->second;
    const u32 row = static_cast<u32>(bricks.size());
    bricks.push_back(brick);
    measures.push_back(Measure(brick));
    scores.push_back(0.0f);
    written.push_back(0);
    rows.emplace(brick, row);
    // The rows no longer match the set, so the next Take lays them out anew.
    taken = nullptr;
    return row;
}

} // namespace VARO
