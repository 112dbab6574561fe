#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

// One entry of the table that ApplyPointMarks reads through each grid point's mark index.
struct ConnectionPointMark
{
    u8 valid = 0;
    u32 mark = 0;
};

using ConnectionPointMarkTable = BasicArray<ConnectionPointMark>;

} // namespace VARO
