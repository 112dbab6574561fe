#version 120
// ShinySteel.frag's lighting on a brick with rounded edges.
// Across the rounding band the normal bends from the face towards the averaged
// normal of the edge; blue.png (Texture0) holds that bend along the band, red.png
// (Texture1) the extra light the crest catches, magenta.png (Texture2) the thin
// shade that keeps an edge readable between bricks of one colour. An empty
// texture unit reads as 0: no bend, no crest, no shade.
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform sampler2D Texture2;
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
    float bend = texture2D(Texture0, vec2(band, 0.5)).b;
    return normalize(mix(faceNormal, edgeNormal, bend));
}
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

    float keyDiffuse = max(dot(normal, key), 0.0);
    vec3 reflected = reflect(-toEye, normal);
    float horizon = smoothstep(-0.25, 0.35, reflected.y);
    vec3 environment = mix(vec3(0.22, 0.21, 0.20), vec3(0.95, 0.97, 1.0), horizon);

    vec3 body = DiffuseColor.rgb * (0.18 + AmbientColor.rgb * 0.1 + 0.45 * keyDiffuse);
    vec3 mirror = environment * mix(vec3(1.0), DiffuseColor.rgb, 0.6) * 0.55;
    float exponent = max(Shininess, 40.0);
    float highlight = keyDiffuse > 0.0 ? pow(max(dot(normal, normalize(key + toEye)), 0.0), exponent) : 0.0;

    gl_FragColor = vec4(body + mirror + SpecularColor.rgb * highlight + EmissiveColor.rgb, DiffuseColor.a);
    gl_FragColor.rgb = gl_FragColor.rgb * (1.0 - texture2D(Texture2, vec2(band, 0.5)).r) +
                       vec3(texture2D(Texture1, vec2(band, 0.5)).r);
}
