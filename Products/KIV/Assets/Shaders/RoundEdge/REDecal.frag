#version 120
// Decal.frag's lighting on a brick with rounded edges.
// Across the rounding band the normal bends from the face towards the averaged
// normal of the edge. Texture0 is the decal picture here.
varying vec3 eyeEdgeNormal;
varying vec3 edgeDistance;
varying float edgeRadius;

float BandPosition()
{
    float nearest = min(min(edgeDistance.x, edgeDistance.y), edgeDistance.z);
    return edgeRadius > 0.0 ? clamp(nearest / edgeRadius, 0.0, 1.0) : 1.0;
}

vec3 RoundedNormal(vec3 faceNormal, float band)
{
    // A corner without an averaged edge normal (a mesh read without its round-edge
    // blocks) keeps its face normal; normalizing nothing would light the pixel black.
    if (dot(eyeEdgeNormal, eyeEdgeNormal) < 1.0e-12)
        return faceNormal;
    vec3 edgeNormal = normalize(eyeEdgeNormal);
    if (!gl_FrontFacing)
        edgeNormal = -edgeNormal;
    float bend = 1.0 - band * band;
    return normalize(mix(faceNormal, edgeNormal, bend));
}
uniform sampler2D Texture0;
uniform vec4 AmbientColor;
uniform vec4 DiffuseColor;
uniform vec4 SpecularColor;
uniform vec4 EmissiveColor;
uniform float Shininess;
varying vec3 eyePosition;
varying vec3 eyeNormal;

const vec3 keyDirection = vec3(-0.45, 0.75, 0.48);

void main()
{
    vec3 normal = normalize(eyeNormal);
    if (!gl_FrontFacing)
        normal = -normal;
    float band = BandPosition();
    normal = RoundedNormal(normal, band);
    vec3 toEye = normalize(-eyePosition);
    vec3 key = normalize(keyDirection);
    vec4 picture = texture2D(Texture0, gl_TexCoord[0].st);

    float keyDiffuse = max(dot(normal, key), 0.0);
    float sky = 0.5 + 0.5 * normal.y;
    vec3 light = vec3(0.30 + AmbientColor.rgb * 0.2) * mix(0.75, 1.0, sky) + 0.85 * keyDiffuse;
    float highlight = keyDiffuse > 0.0 ? pow(max(dot(normal, normalize(key + toEye)), 0.0), max(Shininess, 24.0)) : 0.0;

    vec3 colour = picture.rgb * DiffuseColor.rgb * light + SpecularColor.rgb * 0.4 * highlight + EmissiveColor.rgb;
    gl_FragColor = vec4(colour, picture.a * DiffuseColor.a);
}
