#version 120
// Positions come from the vertex texture (unit 4), the colour from the
// round-edge data texture (unit 6); x of a texel coordinate is the column,
// y the row in 1/16384ths of the height.
uniform sampler2D VertexTexture;
uniform sampler2D DataTexture;
uniform vec2 VertexTextureSize;
uniform vec2 DataTextureSize;
varying vec4 colour;

vec2 TexelCentre(vec2 texel, vec2 size)
{
    return vec2((texel.x + 0.5) / size.x, texel.y / 16384.0 + 0.5 / size.y);
}

void main()
{
    vec3 position = texture2DLod(VertexTexture, TexelCentre(gl_Vertex.xy, VertexTextureSize), 0.0).xyz;
    colour = texture2DLod(DataTexture, TexelCentre(gl_MultiTexCoord2.xy, DataTextureSize), 0.0);
    gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 1.0);
}
