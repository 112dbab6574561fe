#version 120
// Bricks drawn from ordinary vertex buffers: lighting is done per pixel in eye space.
// A normal's length tells how open its surface is to light: 1 in the open, less on the
// bevels where two bricks meet, which the fragment shaders draw that much darker.
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying float openness;

void main()
{
    vec4 position = gl_ModelViewMatrix * gl_Vertex;
    eyePosition = position.xyz;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    // A mesh without normals sends none: it stays in the open.
    float normalLength = length(gl_Normal);
    openness = normalLength > 0.01 ? min(normalLength, 1.0) : 1.0;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ProjectionMatrix * position;
}
