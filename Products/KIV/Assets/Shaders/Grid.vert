#version 120
// The floor grid's lines: their own colour, and how far ahead of the eye they lie.
varying float ahead;

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    // Signed, so a line running from far ahead to behind the eye fades correctly
    // after clipping.
    ahead = -eye.z;
    gl_FrontColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * eye;
}
