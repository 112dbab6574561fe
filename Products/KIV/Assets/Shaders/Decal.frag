#version 120
// A decoration printed on plastic: the picture takes the brick's light (the shared
// studio light, Include/BrickLight.glsl) and keeps its own alpha, so the brick
// shows where the picture is clear.
uniform sampler2D Texture0;
uniform vec4 AmbientColor;
uniform vec4 DiffuseColor;
uniform vec4 SpecularColor;
uniform vec4 EmissiveColor;
uniform float Shininess;
varying vec3 eyePosition;
varying vec3 eyeNormal;

// include BrickLight.glsl

void main()
{
    vec3 normal = normalize(eyeNormal);
    if (!gl_FrontFacing)
        normal = -normal;
    vec3 toEye = normalize(-eyePosition);
    vec4 picture = texture2D(Texture0, gl_TexCoord[0].st);

    vec3 lit = picture.rgb * DiffuseColor.rgb * DiffuseLight(normal) + 0.3 * AmbientColor.rgb * picture.rgb;
    vec3 specular = SpecularColor.rgb * (0.35 * KeyHighlight(normal, toEye, Shininess)) * keyColour;
    gl_FragColor = vec4(lit + specular + EmissiveColor.rgb, picture.a * DiffuseColor.a);
}
