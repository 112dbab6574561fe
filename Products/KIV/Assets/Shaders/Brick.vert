#version 120
// Bricks drawn from ordinary vertex buffers: lighting is done per pixel in eye space.
varying vec3 eyePosition;
varying vec3 eyeNormal;

void main()
{
    vec4 position = gl_ModelViewMatrix * gl_Vertex;
    eyePosition = position.xyz;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ProjectionMatrix * position;
}
