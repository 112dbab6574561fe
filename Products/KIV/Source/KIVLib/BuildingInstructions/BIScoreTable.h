#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"

#include <unordered_map>
#include <vector>

namespace VARO {

// Scores per candidate brick. The strategies walk the candidates by position, in the order of
// the candidate set, so that a step's scoring is a pass over flat arrays; a brick named
// directly gets its own entry.
class BIScoreTable
{
public:
    // Makes the candidates the table's rows, in set order, unless they are already; rows
    // named before keep their scores.
    u32 Take(const BIBrick::BrickSet& candidates);
    u32 GetSize() const { return static_cast<u32>(bricks.size()); }
    BIBrick* GetBrick(u32 row) const { return bricks[row]; }
    // Enters the row.
    float& At(u32 row);
    float& operator[](BIBrick* brick);
    bool Contains(BIBrick* brick);
    // Whether no score was entered.
    bool IsEmpty() const { return entered == 0; }

private:
    u32 RowOf(BIBrick* brick);
    void IndexRows();

    std::vector<BIBrick*> bricks;
    std::vector<float> scores;
    std::vector<bool> written;
    // Made on the first call by brick: a step's scoring names none.
    std::unordered_map<BIBrick*, u32> rows;
    bool rowsIndexed = true;
    const BIBrick::BrickSet* taken = nullptr;
    u32 entered = 0;
};

} // namespace VARO
