// The studio light every brick shader shares, in eye space. The lights follow the
// camera around the model but keep to the world's up: a warm key from above, in
// front of the camera and to its left, a cool fill low from the right, and
// a sky-over-ground ambient. A face turned to the camera keeps most of its colour
// from any height (the one on the key's side nearly all of it), tops read brightest,
// faces turned away darker but never black.
// The directions hang on the camera alone, so the material works them out once a frame
// rather than every pixel doing so (ShadedMaterial): the world's up axis in eye space
// ("LightUp"), the key ("KeyDirection"), the fill ("FillDirection") and the key mirrored
// in the floor ("BouncedKeyDirection"), each of unit length.
uniform vec3 LightUp;
uniform vec3 KeyDirection;
uniform vec3 FillDirection;
uniform vec3 BouncedKeyDirection;

const vec3 keyColour = vec3(1.0, 0.97, 0.92);
const vec3 fillColour = vec3(0.88, 0.94, 1.0);
const vec3 groundLight = vec3(0.30, 0.29, 0.28);
const vec3 skyLight = vec3(0.65, 0.66, 0.69);
const float keyStrength = 0.58;
const float fillStrength = 0.20;
// Light wraps a little around edges, as it does off a bright room.
const float wrap = 0.25;

vec3 SceneUp()
{
    return LightUp;
}

float Wrapped(vec3 normal, vec3 direction)
{
    return max((dot(normal, direction) + wrap) / (1.0 + wrap), 0.0);
}

// Light arriving at a surface of this normal, before its colour is applied.
vec3 DiffuseLight(vec3 normal)
{
    vec3 ambient = mix(groundLight, skyLight, 0.5 + 0.5 * dot(normal, LightUp));
    return ambient + keyStrength * Wrapped(normal, KeyDirection) * keyColour +
           fillStrength * Wrapped(normal, FillDirection) * fillColour;
}

// The key light's reflection: a tight highlight and a broad sheen around it, which
// together trace studs, round ends and rounded edges.
float KeyHighlight(vec3 normal, vec3 toEye, float shininess)
{
    if (dot(normal, KeyDirection) <= 0.0)
        return 0.0;
    float facing = max(dot(normal, normalize(KeyDirection + toEye)), 0.0);
    float facing2 = facing * facing;
    return pow(facing, clamp(shininess, 24.0, 128.0)) + 0.12 * (facing2 * facing2 * facing2);
}

// Curved plastic (studs, round bricks, beam ends, rounded edges) also mirrors the key
// as the bright floor sends it back up: a level highlight down the side that faces the
// camera. How fast the normal turns from pixel to pixel tells curved from flat, so a flat
// side is never washed out by it.
float ShapeHighlight(vec3 normal, vec3 toEye, float shininess)
{
    float facing = max(dot(normal, normalize(BouncedKeyDirection + toEye)), 0.0);
    float curvature = length(fwidth(normal));
    return smoothstep(0.02, 0.12, curvature) * pow(facing, clamp(0.5 * shininess, 16.0, 64.0));
}

// Plastic mirrors a little more of the room at grazing angles.
vec3 GrazingSheen(vec3 normal, vec3 toEye)
{
    float away = 1.0 - max(dot(normal, toEye), 0.0);
    float away2 = away * away;
    return (away2 * away2) * 0.10 * mix(groundLight, skyLight, 0.5 + 0.5 * dot(normal, LightUp));
}
