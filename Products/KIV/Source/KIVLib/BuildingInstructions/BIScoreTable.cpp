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
    bricks.clear();
    bricks.reserve(count);
    for (BIBrick* candidate : candidates)
        bricks.push_back(candidate);
    scores.assign(count, 0.0f);
    written.assign(count, false);
    rows.clear();
    rowsIndexed = false;
    entered = 0;
    for (const auto& [brick, score] : named)
        (*this)[brick] = score;
    taken = &candidates;
    return count;
}

float& BIScoreTable::At(u32 row)
{
    if (!written[row])
    {
        written[row] = true;
        ++entered;
    }
    return scores[row];
}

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
    scores.push_back(0.0f);
    written.push_back(false);
    rows.emplace(brick, row);
    taken = nullptr;
    return row;
}

} // namespace VARO
