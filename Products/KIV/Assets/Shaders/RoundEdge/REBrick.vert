#version 120
// Round-edge bricks: every corner arrives as texel coordinates. gl_Vertex.xy
// addresses the corner's position (its normal is the next texel) in
// VertexTexture, gl_MultiTexCoord3 its averaged normal, gl_MultiTexCoord2 its
// round-edge texel. x of the vertex and data coordinates is a column, turned
// into a texture coordinate by the texel offsets; every other coordinate
// counts 1/16384ths of the texture.
//
// A round-edge texel holds, for the triangle the corner belongs to, the
// corner's share of the distances to the triangle's three edges (rgb) and the
// rounding radius (a). Interpolated across the triangle, rgb becomes the
// distance of each pixel to each rounded edge; an edge that is not rounded
// carries a large distance at all three corners.
uniform sampler2D VertexTexture;
uniform sampler2D PackedAverageNormalTexture;
uniform sampler2D PackedRoundEdgeDataTexture;
uniform float vertexNormalTexelOffset;
uniform float packedRedTexelOffset;
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec3 eyeEdgeNormal;
varying vec3 edgeDistance;
varying float edgeRadius;

const float fraction = 1.0 / 16384.0;

void main()
{
    vec2 vertexTexel = vec2((gl_Vertex.x + 0.5) * vertexNormalTexelOffset, (gl_Vertex.y + 0.5) * fraction);
    vec3 position = texture2DLod(VertexTexture, vertexTexel, 0.0).xyz;
    vec3 normal = texture2DLod(VertexTexture, vertexTexel + vec2(vertexNormalTexelOffset, 0.0), 0.0).xyz;
    vec3 averageNormal = texture2DLod(PackedAverageNormalTexture, (gl_MultiTexCoord3.xy + 0.5) * fraction, 0.0).xyz;
    vec2 dataTexel = vec2((gl_MultiTexCoord2.x + 0.5) * packedRedTexelOffset, (gl_MultiTexCoord2.y + 0.5) * fraction);
    vec4 data = texture2DLod(PackedRoundEdgeDataTexture, dataTexel, 0.0);

    vec4 eye = gl_ModelViewMatrix * vec4(position, 1.0);
    eyePosition = eye.xyz;
    eyeNormal = gl_NormalMatrix * normal;
    eyeEdgeNormal = gl_NormalMatrix * averageNormal;
    edgeDistance = data.rgb;
    edgeRadius = data.a;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ProjectionMatrix * eye;
}
