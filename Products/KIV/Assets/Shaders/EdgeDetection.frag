#version 120
// Edges as dark lines on white: where the normal turns (a crease), where the
// depth jumps (a silhouette or a step) and where the model meets the background.
// The depth buffer's values run linearly across any plane, so their second
// difference is zero on flat surfaces, however steeply seen, and large at a step.
uniform sampler2D NormalMap;
uniform sampler2D DepthMap;
// The target's size in pixels.
uniform float pixelSizeX;
uniform float pixelSizeY;

const vec3 kPaper = vec3(1.0);
const vec3 kInk = vec3(0.12, 0.13, 0.15);

// 1 - cos of the angle between the normals: a bend of 25 degrees starts a line.
float Crease(vec4 centre, vec4 other)
{
    if (abs(centre.a - other.a) > 0.5)
        return 1.0;
    if (centre.a < 0.5)
        return 0.0;
    vec3 a = normalize(centre.rgb * 2.0 - 1.0);
    vec3 b = normalize(other.rgb * 2.0 - 1.0);
    return smoothstep(0.09, 0.2, 1.0 - dot(a, b));
}

// The second difference of the depth across the pixel, as a share of the
// pixel's distance (1 - depth shrinks as the distance grows).
float Step(float before, float centre, float after)
{
    if (centre >= 1.0 || before >= 1.0 || after >= 1.0)
        return 0.0;
    float bend = abs(before + after - 2.0 * centre) / max(1.0 - centre, 1.0e-7);
    return smoothstep(0.004, 0.012, bend);
}

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 dx = vec2(1.0 / pixelSizeX, 0.0);
    vec2 dy = vec2(0.0, 1.0 / pixelSizeY);

    vec4 normal = texture2D(NormalMap, uv);
    float crease = max(max(Crease(normal, texture2D(NormalMap, uv + dx)), Crease(normal, texture2D(NormalMap, uv - dx))),
                       max(Crease(normal, texture2D(NormalMap, uv + dy)), Crease(normal, texture2D(NormalMap, uv - dy))));

    float depth = texture2D(DepthMap, uv).r;
    float jump = max(Step(texture2D(DepthMap, uv - dx).r, depth, texture2D(DepthMap, uv + dx).r),
                     Step(texture2D(DepthMap, uv - dy).r, depth, texture2D(DepthMap, uv + dy).r));

    gl_FragColor = vec4(mix(kPaper, kInk, max(crease, jump)), 1.0);
}
