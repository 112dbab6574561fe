#pragma once

#include "Base/Types.h"

namespace VARO {

// The type of a ZOK chunk, a pair of numbers compared as a pair. (0, 0)
// names no real type: in a search it stands for any type.
struct ChunkType
{
    u16 first = 0;
    u16 second = 0;

    bool operator==(const ChunkType& other) const = default;
    bool IsAny() const { return first == 0 && second == 0; }
    // Whether a chunk of this type is found by a search for `wanted`.
    bool Matches(const ChunkType& wanted) const { return wanted.IsAny() || *this == wanted; }
};

} // namespace VARO
