#include "Connectivity/GridPointShape.h"

namespace VARO::GridPointShape {

u32 ConfigurationAfterDisconnect(u32 pointType, u32 flags)
{
    // Three point types have a shape of their own, whatever their flags say.
    switch (pointType)
    {
    case 30:
        return 5;
    case 31:
        return 6;
    case 36:
        return 7;
    default:
        break;
    }
    if (flags & ShapeFlagA)
        return 2;
    if (flags & ShapeFlagB)
        return 3;
    if (flags & ShapeFlagC)
        return 4;
    return 1;
}

} // namespace VARO::GridPointShape
