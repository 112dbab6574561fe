#version 120
// Bricks drawn from ordinary vertex buffers: lighting is done per pixel in eye space.
// A normal's length tells how open its surface is to light: 1 in the open, less on the
// bevels where two bricks meet, which the fragment shaders draw that much darker.
//
// Many copies of one buffer are drawn in one call: each copy's placement comes in as three
// rows (mesh to world, translation in w), and the model-view matrix is then the view alone.
// A buffer drawn on its own gets the identity's rows as constant values.
attribute vec4 instanceRowX;
attribute vec4 instanceRowY;
attribute vec4 instanceRowZ;
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying float openness;

void main()
{
    vec4 placed = vec4(dot(instanceRowX, gl_Vertex), dot(instanceRowY, gl_Vertex), dot(instanceRowZ, gl_Vertex),
                       gl_Vertex.w);
    // Placements only turn and move, so their rows turn normals as well.
    vec3 placedNormal =
        vec3(dot(instanceRowX.xyz, gl_Normal), dot(instanceRowY.xyz, gl_Normal), dot(instanceRowZ.xyz, gl_Normal));
    vec4 position = gl_ModelViewMatrix * placed;
    eyePosition = position.xyz;
    eyeNormal = gl_NormalMatrix * placedNormal;
    // A mesh without normals sends none: it stays in the open.
    float normalLength = length(gl_Normal);
    openness = normalLength > 0.01 ? min(normalLength, 1.0) : 1.0;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ProjectionMatrix * position;
}
