#version 120
// The wireframe overlay of a round-edge brick: positions from VertexTexture only.
uniform sampler2D VertexTexture;
uniform float vertexNormalTexelOffset;

void main()
{
    vec2 vertexTexel = vec2((gl_Vertex.x + 0.5) * vertexNormalTexelOffset, (gl_Vertex.y + 0.5) / 16384.0);
    vec3 position = texture2DLod(VertexTexture, vertexTexel, 0.0).xyz;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 1.0);
}
