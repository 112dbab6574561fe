#pragma once

#include "Base/String.h"
#include "Render/OpenGLRender/GeometryAccum.h"

namespace VARO {

class BrickGeometry;
class Primitive;

// Hands a design's brick geometry to geometry accumulation. The import points
// into the geometry, which must live as long as the accumulation keeps it.
class BrickGeometryImport
{
public:
    static GeometryAccum::ImportGeometry MakeImportGeometry(const BrickGeometry& geometry);
    // The design as one mesh under its design ID; its patch tests may name the
    // fields of the primitive's first bone.
    static bool AddDesign(GeometryAccum& accum, const Primitive& primitive, const BrickGeometry& geometry,
                          String& error);
};

} // namespace VARO
