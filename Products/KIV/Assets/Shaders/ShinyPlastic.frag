#version 120
// Moulded plastic in the shared studio light (Include/BrickLight.glsl): the body
// colour lit by key, fill and ambient, a highlight of the key on top of it.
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

    vec3 lit = DiffuseColor.rgb * DiffuseLight(normal) + 0.3 * AmbientColor.rgb;
    vec3 specular = SpecularColor.rgb * keyColour *
                    (0.45 * KeyHighlight(normal, toEye, Shininess) + 0.35 * ShapeHighlight(normal, toEye, Shininess));
    vec3 reflected = openness * (lit + specular + GrazingSheen(normal, toEye));
    gl_FragColor = vec4(reflected + EmissiveColor.rgb, DiffuseColor.a);
}
