/*
 * Draws a button as a three by three grid cut from the current image region, and sizes it from its
 * text. CreateStretchable stores the pieces and margins, and later drawing reads only the corner
 * sizes from them. Draw chooses between the grid, a plain filled rectangle and nothing, then adds
 * the text and lets the base control draw. ResizeToFitText is separate from drawing and relies on
 * MeasureText.
 */
#include "UI/StretchableButtonControl.h"

#include "Render/OpenGLRender/TextLayoutRender.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlRenderContext.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr float InvisibleAlphaStretchableButtonControl = 0.0001f;

// The three cuts of an extent: near edge, far edge, and the ends.
struct Cuts
{
    float at[4];
};

// An extent from 0 to 100 with a near part of 10 and a far part of 15 gives the cuts 0, 10, 85 and
// 100. Cell n then lies between cuts n and n + 1.
Cuts CutsOf(float start, float end, float nearPart, float farPart)
{
    return Cuts{{start, start + nearPart, end - farPart, end}};
}

} // namespace

StretchableButtonControl::StretchableButtonControl(ControlManager* owner) : ButtonControl(owner) {}

StretchableButtonControl::~StretchableButtonControl() = default;

bool StretchableButtonControl::CreateStretchable(const Rect newPieces[PieceCount], u32 vertical,
                                                 u32 horizontal)
{
    if (!ButtonControl::OnCreate())
        return false;
    SetInteractionFlags(GetInteractionFlags() & ~InteractionResizeToImage);
    std::copy(newPieces, newPieces + PieceCount, pieces);
    verticalMargin = vertical;
    horizontalMargin = horizontal;
    return true;
}

bool StretchableButtonControl::MeasureText(int maxWidth, Vector2& textSize)
{
    RefPointer<TextLayoutRender> layout;
    GetTextLayout(layout, false);
    if (!layout)
        return false;
    layout->SetTruncate(true);
    // A negative limit is passed on as 0, the value for no limit.
    layout->SetWidth(static_cast<u32>(std::max(maxWidth, 0)));
    textSize = layout->GetSize();
    if (maxWidth > 0)
        textSize.x = std::min(textSize.x, static_cast<float>(maxWidth));
    return true;
}

void StretchableButtonControl::ResizeToFitText(int maxWidth)
{
    Vector2 textSize;
    if (!MeasureText(maxWidth, textSize))
    {
        SetSize(Vector2(0.0f, 0.0f));
        return;
    }
    // The limit applies to the text alone, and the margins come on top. Text of 80 by 14 with
    // margins of 10 across and 4 down makes a button of 100 by 22.
    SetSize(Vector2(textSize.x + 2.0f * static_cast<float>(horizontalMargin),
                    textSize.y + 2.0f * static_cast<float>(verticalMargin)));
}

void StretchableButtonControl::Draw(ControlRenderContext& context)
{
    context.SetRenderMode(false);
    const Color color = IsBufferActive() ? Color::White() : GetBlendColor();
    // A nearly invisible colour skips the button's own picture and text, but Control::Draw below
    // still runs.
    if (color.a > InvisibleAlphaStretchableButtonControl && context.render)
    {
        if (GetImageTexture())
            DrawPieces(context, color);
        else if (!IsTransparent())
            context.DrawFilledRectangle(Rect(GetSize()), color, color.a != 1.0f);
        DrawText(context, color);
    }
    Control::Draw(context);
}

void StretchableButtonControl::DrawPieces(ControlRenderContext& context, const Color& color)
{
    Texture* texture = GetImageTexture();
    const Vector2 storage = texture->GetStorageSize();
    if (storage.x <= 0.0f || storage.y <= 0.0f)
        return;
    // Blending is left out only when both the colour and the texture are opaque.
    const bool blend = !(color.a == 1.0f && texture->GetAlphaMode() == 0);
    const Rect& region = GetImageRect();
    const Vector2& extent = GetSize();
    const float left = pieces[TopLeft].GetWidth();
    const float right = pieces[TopRight].GetWidth();
    const float top = pieces[TopLeft].GetHeight();
    const float bottom = pieces[BottomLeft].GetHeight();
    const Cuts targetColumns = CutsOf(0.0f, extent.x, left, right);
    const Cuts targetRows = CutsOf(0.0f, extent.y, top, bottom);
    // Source and target share the same corner sizes, so only the middle cells stretch. With sides
    // of 10, a region 30 wide is cut at 0, 10, 20 and 30, and a button 100 wide at 0, 10, 90 and
    // 100: the middle 20 to 10 texels apart cover 80.
    const Cuts sourceColumns = CutsOf(region.min.x, region.max.x, left, right);
    const Cuts sourceRows = CutsOf(region.min.y, region.max.y, top, bottom);
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            Rect target(targetColumns.at[column], targetRows.at[row], targetColumns.at[column + 1],
                        targetRows.at[row + 1]);
            Rect source(sourceColumns.at[column], sourceRows.at[row], sourceColumns.at[column + 1],
                        sourceRows.at[row + 1]);
            if (row == 2 && column == 2)
            {
                // The bottom-right corner keeps its own piece's size.
                const Vector2 corner = pieces[BottomRight].GetSize();
                target = Rect(extent.x - corner.x, extent.y - corner.y, extent.x, extent.y);
                source = Rect(region.max.x - corner.x, region.max.y - corner.y, region.max.x, region.max.y);
            }
            // The cuts cross when the button is smaller than its corners: at width 15 with sides
            // of 10 the middle column would run from 10 back to 5.
            if (!target.IsValid())
                continue;
            // Texture coordinates are fractions of the storage size, so texel 64 in a storage
            // width of 256 becomes 0.25.
            const Rect coordinates(source.min.x / storage.x, source.min.y / storage.y,
                                   source.max.x / storage.x, source.max.y / storage.y);
            context.DrawTexturedRectangle(target, texture, coordinates, color, blend);
        }
    }
}

} // namespace VARO
