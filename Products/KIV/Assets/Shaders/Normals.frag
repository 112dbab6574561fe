#version 120
varying vec3 eyeNormal;

// include SceneNormal.glsl

void main()
{
    gl_FragColor = EncodedNormal(eyeNormal);
}
