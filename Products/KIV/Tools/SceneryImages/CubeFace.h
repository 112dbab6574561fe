#pragma once

#include <array>

// The skybox's cube, seen from its centre: face k shows picture k + 1 of a background. The
// texture coordinates the skybox gives each face's corners fix which way a picture lies on
// its face: across the picture (column) and down it (row), each from 0 to 1.
namespace CubeFace {

constexpr int Count = 6;

using Direction = std::array<double, 3>;

// The direction from the centre through the point at (across, down) of face `face`, not of
// unit length.
Direction Through(int face, double across, double down);

} // namespace CubeFace
