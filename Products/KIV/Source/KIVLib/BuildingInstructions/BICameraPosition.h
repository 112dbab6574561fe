#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

// A direction from the model's centre towards a camera of the building instructions, and
// whether it looks from above.
struct BICameraPosition
{
    BICameraPosition() = default;
    BICameraPosition(const Vector3& towardsCamera, u32 lookingFromAbove)
        : direction(towardsCamera), above(lookingFromAbove)
    {
    }

    // Eight corners of a cube, the four above first; any index counts modulo eight.
    static Vector3 GetCameraDirection(u32 index);
    // The eight directions in index order, each flagged when it looks from above.
    static BasicArray<BICameraPosition> MakeStandardPositions();

    // Not normalised.
    Vector3 direction;
    // 1 when direction.y is at or above 0, else 0.
    u32 above = 0;
};

} // namespace VARO
