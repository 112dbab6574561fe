// Distances ahead of the eye from the scene's depth buffer. The camera's
// projection maps the near plane to depth 0 and the far plane to 1 before the
// window transform, so the buffer holds 0.5 to 1; the shader declares the
// "near" and "far" uniforms before this piece.

float EyeDistance(float depth)
{
    float ndc = depth * 2.0 - 1.0;
    return near * far / (far - ndc * (far - near));
}

// Nothing was drawn there: the cleared depth.
bool IsBackground(float depth)
{
    return depth >= 1.0;
}
