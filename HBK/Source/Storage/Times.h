#pragma once

#include "Base/Types.h"

namespace VARO {

// Counts of 100-nanosecond intervals since 1 January 1601; 0 is "no time".
struct Times
{
    u64 creationTime = 0;
    u64 modificationTime = 0;
    u64 accessTime = 0;

    bool operator==(const Times& other) const = default;
};

} // namespace VARO
