#version 120
// Directional occlusion of the scene, for blur.frag to smooth and lay over it.
// Like ssao.frag, but a direction of the hemisphere counts by the light that
// comes from it: a crease that opens towards a light stays brighter than one
// turned away from all three, and a blocker passes on its colour as it is lit.
//
// The lights' directions are taken as the eye sees them, so the shading of the
// creases follows the camera like a studio light; the bricks' own shading keeps
// the lights fixed in the scene.
uniform sampler2D ScreenMap;
uniform sampler2D RandomMap;
uniform sampler2D DepthMap;
uniform sampler2D NormalMap;
uniform vec2 screen_size;
uniform float near;
uniform float far;
uniform vec3 light_vec0;
uniform vec3 light_vec1;
uniform vec3 light_vec2;
// tan of half the field of view across and (scaled by the view's shape) up.
uniform vec2 invFocalLen;
uniform mat4 proj_matrix;

const float kStrength = 0.8;
const float kBounce = 0.25;
// What every direction gets besides the three lights.
const float kAmbient = 0.35;

vec3 FromView(vec2 view, float ahead)
{
    vec2 ndc = vec2(view.x * 2.0 - 1.0, 1.0 - view.y * 2.0);
    return vec3(ndc * invFocalLen * ahead, -ahead);
}

vec2 ToView(vec3 eye)
{
    vec4 clip = proj_matrix * vec4(eye, 1.0);
    vec2 ndc = clip.xy / clip.w;
    return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
}

// include SceneDepth.glsl
// include Occlusion.glsl

vec3 Towards(vec3 direction)
{
    float size = length(direction);
    return size > 0.0 ? direction / size : vec3(0.0);
}

float LightFrom(vec3 direction)
{
    return kAmbient + max(dot(direction, Towards(light_vec0)), 0.0) + max(dot(direction, Towards(light_vec1)), 0.0) +
           max(dot(direction, Towards(light_vec2)), 0.0);
}

// The normals pass wrote eye-space normals as n * 0.5 + 0.5 and alpha 1; where
// it drew nothing (a mesh it skipped) the depth buffer gives the normal.
vec3 SurfaceNormal(vec3 p, vec2 uv, vec2 view, vec2 viewPixels)
{
    vec4 stored = texture2D(NormalMap, uv);
    vec3 n = stored.rgb * 2.0 - 1.0;
    if (stored.a < 0.5 || dot(n, n) < 0.25)
        return DepthNormal(p, uv, view, viewPixels);
    n = normalize(n);
    return dot(n, p) > 0.0 ? -n : n;
}

void main()
{
    vec2 viewPixels = ViewPixels();
    vec2 uv = gl_TexCoord[0].xy;
    vec2 view = gl_TexCoord[1].xy;
    float depth = texture2D(DepthMap, uv).r;
    if (IsBackground(depth)) {
        gl_FragColor = vec4(1.0);
        return;
    }
    vec3 p = FromView(view, EyeDistance(depth));
    vec3 n = SurfaceNormal(p, uv, view, viewPixels);
    mat3 frame = HemisphereFrame(n);
    float visibility;
    float radius = SampleRadius(-p.z, viewPixels, visibility);

    vec3 lost = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        vec3 offset = frame * HemisphereSample(i);
        float weight = LightFrom(normalize(offset));
        vec2 blockerUv;
        float blocked = Blocking(p, n, p + offset * radius, radius, uv, view, viewPixels, blockerUv);
        lost += blocked * weight * (1.0 - kBounce * texture2D(ScreenMap, blockerUv).rgb);
        total += weight;
    }
    gl_FragColor = vec4(1.0 - kStrength * visibility * lost / max(total, 1.0e-6), 1.0);
}
