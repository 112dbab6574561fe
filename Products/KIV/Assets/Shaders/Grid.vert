#version 120
// The floor grid's lines: their own colour, and how far ahead of the eye they lie.
// The distance rides in the first texture coordinate's x, y and q, the components
// the interface's fixed-function drawing interpolates: a software driver then sets
// up the grid's triangles with the program it already built for the interface
// instead of building one more before the first frame.
void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    // Signed, so a line running from far ahead to behind the eye fades correctly
    // after clipping.
    float ahead = -eye.z;
    gl_TexCoord[0] = vec4(ahead, ahead, 0.0, ahead);
    gl_FrontColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * eye;
}
