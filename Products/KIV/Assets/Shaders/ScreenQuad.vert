#version 120
// The post-processing passes draw one screen quad. Set 0 addresses the scene's
// targets; set 1, where an effect sets it, runs from (0, 0) at the view's top
// left to (1, 1) at its bottom right.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_MultiTexCoord1;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
