/*
 * Holds the table of cube-corner directions and builds the standard positions from it, so both
 * share one index order.
 */
#include "KIVLib/BuildingInstructions/BICameraPosition.h"

namespace VARO {

namespace {

constexpr u32 kStandardPositionCount = 8;

} // namespace

Vector3 BICameraPosition::GetCameraDirection(u32 index)
{
    static const Vector3 directions[kStandardPositionCount] = {
        Vector3(1, 1, 1),   Vector3(1, 1, -1),   Vector3(-1, 1, -1),  Vector3(-1, 1, 1),
        Vector3(1, -1, 1),  Vector3(1, -1, -1),  Vector3(-1, -1, -1), Vector3(-1, -1, 1),
    };
    // The remainder keeps the read inside the table: index 10 gives entry 2, (-1, 1, -1).
    return directions[index % kStandardPositionCount];
}

BasicArray<BICameraPosition> BICameraPosition::MakeStandardPositions()
{
    BasicArray<BICameraPosition> positions;
    for (u32 i = 0; i < kStandardPositionCount; ++i)
    {
        // The vector is passed on at its full length, the square root of 3.
        const Vector3 direction = GetCameraDirection(i);
        positions.Append(BICameraPosition(direction, direction.y >= 0.0f ? 1 : 0));
    }
    return positions;
}

} // namespace VARO
