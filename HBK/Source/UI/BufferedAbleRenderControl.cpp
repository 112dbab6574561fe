/*
 * Draws a control's subtree into a render target and then shows that texture as a single
 * rectangle. Enabling buffering or resizing the control chooses a power-of-two size and makes the
 * texture; if that fails, buffering is refused or turned off. BeginBufferRender selects and clears
 * the target before the subtree is drawn, and DrawBuffer puts the result on screen. The setters
 * ignore changes too small to matter and ask for a repaint only outside a drawing pass.
 */
#include "UI/BufferedAbleRenderControl.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

constexpr float ColorTolerance = 0.001f;
constexpr float ScaleTolerance = 1e-5f;

// Multiplies first and clamps after. Straight (1, 0.5, 0) at alpha 0.5 becomes (0.5, 0.25, 0) with
// alpha 0.5.
Color Premultiplied(Color color)
{
    color.PremultiplyAlpha();
    color.Clamp();
    return color;
}

bool NearlyEqual(const Color& a, const Color& b)
{
    return std::fabs(a.r - b.r) <= ColorTolerance && std::fabs(a.g - b.g) <= ColorTolerance &&
           std::fabs(a.b - b.b) <= ColorTolerance && std::fabs(a.a - b.a) <= ColorTolerance;
}

// Counts whole units only, and a negative side as 0: 99.7 by -3 gives 99 by 0.
IntVector2 FlooredSize(const Vector2& size)
{
    return IntVector2(static_cast<s32>(std::floor(std::max(size.x, 0.0f))),
                      static_cast<s32>(std::floor(std::max(size.y, 0.0f))));
}

} // namespace

BufferedAbleRenderControl::BufferedAbleRenderControl(ControlManager* owner) : Control(owner)
{
    SetHittable(true);
}

BufferedAbleRenderControl::~BufferedAbleRenderControl() = default;

// Doubles from 1, so 100 gives 128 and 64 stays 64. The limit of 1 << 30 keeps the doubling from
// overflowing s32; a larger side gets 1 << 30.
s32 BufferedAbleRenderControl::PowerOfTwoAtLeast(s32 side)
{
    if (side <= 0)
        return 0;
    s32 power = 1;
    while (power < side && power < (1 << 30))
        power *= 2;
    return power;
}

void BufferedAbleRenderControl::InvalidateUnlessDrawing()
{
    if (!GetManager()->IsDrawing())
        Invalidate(false);
}

void BufferedAbleRenderControl::SetAlpha(float alpha)
{
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == blendColor.a)
        return;
    // Works from the straight colour because alpha 0 wipes out the premultiplied channels. A
    // straight red of 0.8 is stored as 0 at alpha 0, and comes back as 0.4 at alpha 0.5.
    straightColor.a = alpha;
    blendColor = Premultiplied(straightColor);
    ApplyColorChange();
}

void BufferedAbleRenderControl::SetBlendColor(const Color& color)
{
    Color straight = color;
    straight.Clamp();
    const Color premultiplied = Premultiplied(color);
    if (NearlyEqual(premultiplied, blendColor))
        return;
    straightColor = straight;
    blendColor = premultiplied;
    ApplyColorChange();
}

void BufferedAbleRenderControl::ApplyColorChange()
{
    // Each colour change decides this anew, so a value set with SetHittable elsewhere lasts only
    // until the next one.
    SetHittable(blendColor.a > HittableAlpha);
    OnAppearanceChanged();
    InvalidateUnlessDrawing();
}

void BufferedAbleRenderControl::SetBufferClearColor(const Color& color)
{
    const Color premultiplied = Premultiplied(color);
    if (NearlyEqual(premultiplied, bufferClearColor))
        return;
    bufferClearColor = premultiplied;
    // The clear colour shows only through the buffer, so an unbuffered control needs no repaint.
    if (IsBufferActive())
        InvalidateUnlessDrawing();
}

void BufferedAbleRenderControl::SetBufferFormat(u32 transparency, u32 wrapMode, const Vector2& newScale)
{
    if (transparency == bufferTransparency && wrapMode == bufferWrapMode &&
        std::fabs(newScale.x - bufferScale.x) <= ScaleTolerance && std::fabs(newScale.y - bufferScale.y) <= ScaleTolerance)
        return;
    bufferTransparency = transparency;
    bufferWrapMode = wrapMode;
    bufferScale = newScale;
    // Format and scale are fixed when the texture is made, so a buffer in use needs a new one.
    // Without buffering, or with a zero side, the stored values wait for the next creation.
    if (IsBufferingRequested() && bufferSize.x != 0 && bufferSize.y != 0)
    {
        bufferTexture = nullptr;
        if (!MakeBufferTexture())
            TurnBufferingOff();
    }
    if (IsBufferActive())
        InvalidateUnlessDrawing();
}

bool BufferedAbleRenderControl::MakeBufferTexture()
{
    // Lets go of the old texture first, so this control does not hold two at once.
    bufferTexture = nullptr;
    bufferTexture = CreateBufferTexture(bufferSize);
    return static_cast<bool>(bufferTexture);
}

