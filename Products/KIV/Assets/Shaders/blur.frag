#version 120
// Lays the occlusion over the scene. The occlusion is averaged over the 4 x 4
// pixels that one tile of random vectors covers, which removes the tile's
// pattern, but only across pixels at about the same depth: a crease's shadow
// does not bleed over a silhouette onto what lies behind it.
uniform sampler2D ScreenMap;
uniform sampler2D SsaoMap;
uniform sampler2D DepthMap;
uniform vec2 screen_size;
uniform float near;
uniform float far;

// include SceneDepth.glsl

// Depth difference, as a share of the distance (plus a twentieth of a unit for
// the steps of a slanted face), at which a neighbour stops counting.
const float kDepthTolerance = 0.02;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec4 scene = texture2D(ScreenMap, uv);
    float depth = texture2D(DepthMap, uv).r;
    if (IsBackground(depth)) {
        gl_FragColor = scene;
        return;
    }
    float ahead = EyeDistance(depth);
    float tolerance = kDepthTolerance * ahead + 0.05;
    vec2 texel = 1.0 / screen_size;
    vec3 light = vec3(0.0);
    float weights = 0.0;
    for (int y = -2; y < 2; ++y) {
        for (int x = -2; x < 2; ++x) {
            vec2 at = uv + vec2(float(x), float(y)) * texel;
            float difference = abs(EyeDistance(texture2D(DepthMap, at).r) - ahead);
            float weight = 1.0 - smoothstep(0.5 * tolerance, tolerance, difference);
            light += weight * texture2D(SsaoMap, at).rgb;
            weights += weight;
        }
    }
    gl_FragColor = vec4(scene.rgb * light / weights, scene.a);
}
