// Rounded edges, from the data REBrick.vert passes on: across the rounding band the
// normal bends from the face towards the averaged normal of the edge.
varying vec3 eyeEdgeNormal;
varying vec3 edgeDistance;
varying float edgeRadius;

// 0 on the edge, 1 where the rounding meets the flat face.
float BandPosition()
{
    float nearest = min(min(edgeDistance.x, edgeDistance.y), edgeDistance.z);
    return edgeRadius > 0.0 ? clamp(nearest / edgeRadius, 0.0, 1.0) : 1.0;
}

vec3 RoundedNormal(vec3 faceNormal, float bend)
{
    // A corner without an averaged edge normal (a mesh read without its round-edge
    // blocks) keeps its face normal; normalizing nothing would light the pixel black.
    if (dot(eyeEdgeNormal, eyeEdgeNormal) < 1.0e-12)
        return faceNormal;
    vec3 edgeNormal = normalize(eyeEdgeNormal);
    if (!gl_FrontFacing)
        edgeNormal = -edgeNormal;
    return normalize(mix(faceNormal, edgeNormal, bend));
}