void BufferedAbleRenderControl::TurnBufferingOff()
{
    // Clears the buffered bit alone and keeps the other interaction flags.
    SetInteractionFlags(GetInteractionFlags() & ~InteractionBuffered);
}

bool BufferedAbleRenderControl::OnBufferingEnabled()
{
    const IntVector2 floored = FlooredSize(GetSize());
    // Kept even with a zero side: buffering can then be on without a texture, and
    // OnRectangleChanged makes one once both sides reach one unit.
    bufferSize = floored;
    if (floored.x != 0 && floored.y != 0)
    {
        bufferSize = IntVector2(PowerOfTwoAtLeast(floored.x), PowerOfTwoAtLeast(floored.y));
        if (!MakeBufferTexture())
            return false;
    }
    return Control::OnBufferingEnabled();
}

void BufferedAbleRenderControl::OnBufferingDisabled()
{
    bufferTexture = nullptr;
    Control::OnBufferingDisabled();
}

// A buffer serves sizes from half of it up to all of it; a zero side keeps it.
void BufferedAbleRenderControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    const IntVector2 floored = FlooredSize(GetSize());
    if (IsBufferingRequested() && floored.x != 0 && floored.y != 0)
    {
        // A 256 by 128 buffer serves widths from 128 to 256 and heights from 64 to 128. A width of
        // 127 gets a new buffer 128 wide. The slack spares a new texture on every small resize.
        const bool fits = bufferTexture && floored.x >= bufferSize.x / 2 && floored.x <= bufferSize.x &&
                          floored.y >= bufferSize.y / 2 && floored.y <= bufferSize.y;
        if (!fits)
        {
            bufferSize = IntVector2(PowerOfTwoAtLeast(floored.x), PowerOfTwoAtLeast(floored.y));
            if (!MakeBufferTexture())
                TurnBufferingOff();
        }
    }
    Control::OnRectangleChanged(oldPosition, oldSize);
}

RefPointer<Texture> BufferedAbleRenderControl::CreateBufferTexture(const IntVector2& pixels)
{
    ObjectFactory* factory = GetManager()->GetObjectFactory();
    if (!factory || pixels.x <= 0 || pixels.y <= 0)
        return nullptr;
    Texture::RenderTargetCreateArgs2D args;
    args.format = BufferPixelFormat;
    args.depthBuffer = true;
    args.wrap = bufferWrapMode;
    args.alphaMode = bufferTransparency;
    // Scaling can leave a side that is no power of two, so it is rounded to whole pixels and
    // raised again: 256 units at scale 0.75 are 192 pixels, which become 256. A scale so small
    // that a side rounds to 0 gives no texture.
    args.width = static_cast<u32>(PowerOfTwoAtLeast(static_cast<s32>(std::floor(pixels.x * bufferScale.x + 0.5f))));
    args.height = static_cast<u32>(PowerOfTwoAtLeast(static_cast<s32>(std::floor(pixels.y * bufferScale.y + 0.5f))));
    if (args.width == 0 || args.height == 0)
        return nullptr;
    return factory->Make<Texture>(&args);
}

// Without a texture (a side below one unit) the tree pass still calls these;
// then nothing is selected or drawn.
void BufferedAbleRenderControl::BeginBufferRender(ControlRenderContext& context)
{
    // Set ahead of the early return, so the pass sees the buffer's scale and a reset mode even
    // without a texture.
    context.pixelScale = bufferScale;
    context.mode = ControlRenderContext::ModeNone;
    Render* render = context.render;
    if (!render || !bufferTexture)
        return;
    render->SetRenderTarget(bufferTexture.Get());
    // OpenGL clears only inside an enabled scissor box, so one left over would keep old pixels in
    // the rest of the buffer.
    render->DisableScissor();
    if (KeepsBufferContent())
        return;
    render->SetClearColor(bufferClearColor);
    render->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
}

void BufferedAbleRenderControl::DrawBuffer(ControlRenderContext& context)
{
    if (!bufferTexture || !context.render)
        return;
    context.SetRenderMode(false);
    // The texture can be larger than the control, so only the used part is shown. For 100 by 50
    // units at scale 1 in a 128 by 64 texture, u runs from 0 to 0.78125 and v from 1 down to (64 -
    // 50) / 64 = 0.21875.
    const Vector2 storage = bufferTexture->GetStorageSize();
    const Vector2& extent = GetSize();
    // Render targets are stored bottom-up.
    const Rect textureRect(0.0f, 1.0f, extent.x * bufferScale.x / storage.x,
                           (storage.y - extent.y * bufferScale.y) / storage.y);
    context.render->SetBlendFunction(Render::kSourceAlpha, Render::kOneMinusSourceAlpha);
    // Blending is left out only at full alpha with a texture whose alpha mode is 0.
    const bool blend = blendColor.a != 1.0f || bufferTexture->GetAlphaMode() != 0;
    context.DrawTexturedRectangle(Rect(extent), bufferTexture.Get(), textureRect, blendColor, blend);
    // Puts back the blend function for premultiplied colours, which the controls drawn next rely
    // on.
    context.render->SetBlendFunction(Render::kOne, Render::kOneMinusSourceAlpha);
}

} // namespace VARO
