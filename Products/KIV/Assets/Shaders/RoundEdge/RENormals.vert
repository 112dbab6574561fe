#version 120
// The normals of round-edge bricks: position and normal of each corner come
// from VertexTexture as in REBrick.vert (the position computed the same way, so
// the pixels pass the depth test against the scene's depth).
uniform sampler2D VertexTexture;
uniform float vertexNormalTexelOffset;
varying vec3 eyeNormal;

const float fraction = 1.0 / 16384.0;

void main()
{
    vec2 vertexTexel = vec2((gl_Vertex.x + 0.5) * vertexNormalTexelOffset, (gl_Vertex.y + 0.5) * fraction);
    vec3 position = texture2DLod(VertexTexture, vertexTexel, 0.0).xyz;
    vec3 normal = texture2DLod(VertexTexture, vertexTexel + vec2(vertexNormalTexelOffset, 0.0), 0.0).xyz;
    vec4 eye = gl_ModelViewMatrix * vec4(position, 1.0);
    eyeNormal = gl_NormalMatrix * normal;
    gl_Position = gl_ProjectionMatrix * eye;
}
