#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"

namespace VARO {

class BrickGeometry;
class Primitive;
class Render;
class VertexBuffer;

// The vertex buffer of one placed flexible part: its mesh skinned by the
// part's bone transforms (one per bone, in the design's bone order). With
// round edges loaded the buffer carries the round-edge blocks and is drawn by
// the round-edge shaders; otherwise it is an ordinary client-array buffer.

// Makes and fills the buffer; false, with `result` null, when the renderer
// makes none or the geometry does not hold together (an index, round-edge
// index or bone-weight record outside its data). Geometry comes from files,
// so everything is checked before it is used.
bool CreateRoundEdgeVertexBuffer(const Primitive* primitive, const BrickGeometry* geometry,
                                 const BasicArray<Matrix3D>& boneTransforms, Render* render, bool dynamic,
                                 RefPointer<VertexBuffer>& result);

// Skins the mesh again and stores positions and normals of every vertex;
// false when the buffer does not hold the geometry's vertex count.
bool UpdateSkinnedVertexBuffer(const Primitive* primitive, const BrickGeometry* geometry,
                               const BasicArray<Matrix3D>& boneTransforms, VertexBuffer* buffer);

// Per vertex the weighted sum of its position and normal under each
// influencing bone's transform times that bone's base matrix. Normals are
// not renormalized. A vertex without (usable) influences lands at the origin
// with a zero normal; influences on a bone without transform or base matrix,
// and records that leave the vertex block, count as none.
void ComputeSkinnedVertices(const Primitive* primitive, const BrickGeometry* geometry,
                            const BasicArray<Matrix3D>& boneTransforms, BasicArray<Vector3>& positions,
                            BasicArray<Vector3>& normals);

} // namespace VARO
