#version 120
// The blur effect: a soft Gaussian of the scene. The outer taps sit between
// texels, so the linear filter averages two or four of them and nine taps cover
// a 5 x 5 block around the pixel.
uniform sampler2D high_res_texture;
uniform vec2 high_res_size;

void main()
{
    vec2 texel = 1.0 / high_res_size;
    vec2 uv = gl_TexCoord[0].xy;
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec2 tap = vec2(float(x), float(y));
            float weight = exp(-0.5 * dot(tap, tap));
            sum += weight * texture2D(high_res_texture, uv + tap * 1.5 * texel).rgb;
            weights += weight;
        }
    }
    // Opaque: the blurred picture replaces what the view's target holds.
    gl_FragColor = vec4(sum / weights, 1.0);
}
