#pragma once

#include "Base/Types.h"

namespace VARO {

// Where each design lies in the frame of its LDraw part file, measured by laying our shape
// over the part's: a point p of the design (our units, our axes) is the point
// R * (25 p) + t of the LDraw part (LDraw units, LDraw axes with y down).
class LDrawFrames
{
public:
    struct Frame
    {
        u32 designID;
        // Row-major; column j is where our axis j points in LDraw axes.
        s8 rotation[9];
        float translation[3];
    };

    // The measured frame of a design; null for a design measured against no LDraw part.
    static const Frame* Find(u32 designID);
};

} // namespace VARO
