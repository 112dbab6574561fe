#pragma once

#include "Base/RefPointer.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickMesh/BrickMesh.h"

namespace VARO {

// A brick geometry object (positions, normals, indices) holding the mesh, ready for
// BrickGeometry::Write to a ".g" file.
RefPointer<BrickGeometry> ToBrickGeometry(const BrickMesh& mesh);

// The positions, normals and indices of a geometry object; a geometry without normals gets
// per-face normals from its triangles' winding.
BrickMesh FromBrickGeometry(const BrickGeometry& geometry);

} // namespace VARO
