/*
 * Turns the drawing state of the current control (offset, scale, clip, pixel scale) into renderer
 * state, and draws rectangles and lines by refilling two vertex buffers. SetRenderMode comes
 * before a control's primitives, because it loads the scissor and, in 2D, the world matrix they
 * are drawn with; MultiplyTransform then builds on that matrix. The mode field remembers which set
 * of states is in force, so consecutive controls of the same kind only renew what differs between
 * them.
 */
#include "UI/ControlRenderContext.h"

#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <cmath>

namespace VARO {

namespace {

// Scales the edges themselves: with factors (2, 2), a rectangle from (10, 5) to (30, 25) becomes
// (20, 10) to (60, 50).
Rect Scaled(const Rect& rect, const Vector2& factors)
{
    return Rect(rect.min.x * factors.x, rect.min.y * factors.y, rect.max.x * factors.x, rect.max.y * factors.y);
}

} // namespace

void ControlRenderContext::SetRenderMode(bool threeD)
{
    if (!render)
        return;
    if (threeD)
        Apply3DState();
    else
        Apply2DState();
    // Runs on every call, since the clip differs between controls even when the mode stays the
    // same.
    ApplyScissor();
}

void ControlRenderContext::Apply3DState()
{
    // The viewport covers just this control, so it is set ahead of the early return: a size of 100
    // at scale 1.5 and pixel scale 2 is 300 pixels wide.
    const Vector2 origin(offset.x * pixelScale.x, offset.y * pixelScale.y);
    const Vector2 extent(controlSize.x * scale.x * pixelScale.x, controlSize.y * scale.y * pixelScale.y);
    render->SetViewport(Rect(origin, extent));
    if (mode == Mode3D)
        return;
    mode = Mode3D;
    render->SetMaterial(nullptr);
    render->SetTexture(nullptr, 0);
    render->EnableDepthTest(true);
    render->EnableLighting(true);
    render->SetCullMode(Render::kCullBack);
    render->SetBlendFunction(Render::kSourceAlpha, Render::kOneMinusSourceAlpha);
    render->EnableBlending(true);
}

void ControlRenderContext::Apply2DState()
{
    if (mode != Mode2D)
    {
        mode = Mode2D;
        // Without a render target the drawing goes to the window, so the renderer's own size is
        // used.
        const Texture* target = render->GetRenderTarget();
        const Vector2 targetSize = target ? target->GetSize() : render->GetSize();
        const Rect area(targetSize);
        // Back to the whole target, because a preceding 3D control narrowed the viewport to
        // itself.
        render->SetViewport(area);
        render->SetViewMatrix(Matrix3D::GetIdentity());
        Matrix3D projection;
        // One projected unit is one target pixel, which is why pixelScale has to be part of the
        // world matrix.
        projection.SetOrthographic(area, -1.0f, 1.0f);
        render->SetProjectionMatrix(projection);
        render->SetMaterial(nullptr);
        render->SetTexture(nullptr, 0);
        render->EnableDepthTest(false);
        render->EnableLighting(false);
        render->SetCullMode(Render::kCullNone);
        // This blend pair adds the source unscaled, so 2D colours must already be multiplied by
        // their alpha; the 3D state multiplies while blending.
        render->SetBlendFunction(Render::kOne, Render::kOneMinusSourceAlpha);
        render->EnableBlending(true);
    }
    // Needed even when the mode is unchanged: it loads this control's origin and drops what
    // MultiplyTransform left behind.
    ApplyControlTransform();
}

// Local units to target pixels, each control's origin on a whole pixel.
void ControlRenderContext::ApplyControlTransform()
{
    Matrix3D world;
    world.SetScaling(scale.x * pixelScale.x, scale.y * pixelScale.y, 1.0f);
    // An offset of 10.3 at pixel scale 2 gives 20.6 and lands on pixel 20.
    world.SetTranslation(
        Vector3(std::floor(pixelScale.x * offset.x), std::floor(pixelScale.y * offset.y), 0.0f));
    render->SetWorldMatrix(world);
}

void ControlRenderContext::ApplyScissor()
{
    render->SetScissor(Scaled(clip, pixelScale));
}

void ControlRenderContext::MultiplyTransform(const Matrix3D& transform)
{
    if (!render)
        return;
    // Repeated calls accumulate until the next 2D SetRenderMode reloads the matrix.
    render->SetWorldMatrix(render->GetWorldMatrix() * transform);
}

void ControlRenderContext::DrawTexturedRectangle(const Rect& rect, Texture* texture, const Rect& textureRect,
                                                 const Color& color, bool blend)
{
    DrawQuad(rect, texture, &textureRect, color, blend);
}

void ControlRenderContext::DrawFilledRectangle(const Rect& rect, const Color& color, bool blend)
{
    DrawQuad(rect, nullptr, nullptr, color, blend);
}

void ControlRenderContext::DrawQuad(const Rect& rect, Texture* texture, const Rect* textureRect,
                                    const Color& color, bool blend)
{
    if (!render || !quadBuffer)
        return;
    // Rounding down happens in control units, before the world matrix scales them: edges 10.7 and
    // 20.2 become 10 and 20.
    const float left = std::floor(rect.min.x);
    const float top = std::floor(rect.min.y);
    const float right = std::floor(rect.max.x);
    const float bottom = std::floor(rect.max.y);
    // Corners run top left, top right, bottom left, bottom right; the texture coordinates below
    // must keep that order.
    const float positions[12] = {left, top, 0.0f, right, top, 0.0f, left, bottom, 0.0f, right, bottom, 0.0f};
    const float colors[16] = {color.r, color.g, color.b, color.a, color.r, color.g, color.b, color.a,
                              color.r, color.g, color.b, color.a, color.r, color.g, color.b, color.a};
    quadBuffer->SetPositions(positions, 0, 4, 0);
    quadBuffer->SetColors(colors, 0, 4, 0);
    if (textureRect)
    {
        const Rect& t = *textureRect;
        const float coordinates[8] = {t.min.x, t.min.y, t.max.x, t.min.y, t.min.x, t.max.y, t.max.x, t.max.y};
        quadBuffer->SetTextureCoordinates(coordinates, 0);
    }
    else if (!texture && blankTexture)
    {
        // All corners sample the middle of the blank texture, which gives the plain vertex colour.
        const float centre[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        quadBuffer->SetTextureCoordinates(centre, 0);
    }
    render->SetVertexBuffer(quadBuffer);
    render->SetTexture(texture ? texture : blankTexture, 0);
    // Set for each draw, since the previous primitive may have left the other value.
    render->EnableBlending(blend);
    render->DrawVertexBuffer();
}

void ControlRenderContext::DrawLine(const Vector2& from, const Vector2& to, const Color& color, bool blend)
{
    if (!render || !lineBuffer)
        return;
    const float positions[6] = {std::floor(from.x), std::floor(from.y), 0.0f,
                                std::floor(to.x),   std::floor(to.y),   0.0f};
    const float colors[8] = {color.r, color.g, color.b, color.a, color.r, color.g, color.b, color.a};
    lineBuffer->SetPositions(positions, 0, 2, 0);
    lineBuffer->SetColors(colors, 0, 2, 0);
    render->SetVertexBuffer(lineBuffer);
    render->SetTexture(blankTexture, 0);
    render->EnableBlending(blend);
    render->DrawVertexBuffer();
}

} // namespace VARO
