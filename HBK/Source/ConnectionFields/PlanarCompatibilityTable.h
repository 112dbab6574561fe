#pragma once

#include "Base/Types.h"

#include <initializer_list>

namespace VARO {

namespace PlanarPointTypes {

// One bit per point type in the set.
constexpr u64 Bits(std::initializer_list<u32> types)
{
    u64 bits = 0;
    for (u32 type : types)
        bits |= u64(1) << type;
    return bits;
}

} // namespace PlanarPointTypes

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
    static bool IsCounted(u32 type) { return HasFlag(CountedTypes, type); }
    // Flag B: the point can be picked.
    static bool IsPickable(u32 type) { return HasFlag(PickableTypes, type); }

private:
    // The flags are bits read inline: a grid asks for every point it lays out.
    static_assert(PointTypeCount <= 64, "one bit per point type");
    static constexpr u64 AllTypes = (u64(1) << PointTypeCount) - 1;
    static constexpr u64 CountedTypes = AllTypes & ~PlanarPointTypes::Bits({10, 18, 22, 23, 24, 29, 35});
    static constexpr u64 PickableTypes = AllTypes & ~PlanarPointTypes::Bits({10, 16, 22, 23, 24, 29});

    static bool HasFlag(u64 types, u32 type) { return type < PointTypeCount && ((types >> type) & 1) != 0; }
};

} // namespace VARO
