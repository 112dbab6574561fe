#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector3.h"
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
    // Starts a new rating: the candidates become the rows, in set order, and no score is
    // entered. A brick that was a row before keeps its measures, which a brick never changes,
    // so a table kept from step to step measures only the bricks new to it.
    u32 Renew(const BIBrick::BrickSet& candidates);
    u32 GetSize() const { return static_cast<u32>(bricks.size()); }
    BIBrick* GetBrick(u32 row) const { return bricks[row]; }
    // The row's brick measures, read once when the row is made: every strategy asks them of
    // every candidate at every step.
    const Vector3& GetLowCorner(u32 row) const { return measures[row].lowCorner; }
    const Vector3& GetCentre(u32 row) const { return measures[row].centre; }
    bool IsSubstep(u32 row) const { return measures[row].kind == BIBrick::SubstepKind; }
    bool IsPrimitive(u32 row) const { return measures[row].kind == BIBrick::PrimitiveKind; }
    u32 GetSerial(u32 row) const { return measures[row].serial; }
    // Enters the row.
    float& At(u32 row)
    {
        if (!written[row])
        {
            written[row] = 1;
            ++entered;
        }
        return scores[row];
    }
    float& operator[](BIBrick* brick);
    bool Contains(BIBrick* brick);
    // Whether no score was entered.
    bool IsEmpty() const { return entered == 0; }

private:
    struct Measures
    {
        Vector3 lowCorner;
        Vector3 centre;
        u32 kind = 0;
        u32 serial = 0;
    };
    static Measures Measure(BIBrick* brick);
    // The candidates as rows with nothing entered, measured anew only where they were no row.
    void MakeRows(const BIBrick::BrickSet& candidates);
    u32 RowOf(BIBrick* brick);
    void IndexRows();

    std::vector<BIBrick*> bricks;
    std::vector<Measures> measures;
    // How many rows from the first follow the order of the set they were made from.
    u32 orderedRows = 0;
    // The rows being made, kept for their room.
    std::vector<BIBrick*> madeBricks;
    std::vector<Measures> madeMeasures;
    std::vector<float> scores;
    std::vector<u8> written;
    // Made on the first call by brick: a step's scoring names none.
    std::unordered_map<BIBrick*, u32> rows;
    bool rowsIndexed = true;
    const BIBrick::BrickSet* taken = nullptr;
    u32 entered = 0;
};

} // namespace VARO
