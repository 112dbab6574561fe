#version 120
// Polished metal in the shared studio light (Include/BrickLight.glsl): a little
// diffuse light, the room's sky-over-ground reflected and tinted by the body
// colour, and a bright highlight of the key.
uniform vec4 AmbientColor;
uniform vec4 DiffuseColor;
uniform vec4 SpecularColor;
uniform vec4 EmissiveColor;
uniform float Shininess;
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying float openness;

// include BrickLight.glsl

void main()
{
    vec3 normal = normalize(eyeNormal);
    if (!gl_FrontFacing)
        normal = -normal;
    vec3 toEye = normalize(-eyePosition);

    vec3 reflected = reflect(-toEye, normal);
    float horizon = smoothstep(-0.25, 0.35, dot(reflected, SceneUp()));
    vec3 room = mix(vec3(0.30, 0.29, 0.28), vec3(0.98, 0.99, 1.0), horizon);
    vec3 body = DiffuseColor.rgb * (0.55 * DiffuseLight(normal)) + 0.3 * AmbientColor.rgb;
    vec3 mirror = room * mix(vec3(1.0), DiffuseColor.rgb, 0.6) * 0.45;
    vec3 specular = SpecularColor.rgb * KeyHighlight(normal, toEye, max(Shininess, 60.0)) * keyColour;
    gl_FragColor = vec4(openness * (body + mirror + specular) + EmissiveColor.rgb, DiffuseColor.a);
}
