#pragma once

#include "Base/Color.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Types.h"

namespace VARO {

class Render;
class Texture;
class VertexBuffer;

// What the drawing walk over the control tree hands each control, and the
// primitives every control draws with. Lives on the stack of one repaint.
struct ControlRenderContext
{
    // Render states applied so far in the current target.
    static constexpr u32 ModeNone = 0;
    static constexpr u32 Mode2D = 1;
    static constexpr u32 Mode3D = 2;

    ControlRenderContext() = default;
    ControlRenderContext(const ControlRenderContext&) = default;
    ControlRenderContext& operator=(const ControlRenderContext&) = default;
    virtual ~ControlRenderContext() = default;

    // Applies the control state (2D) or the scene state (3D) for the current control.
    void SetRenderMode(bool threeD);
    // World matrix = world matrix · transform.
    void MultiplyTransform(const Matrix3D& transform);
    // Rectangles and points are in the current control's units; textureRect in texture coordinates.
    void DrawTexturedRectangle(const Rect& rect, Texture* texture, const Rect& textureRect, const Color& color,
                               bool blend);
    void DrawFilledRectangle(const Rect& rect, const Color& color, bool blend);
    void DrawLine(const Vector2& from, const Vector2& to, const Color& color, bool blend);

    // Where the current control's origin lies in the target, in units.
    Vector2 offset;
    // The accumulated scale of the current control.
    Vector2 scale{1.0f, 1.0f};
    // The visible part of the current control, in target units.
    Rect clip;
    // Of the control being drawn, in its own units.
    Vector2 controlSize;
    // Null while drawing without a renderer; the primitives then do nothing.
    Render* render = nullptr;
    VertexBuffer* quadBuffer = nullptr;
    VertexBuffer* lineBuffer = nullptr;
    // One white texel the untextured rectangles and lines are drawn with, or null.
    Texture* blankTexture = nullptr;
    // Target pixels per unit: (1, 1) for the window, the buffer scale inside a control's buffer.
    Vector2 pixelScale{1.0f, 1.0f};
    u32 mode = ModeNone;

private:
    void Apply2DState();
    void Apply3DState();
    void ApplyControlTransform();
    void ApplyScissor();
    void DrawQuad(const Rect& rect, Texture* texture, const Rect* textureRect, const Color& color, bool blend);
};

} // namespace VARO
