#version 120
// ShinyPlastic for the building guide's pictures: rounded edges, a brighter, flatter light.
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
const vec3 fillDirection = vec3(0.70, 0.10, 0.70);

void main()
{
    vec3 normal = normalize(eyeNormal);
    if (!gl_FrontFacing)
        normal = -normal;
    float band = BandPosition();
    normal = RoundedNormal(normal, band);
    vec3 toEye = normalize(-eyePosition);
    vec3 key = normalize(keyDirection);
    vec3 fill = normalize(fillDirection);

    float keyDiffuse = max(dot(normal, key), 0.0);
    float fillDiffuse = max(dot(normal, fill), 0.0);
    float sky = 0.5 + 0.5 * normal.y;
    vec3 ambient = mix(vec3(0.55, 0.52, 0.50), vec3(1.0, 1.0, 1.05), sky) * (0.30 + AmbientColor.rgb * 0.2);
    vec3 lit = DiffuseColor.rgb * (ambient + 0.85 * keyDiffuse * vec3(1.0, 0.98, 0.94) +
                                   0.22 * fillDiffuse * vec3(0.90, 0.95, 1.0));

    float exponent = max(Shininess, 24.0);
    vec3 halfway = normalize(key + toEye);
    float highlight = keyDiffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), exponent) : 0.0;
    // Plastic reflects a little more at grazing angles.
    float rim = pow(1.0 - max(dot(normal, toEye), 0.0), 4.0) * 0.12;
    vec3 specular = SpecularColor.rgb * (0.55 * highlight) + vec3(rim);

    gl_FragColor = vec4(lit + specular + EmissiveColor.rgb, DiffuseColor.a);
    gl_FragColor.rgb = gl_FragColor.rgb * (1.0 - texture2D(Texture2, vec2(band, 0.5)).r) +
                       vec3(texture2D(Texture1, vec2(band, 0.5)).r);
    // The guide's pictures favour the plain colour over the play of light.
    gl_FragColor.rgb = mix(gl_FragColor.rgb, DiffuseColor.rgb, 0.25);
}
