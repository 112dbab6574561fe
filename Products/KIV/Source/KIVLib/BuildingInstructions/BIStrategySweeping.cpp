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
    for (BIBrick* candidate : candidates)
    {
        const Vector3 corner = candidate->GetReferencePoint(0);
        lowest.x = std::min(lowest.x, corner.x);
        lowest.z = std::min(lowest.z, corner.z);
        highest.x = std::max(highest.x, corner.x);
        highest.z = std::max(highest.z, corner.z);
    }
    const float rangeX = highest.x - lowest.x;
    const float rangeZ = highest.z - lowest.z;
    for (BIBrick* candidate : candidates)
    {
        const Vector3 corner = candidate->GetReferencePoint(0);
        const float fx = std::fabs(rangeX) >= 0.00001f ? (corner.x - lowest.x) / rangeX : 0.0f;
        const float fz = std::fabs(rangeZ) >= 0.00001f ? (corner.z - lowest.z) / rangeZ : 0.0f;
        AddScore(table, candidate, (fx + fz) * 0.5f);
    }
}

} // namespace VARO
