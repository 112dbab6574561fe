// Eye-space normals, facing the eye, stored as n * 0.5 + 0.5 with alpha 1: the
// float target keeps them exact for the passes that read them, and shown as
// they are they read as colours (facing the eye light blue, up light green,
// right pink). The cleared background has alpha 0.
vec4 EncodedNormal(vec3 eyeNormal)
{
    vec3 n = dot(eyeNormal, eyeNormal) > 0.0 ? normalize(eyeNormal) : vec3(0.0, 0.0, 1.0);
    if (!gl_FrontFacing)
        n = -n;
    return vec4(n * 0.5 + 0.5, 1.0);
}
