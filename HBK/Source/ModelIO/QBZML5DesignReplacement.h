#pragma once

#include "Base/Types.h"

namespace VARO {

// Designs that later brick sets replaced by another number: a file of an older set is read
// with today's designs.
class QBZML5DesignReplacement
{
public:
    // The design that replaces an outdated one, or the design itself.
    static u32 Replace(u32 designID);

    // Whether the design replaces an outdated one.
    static bool IsReplacement(u32 designID);
};

} // namespace VARO
