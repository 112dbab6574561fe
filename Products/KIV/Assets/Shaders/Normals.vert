#version 120
// The scene's meshes a second time, for their normals. The position is computed
// exactly as Brick.vert does, so every pixel passes the depth test against the
// depth the scene left.
varying vec3 eyeNormal;

void main()
{
    vec4 position = gl_ModelViewMatrix * gl_Vertex;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    gl_Position = gl_ProjectionMatrix * position;
}
