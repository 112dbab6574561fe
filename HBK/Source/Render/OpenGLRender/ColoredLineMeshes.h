#pragma once

#include "Base/Color.h"

namespace VARO {

class Material;
class Render;
class SingleMesh;
class VertexBuffer;

// The small coloured shapes that tools and the building view draw: a unit wire
// cube, a flat triangle on the unit circle and three unit axes. Each buffer is
// made by the renderer's object factory; every function answers null when the
// factory makes none. The results hold no reference yet: the caller's
// RefPointer takes the first.
VertexBuffer* CreateWireCubeVertexBuffer(Render* render, const Color& colour, bool dynamic);
VertexBuffer* CreateTriangleVertexBuffer(Render* render, const Color& colour);
VertexBuffer* CreateAxesVertexBuffer(Render* render, const Color& x, const Color& y, const Color& z, bool dynamic);

SingleMesh* CreateWireCubeMesh(Render* render, const Color& colour, Material* material, bool dynamic);
SingleMesh* CreateTriangleMesh(Render* render, const Color& colour, Material* material);
SingleMesh* CreateAxesMesh(Render* render, const Color& x, const Color& y, const Color& z, Material* material,
                           bool dynamic);

} // namespace VARO
