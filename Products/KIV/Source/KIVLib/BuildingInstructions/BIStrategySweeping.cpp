/*
 * Scores each candidate by where its low corner lies along x and z within the spread of all
 * candidates, using one pass to find the extremes and a second to add the scores.
 */
#include "KIVLib/BuildingInstructions/BIStrategySweeping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VARO {

void BIStrategySweeping::RateRemoval(const BIBrick::BrickSet& candidates, const EventList&, BIPlacementScene*,
                                     BIScoreTable& table)
{
    if (candidates.IsEmpty())
        return;
    Vector3 lowest(std::numeric_limits<float>::max(), 0.0f, std::numeric_limits<float>::max());
    Vector3 highest(std::numeric_limits<float>::lowest(), 0.0f, std::numeric_limits<float>::lowest());
    const u32 count = table.Take(candidates);
    for (u32 row = 0; row < count; ++row)
    {
        const Vector3& corner = table.GetLowCorner(row);
        lowest.x = std::min(lowest.x, corner.x);
        lowest.z = std::min(lowest.z, corner.z);
        highest.x = std::max(highest.x, corner.x);
        highest.z = std::max(highest.z, corner.z);
    }
    const float rangeX = highest.x - lowest.x;
    const float rangeZ = highest.z - lowest.z;
    for (u32 row = 0; row < count; ++row)
    {
        const Vector3& corner = table.GetLowCorner(row);
        // An axis on which the corners hardly differ gives 0 instead of a division by almost
        // nothing. With corners at x 0, 5 and 10 and one shared z, the scores added are 0, 0.25
        // and 0.5.
        const float fx = std::fabs(rangeX) >= 0.00001f ? (corner.x - lowest.x) / rangeX : 0.0f;
        const float fz = std::fabs(rangeZ) >= 0.00001f ? (corner.z - lowest.z) / rangeZ : 0.0f;
        AddScoreAt(table, row, (fx + fz) * 0.5f);
    }
}

} // namespace VARO
