#include "SceneryImages/CubeFace.h"

namespace CubeFace {

Direction Through(int face, double across, double down)
{
    // Each face's corners run from texture (0, 0) at its third corner to (1, 1) at its first.
    const double a = 2.0 * across - 1.0;
    const double d = 2.0 * down - 1.0;
    switch (face)
    {
    case 0: // z = -1
        return {a, -d, -1.0};
    case 1: // z = +1
        return {-a, -d, 1.0};
    case 2: // x = -1
        return {-1.0, -d, -a};
    case 3: // x = +1
        return {1.0, -d, a};
    case 4: // y = +1
        return {a, 1.0, -d};
    default: // y = -1
        return {a, -1.0, d};
    }
}

} // namespace CubeFace
