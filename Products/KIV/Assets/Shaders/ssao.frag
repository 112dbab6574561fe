#version 120
// Ambient occlusion of the scene, for blur.frag to smooth and lay over it. The
// occlusion target holds how much light reaches each pixel (rgb, 1 where
// nothing is in the way): the creases where bricks meet darken, tinted a little
// by the bricks that shade them, as if they passed some of their colour on.
uniform sampler2D ScreenMap;
uniform sampler2D RandomMap;
uniform sampler2D DepthMap;
uniform vec2 screen_size;
uniform float near;
uniform float far;

// The building view's lens, which this pass is not told: focal length 80 on a
// frame 35 wide. Only the occlusion's reach depends on it.
const float kTanHalfWidth = 35.0 / 160.0;
const float kStrength = 0.8;
// Share of a blocker's colour that comes back as light.
const float kBounce = 0.25;

vec2 gViewPixels;

vec3 FromView(vec2 view, float ahead)
{
    vec2 tanHalf = vec2(kTanHalfWidth, kTanHalfWidth * gViewPixels.y / gViewPixels.x);
    vec2 ndc = vec2(view.x * 2.0 - 1.0, 1.0 - view.y * 2.0);
    return vec3(ndc * tanHalf * ahead, -ahead);
}

vec2 ToView(vec3 eye)
{
    vec2 tanHalf = vec2(kTanHalfWidth, kTanHalfWidth * gViewPixels.y / gViewPixels.x);
    vec2 ndc = eye.xy / (-eye.z * tanHalf);
    return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
}

// include SceneDepth.glsl
// include Occlusion.glsl

void main()
{
    gViewPixels = ViewPixels();
    vec2 uv = gl_TexCoord[0].xy;
    vec2 view = gl_TexCoord[1].xy;
    float depth = texture2D(DepthMap, uv).r;
    if (IsBackground(depth)) {
        gl_FragColor = vec4(1.0);
        return;
    }
    vec3 p = FromView(view, EyeDistance(depth));
    vec3 n = DepthNormal(p, uv, view, gViewPixels);
    mat3 frame = HemisphereFrame(n);
    float visibility;
    float radius = SampleRadius(-p.z, gViewPixels, visibility);

    // Every direction counts alike, not by its cosine: light that grazes in
    // along a crease is what marks it.
    vec3 lost = vec3(0.0);
    for (int i = 0; i < kSamples; ++i) {
        vec2 blockerUv;
        float blocked = Blocking(p, n, p + frame * HemisphereSample(i) * radius, radius, uv, view, gViewPixels, blockerUv);
        lost += blocked * (1.0 - kBounce * texture2D(ScreenMap, blockerUv).rgb);
    }
    gl_FragColor = vec4(1.0 - kStrength * visibility * lost / float(kSamples), 1.0);
}
