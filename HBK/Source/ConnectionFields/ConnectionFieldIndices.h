#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

// One matched pair: a point index in the first field and one in the second.
struct ConnectionFieldIndex
{
    u32 first = 0;
    u32 second = 0;

    bool operator==(const ConnectionFieldIndex& other) const
    {
        return first == other.first && second == other.second;
    }
};

// Every matched point pair of a field pair, first field's index first. Line
// and point fields leave it empty: their single point is index 0.
class ConnectionFieldIndices : public BasicArray<ConnectionFieldIndex>
{
public:
    // Set by the axle and hinge tests when the two main axes point in opposite directions.
    u32 flipped = 0;
};

} // namespace VARO
