#pragma once

#include "Base/String.h"
#include "Base/Types.h"
#include "Storage/Attributes.h"
#include "Storage/Times.h"

namespace VARO {

// One entry of a directory listing.
struct Descriptor
{
    String name;
    Attributes attributes = 0;
    Times times;
    u64 size = 0;

    // Listings are ordered by name without case, so names that differ only in
    // case are one entry.
    bool operator<(const Descriptor& other) const { return name.LessNoCase(other.name); }
};

} // namespace VARO
