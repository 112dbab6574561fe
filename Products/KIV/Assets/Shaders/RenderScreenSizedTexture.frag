#version 120
// Shows a screen-sized texture as it is, opaque: the scene-normals view shows
// the normals target, whose encoding already reads as colours.
uniform sampler2D TexMap;

void main()
{
    gl_FragColor = vec4(texture2D(TexMap, gl_TexCoord[0].xy).rgb, 1.0);
}
