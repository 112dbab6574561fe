#pragma once

#include "BrickDatabase/BrickGeometry.h"

namespace VARO {

// The round-edge blocks the round-edge shaders read, for a triangle list.
//
// Each triangle corner gets one data texel (four words, stored as float bits):
// words 0 to 2 are the corner's share of the distance to the triangle's edge
// opposite corner 0, 1 and 2 (the corner's height over that edge for the
// opposite corner, 0 for the other two), so that interpolated over the triangle
// they give each pixel's distance to each edge; an edge that is not a crease
// carries kNoEdgeDistance at all three corners. Word 3 is the rounding radius.
// The corner's vector is the angle-weighted average of the face normals around
// its position: on a crease it is what both faces bend towards, so the two
// sides meet with one normal. Equal texels and vectors are stored once.
class RoundEdges
{
public:
    static constexpr float kDefaultRadius = 0.04f;
    static constexpr float kNoEdgeDistance = 1000.0f;
    // Faces meeting at more than this angle (degrees) make a crease.
    static constexpr float kCreaseAngle = 30.0f;

    // Sets the round-edge data and vectors of geometry; indices that do not name
    // a vertex and degenerate triangles get flat texels.
    static void Add(BrickGeometry& geometry, float radius = kDefaultRadius);
};

} // namespace VARO
