#pragma once

#include "Base/Color.h"
#include "Base/RefPointer.h"

namespace VARO {

class Material;
class Render;
class SingleMesh;
class VertexBuffer;

// The small coloured shapes that tools and the building view draw: a unit wire
// cube, a flat triangle on the unit circle and three unit axes. Each buffer is
// made by the renderer's object factory; every function answers null when the
// factory makes none.
RefPointer<VertexBuffer> CreateWireCubeVertexBuffer(Render* render, const Color& colour, bool dynamic);
RefPointer<VertexBuffer> CreateTriangleVertexBuffer(Render* render, const Color& colour);
RefPointer<VertexBuffer> CreateAxesVertexBuffer(Render* render, const Color& x, const Color& y, const Color& z, bool dynamic);

RefPointer<SingleMesh> CreateWireCubeMesh(Render* render, const Color& colour, Material* material, bool dynamic);
RefPointer<SingleMesh> CreateTriangleMesh(Render* render, const Color& colour, Material* material);
RefPointer<SingleMesh> CreateAxesMesh(Render* render, const Color& x, const Color& y, const Color& z,
                                      Material* material, bool dynamic);

} // namespace VARO
