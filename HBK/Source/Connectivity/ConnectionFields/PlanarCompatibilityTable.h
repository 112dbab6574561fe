#pragma once

#include "Base/Types.h"

namespace VARO {

// The process-wide table of what two grid point types at the same place do (a
// ConnectionResult), and the two flags of each point type.
class PlanarCompatibilityTable
{
public:
    static constexpr u32 PointTypeCount = 38;

    // Writes every entry; calling it again writes the same values.
    static void Initialize();

    // Types outside the table never interact.
    static u32 Get(u32 typeA, u32 typeB);
    // Flag A: the point is counted in its field's free count and can take a mate.
    static bool IsCounted(u32 type);
    // Flag B: the point can be picked.
    static bool IsPickable(u32 type);
};

} // namespace VARO
