#version 120
// Polished metal: little diffuse light, a broad bright highlight, and a
// reflected sky-over-floor gradient tinted with the body colour.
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
}
