#version 120
// ShinySteel for the building guide's pictures: rounded edges, a flatter light.
// blue.png (Texture0) holds how far the normal bends along the band, red.png
// (Texture1) the extra light the crest catches, magenta.png (Texture2) the thin
// shade that keeps an edge readable between bricks of one colour. An empty texture
// unit reads as 0: no bend, no crest, no shade.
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

    vec3 reflected = reflect(-toEye, normal);
    float horizon = smoothstep(-0.25, 0.35, dot(reflected, SceneUp()));
    vec3 room = mix(vec3(0.30, 0.29, 0.28), vec3(0.98, 0.99, 1.0), horizon);
    vec3 body = DiffuseColor.rgb * (0.55 * DiffuseLight(normal)) + 0.3 * AmbientColor.rgb;
    vec3 mirror = room * mix(vec3(1.0), DiffuseColor.rgb, 0.6) * 0.45;
    vec3 specular = SpecularColor.rgb * KeyHighlight(normal, toEye, max(Shininess, 60.0)) * keyColour;
    vec3 colour = body + mirror + specular + EmissiveColor.rgb;
    colour = colour * (1.0 - texture2D(Texture2, vec2(band, 0.5)).r) + vec3(texture2D(Texture1, vec2(band, 0.5)).r);
    // The guide's pictures favour the plain colour over the play of light.
    gl_FragColor = vec4(mix(colour, DiffuseColor.rgb, 0.25), DiffuseColor.a);
}
