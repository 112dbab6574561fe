#version 120
// Lines fade out between FadeStart and FadeEnd ahead of the eye, where their rows
// would otherwise crowd closer than a few pixels into speckles and moiré; the
// grid computes the distances from the eye's height.
uniform float FadeStart;
uniform float FadeEnd;

void main()
{
    // The distance comes three times (see Grid.vert), and the copies are interpolated
    // alike; reading all three, as the interface's texturing reads x, y and q, keeps the
    // grid on the interface's triangle setup.
    vec4 carried = gl_TexCoord[0];
    float ahead = min(min(carried.x, carried.y), carried.w);
    float fade = 1.0 - smoothstep(FadeStart, FadeEnd, ahead);
    gl_FragColor = vec4(gl_Color.rgb, gl_Color.a * fade);
}
