#version 120
// ShinyPlastic.frag's light on a brick with rounded edges. blue.png (Texture0) holds
// how far the normal bends along the band, red.png (Texture1) the extra light the
// crest catches, magenta.png (Texture2) the thin shade that keeps an edge readable
// between bricks of one colour. An empty texture unit reads as 0: no bend, no crest,
// no shade.
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform vec4 AmbientColor;
uniform vec4 DiffuseColor;
uniform vec4 SpecularColor;
uniform vec4 EmissiveColor;
uniform float Shininess;
varying vec3 eyePosition;
varying vec3 eyeNormal;

// include BrickLight.glsl
// include RoundEdge.glsl

void main()
{
    vec3 normal = normalize(eyeNormal);
    if (!gl_FrontFacing)
        normal = -normal;
    float band = BandPosition();
    normal = RoundedNormal(normal, texture2D(Texture0, vec2(band, 0.5)).b);
    vec3 toEye = normalize(-eyePosition);

    vec3 lit = DiffuseColor.rgb * DiffuseLight(normal) + 0.3 * AmbientColor.rgb;
    vec3 specular = SpecularColor.rgb * keyColour *
                    (0.45 * KeyHighlight(normal, toEye, Shininess) + 0.35 * ShapeHighlight(normal, toEye, Shininess));
    vec3 colour = lit + specular + GrazingSheen(normal, toEye) + EmissiveColor.rgb;
    colour = colour * (1.0 - texture2D(Texture2, vec2(band, 0.5)).r) + vec3(texture2D(Texture1, vec2(band, 0.5)).r);
    gl_FragColor = vec4(colour, DiffuseColor.a);
}
