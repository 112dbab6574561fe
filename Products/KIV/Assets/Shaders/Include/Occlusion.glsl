// Screen-space occlusion shared by ssao.frag and ssdo.frag. Both declare the
// samplers DepthMap and RandomMap and the uniform screen_size, include
// SceneDepth.glsl, and define their lens before this piece:
//   vec3 FromView(vec2 view, float ahead)  the eye point seen at view
//                                          coordinate view (quad set 1),
//                                          ahead of the eye by ahead
//   vec2 ToView(vec3 eye)                  and back
//
// A sample is a point of the hemisphere above the pixel; the surface the eye
// sees there blocks the pixel's light when it rises above the pixel's tangent
// plane within reach. An open plane thus stays exactly unshaded whatever the
// depth buffer's steps, and a foreground edge, far in front, casts no halo on
// what lies behind it.

const int kSamples = 12;
// Scene units: a little more than half a stud's pitch, so the shadow stays in
// the crease where two bricks meet.
const float kRadius = 0.5;
// Reach on screen, in pixels: below the lower bound the samples would only
// find the depth buffer's own noise, above the upper one the radius shrinks so
// that close-ups stay cheap.
const float kMinimumReach = 1.5;
const float kMaximumReach = 64.0;
// SSAOVectorTexture.png is 4 x 4 pixels; it tiles the screen one texel per
// pixel, and blur.frag averages each 4 x 4 block back to a clean picture.
const float kRandomTile = 4.0;

// The view's size in pixels: set 1 of the quad spans the view once.
vec2 ViewPixels()
{
    return 1.0 / max(abs(vec2(dFdx(gl_TexCoord[1].x), dFdy(gl_TexCoord[1].y))), vec2(1.0e-6));
}

// Texture coordinate (set 0) of view coordinate view, from the pixel at (uv, ownView).
vec2 SceneCoordinate(vec2 view, vec2 uv, vec2 ownView, vec2 viewPixels)
{
    return uv + (view - ownView) * viewPixels * vec2(1.0, -1.0) / screen_size;
}

vec2 ViewCoordinate(vec2 sceneUv, vec2 uv, vec2 ownView, vec2 viewPixels)
{
    return ownView + (sceneUv - uv) * screen_size * vec2(1.0, -1.0) / viewPixels;
}

vec3 EyePointAt(vec2 sceneUv, vec2 view)
{
    return FromView(view, EyeDistance(texture2D(DepthMap, sceneUv).r));
}

// The surface normal from the depth buffer, facing the eye. Of the two
// neighbours on each axis the nearer in depth is taken, so a pixel on a crease
// or a silhouette keeps the normal of its own face.
vec3 DepthNormal(vec3 p, vec2 uv, vec2 view, vec2 viewPixels)
{
    vec2 texel = 1.0 / screen_size;
    vec2 pixel = 1.0 / viewPixels;
    vec3 right = EyePointAt(uv + vec2(texel.x, 0.0), view + vec2(pixel.x, 0.0)) - p;
    vec3 left = p - EyePointAt(uv - vec2(texel.x, 0.0), view - vec2(pixel.x, 0.0));
    vec3 up = EyePointAt(uv + vec2(0.0, texel.y), view - vec2(0.0, pixel.y)) - p;
    vec3 down = p - EyePointAt(uv - vec2(0.0, texel.y), view + vec2(0.0, pixel.y));
    vec3 across = abs(right.z) < abs(left.z) ? right : left;
    vec3 along = abs(up.z) < abs(down.z) ? up : down;
    vec3 n = cross(across, along);
    if (dot(n, n) < 1.0e-20)
        return normalize(-p);
    n = normalize(n);
    return dot(n, p) > 0.0 ? -n : n;
}

// A frame whose z axis is the normal, turned about it by this pixel's random vector.
mat3 HemisphereFrame(vec3 n)
{
    vec3 random = texture2D(RandomMap, gl_FragCoord.xy / kRandomTile).xyz * 2.0 - 1.0;
    vec3 tangent = random - n * dot(random, n);
    if (dot(tangent, tangent) < 1.0e-4)
        tangent = abs(n.x) < 0.9 ? vec3(1.0, 0.0, 0.0) - n * n.x : vec3(0.0, 1.0, 0.0) - n * n.y;
    tangent = normalize(tangent);
    return mat3(tangent, cross(n, tangent), n);
}

// Sample i of the hemisphere about +z: directions evenly spread over the solid
// angle (a spiral), lengths spread between 0.2 and 1 and denser near the centre.
vec3 HemisphereSample(int i)
{
    float height = (float(i) + 0.5) / float(kSamples);
    float angle = float(i) * 2.3999632;
    float across = sqrt(1.0 - height * height);
    float spread = fract(0.5 + float(i) * 0.618034);
    float size = 0.2 + 0.8 * spread * spread;
    return vec3(across * cos(angle), across * sin(angle), height) * size;
}

// The radius in scene units for a pixel ahead of the eye by ahead, and how much
// of the occlusion shows there (none where the radius covers too few pixels).
float SampleRadius(float ahead, vec2 viewPixels, out float visibility)
{
    float pixelsPerUnit = length(ToView(vec3(1.0, 0.0, -ahead)) - ToView(vec3(0.0, 0.0, -ahead))) * viewPixels.x;
    float reach = kRadius * pixelsPerUnit;
    visibility = smoothstep(kMinimumReach, 2.0 * kMinimumReach, reach);
    return kRadius * min(1.0, kMaximumReach / max(reach, 1.0e-6));
}

// How much the surface seen through sample point q blocks the pixel (0 open,
// 1 blocked), and where that surface is in the scene's textures.
float Blocking(vec3 p, vec3 n, vec3 q, float radius, vec2 uv, vec2 view, vec2 viewPixels, out vec2 blockerUv)
{
    vec2 sampleView = ToView(q);
    blockerUv = uv;
    // Outside the view the targets hold nothing of this frame: open.
    if (any(lessThan(sampleView, vec2(0.0))) || any(greaterThan(sampleView, vec2(1.0))))
        return 0.0;
    blockerUv = SceneCoordinate(sampleView, uv, view, viewPixels);
    // The centre of the texel the depth comes from, so the surface point is exact.
    blockerUv = (floor(blockerUv * screen_size) + 0.5) / screen_size;
    float depth = texture2D(DepthMap, blockerUv).r;
    if (IsBackground(depth))
        return 0.0;
    vec3 surface = FromView(ViewCoordinate(blockerUv, uv, view, viewPixels), EyeDistance(depth));
    vec3 toSurface = surface - p;
    float span = length(toSurface);
    float rise = dot(toSurface, n) / max(span, 1.0e-6);
    float reach = 1.0 - smoothstep(radius, 2.0 * radius, span);
    return smoothstep(0.1, 0.3, rise) * reach;
}
