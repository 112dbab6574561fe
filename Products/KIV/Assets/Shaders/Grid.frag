#version 120
// Lines fade out between FadeStart and FadeEnd ahead of the eye, where their rows
// would otherwise crowd closer than a few pixels into speckles and moiré; the
// grid computes the distances from the eye's height.
uniform float FadeStart;
uniform float FadeEnd;
varying float ahead;

void main()
{
    float fade = 1.0 - smoothstep(FadeStart, FadeEnd, ahead);
    gl_FragColor = vec4(gl_Color.rgb, gl_Color.a * fade);
}
