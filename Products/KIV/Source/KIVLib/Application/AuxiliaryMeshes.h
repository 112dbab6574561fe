#pragma once

#include "Base/Color.h"
#include "Base/RefPointer.h"

namespace VARO {

class Material;
class Render;
class SingleMesh;

// Three lines from the origin along x, y and z, one unit long, each in its own colour
// (per vertex); null when the buffer cannot be made.
RefPointer<SingleMesh> CreateAxesMesh(Render* render, const Color& x, const Color& y, const Color& z,
                                      Material* material);
// The twelve edges of the cube from (0, 0, 0) to (1, 1, 1) in one colour; null when the
// buffer cannot be made.
RefPointer<SingleMesh> CreateWireCubeMesh(Render* render, const Color& color, Material* material);

} // namespace VARO
