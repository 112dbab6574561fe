/*
 * Keeps the image, frame and text state of a control and turns it into draw calls. Setters store
 * the state and ask for a redraw; the text setters hand their values to a text layout made on
 * first use. Draw picks the colour, paints the image or a plain fill, and puts the text on top. A
 * nine-part frame is the exception to drawing from current state: its vertices hold size, texture
 * coordinates and colour, so each change to one of these must go through UpdateFrameGeometry. The
 * control observes its texture and its layout, and moves that observation whenever either is
 * replaced.
 */
#include "UI/RenderControl.h"

#include "Base/ObjectFactory.h"
#include "Platform/Qt/Font.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/TextLayoutRender.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"
#include "UI/ImageLoader.h"
#include "UI/ImageLoaderInstantiator.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

constexpr float InvisibleAlpha = 0.0001f;

// Two triangles (a, b, c), (c, b, d) per cell, row by row; the centre cell last.
constexpr u32 FrameIndices[RenderControl::FrameIndexCount] = {
    0, 1, 4,  4,  1,  5,  1, 2,  5,  5,  2,  6,  2,  3,  6,  6,  3,  7,  4, 5, 8,  8,  5, 9,  6,  7,  10,
    10, 7, 11, 8, 9, 12, 12, 9, 13, 9, 10, 13, 13, 10, 14, 10, 11, 14, 14, 11, 15, 5, 6, 9, 9, 6, 10};

Color Modulated(const Color& a, const Color& b)
{
    // White leaves the other colour as it is, and alphas multiply: 0.5 and 0.5 give 0.25.
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

} // namespace

RenderControl::RenderControl(ControlManager* owner) : BufferedAbleRenderControl(owner) {}

RenderControl::~RenderControl() = default;

void RenderControl::FinalRelease()
{
    // The tree's teardown may still change the image (a button leaving its
    // parent shows its up state), so observation ends after it.
    Control::FinalRelease();
    TextLayoutObserver::Disconnect();
    TextureObserver::Disconnect();
}

bool RenderControl::OnCreate()
{
    // With this bit set, a later SetImage gives the control the size of its image.
    SetInteractionFlags(GetInteractionFlags() | InteractionResizeToImage);
    return true;
}

bool RenderControl::ResizesToImage() const
{
    // A frame or a tiled image fills whatever size the control has, so only a plainly drawn image
    // may dictate that size.
    return !drawImageAsFrame && !tileImage && (GetInteractionFlags() & InteractionResizeToImage) != 0;
}

// ---- Image --------------------------------------------------------------------

void RenderControl::SetImage(Texture* texture, const Rect* rect)
{
    Rect newRect;
    if (rect)
        newRect = *rect;
    else if (texture)
        newRect = Rect(texture->GetSize());
    // An unchanged image ends here, so a control resized since then does not snap back to the
    // image's size.
    if (texture == image.Get() && newRect == imageRect)
        return;
    // A new rectangle on the same texture keeps the existing observation.
    if (texture != image.Get())
    {
        TextureObserver::Disconnect();
        image = texture;
        if (texture)
            TextureObserver::Connect(texture);
    }
    imageRect = newRect;
    InvalidateUnlessDrawing();
    if (!texture)
        return;
    // Frame texture coordinates are derived from the image rectangle, while positions and colours
    // do not depend on it.
    if (frameBuffer)
        UpdateFrameGeometry(true, false, false);
    if (ResizesToImage())
        SetSize(imageRect.GetSize());
}

void RenderControl::SetImageByName(const String& name)
{
    ImageLoader* loader = ImageLoaderInstantiator::Get();
    Rect rect;
    Texture* texture = loader ? loader->GetImage(name, rect) : nullptr;
    SetImage(texture, texture ? &rect : nullptr);
}

bool RenderControl::SetImageRectangle(const Rect* rect)
{
    // Without an image the rectangle is only stored, and the next SetImage overwrites it.
    SetImage(image.Get(), rect);
    return true;
}

void RenderControl::GetImage(RefPointer<Texture>& texture, Rect& rect) const
{
    texture = image;
    rect = imageRect;
}

void RenderControl::OnTextureChanged(u32 /*face*/)
{
    // New texture contents leave the rectangle and the control's size alone; a redraw is enough.
    InvalidateUnlessDrawing();
}

// ---- Frame ----------------------------------------------------------------------

void RenderControl::SetFrameBorders(const float widths[3], const float heights[3], bool fillCentre)
{
    if (std::equal(widths, widths + 3, frameWidths) && std::equal(heights, heights + 3, frameHeights) &&
        fillCentre == fillFrameCentre)
        return;
    std::copy(widths, widths + 3, frameWidths);
    std::copy(heights, heights + 3, frameHeights);
    fillFrameCentre = fillCentre;
    // The middle width and height count only towards this minimum; the geometry uses the outer
    // two.
    const Vector2 frameMinimum(widths[0] + widths[1] + widths[2], heights[0] + heights[1] + heights[2]);
    const Vector2& current = GetMinSize();
    // The minimum can only grow here. Widths 8, 4, 8 raise it to 20, and a later 2, 4, 2 leaves it
    // at 20.
    SetMinSize(Vector2(std::max(current.x, frameMinimum.x), std::max(current.y, frameMinimum.y)));
    if (frameBuffer)
    {
        UpdateFrameGeometry(true, true, false);
        if (drawImageAsFrame)
            InvalidateUnlessDrawing();
    }
}

void RenderControl::SetDrawImageAsFrame(bool asFrame)
{
    if (asFrame == drawImageAsFrame)
        return;
    drawImageAsFrame = asFrame;
    if (asFrame)
    {
        // All parts are rebuilt before the buffer becomes active. If no buffer could be made,
        // activeFrameBuffer stays null and DrawImage falls back to the plain stretched image.
        UpdateFrameGeometry(true, true, true);
        activeFrameBuffer = frameBuffer;
    }
    else
    {
        // Only the active reference is dropped. frameBuffer stays and is still kept up to date,
        // ready for the next switch to a frame.
        activeFrameBuffer = nullptr;
    }
    InvalidateUnlessDrawing();
}

bool RenderControl::CreateFrameBuffer()
{
    ObjectFactory* factory = GetManager()->GetObjectFactory();
    if (!factory)
        return false;
    VertexBuffer::CreateArgs args;
    args.vertexCount = FrameVertexCount;
    args.indexCount = FrameIndexCount;
    // Positions, coordinates and colours are rewritten separately as the control changes.
    args.dynamic = true;
    args.normals = false;
    args.colorFrameCount = 1;
    args.textureCoordinateComponents.Append(2);
    frameBuffer = factory->Make<VertexBuffer>(&args);
    if (!frameBuffer)
        return false;
    frameBuffer->SetIndices(FrameIndices, 0, FrameIndexCount, 0);
    frameBuffer->SetPrimitiveType(VertexBuffer::kTriangles);
    return true;
}

void RenderControl::UpdateFrameGeometry(bool texCoords, bool positions, bool colors)
{
    if (!frameBuffer)
    {
        if (!CreateFrameBuffer())
            return;
        // A new buffer holds no vertex data yet, so every part is filled whatever the caller asked
        // for.
        texCoords = positions = colors = true;
    }
    // The centre's six indices come last, so a shorter count leaves the centre out without
    // rewriting the indices.
    frameBuffer->SetIndexCount(fillFrameCentre ? FrameIndexCount : FrameIndexCountWithoutCentre);
    const float left = frameWidths[0];
    const float right = frameWidths[2];
    const float top = frameHeights[0];
    const float bottom = frameHeights[2];
    if (texCoords && image)
    {
        const Vector2 storage = image->GetStorageSize();
        // Coordinates are fractions of the storage size, so a zero there would divide by zero; the
        // old coordinates are then kept.
        if (storage.x > 0.0f && storage.y > 0.0f)
        {
            // With an image from x 10 to 42, side borders of 8 and a storage width of 64, the
            // columns are 10/64, 18/64, 34/64 and 42/64.
            const float columns[4] = {imageRect.min.x / storage.x, (imageRect.min.x + left) / storage.x,
                                      (imageRect.max.x - right) / storage.x, imageRect.max.x / storage.x};
            const float rows[4] = {imageRect.min.y / storage.y, (imageRect.min.y + top) / storage.y,
                                   (imageRect.max.y - bottom) / storage.y, imageRect.max.y / storage.y};
            float coordinates[FrameVertexCount * 2];
            for (u32 vertex = 0; vertex < FrameVertexCount; ++vertex)
            {
                // Vertices run row by row, four to a row: vertex 6 takes column 2 and row 1.
                coordinates[vertex * 2] = columns[vertex % 4];
                coordinates[vertex * 2 + 1] = rows[vertex / 4];
            }
            frameBuffer->SetTextureCoordinates(coordinates, 0);
        }
    }
    if (positions)
    {
        const Vector2& extent = GetSize();
        // Corners keep their border size and the cells between them stretch: a width of 100 with
        // side borders of 8 gives 0, 8, 92 and 100.
        const float columns[4] = {0.0f, left, extent.x - right, extent.x};
        const float rows[4] = {0.0f, top, extent.y - bottom, extent.y};
        float points[FrameVertexCount * 3];
        for (u32 vertex = 0; vertex < FrameVertexCount; ++vertex)
        {
            points[vertex * 3] = columns[vertex % 4];
            points[vertex * 3 + 1] = rows[vertex / 4];
            points[vertex * 3 + 2] = 0.0f;
        }
        frameBuffer->SetPositions(points, 0, FrameVertexCount, 0);
    }
    if (colors)
    {
        // This must match the choice in Draw, because DrawImage passes no colour to the frame and
        // uses it only to decide on blending.
        const Color color = IsBufferActive() ? Color::White() : GetBlendColor();
        float channels[FrameVertexCount * 4];
        for (u32 vertex = 0; vertex < FrameVertexCount; ++vertex)
        {
            channels[vertex * 4] = color.r;
            channels[vertex * 4 + 1] = color.g;
            channels[vertex * 4 + 2] = color.b;
            channels[vertex * 4 + 3] = color.a;
        }
        frameBuffer->SetColors(channels, 0, FrameVertexCount, 0);
    }
}

void RenderControl::SetTileImage(bool tile)
{
    tileImage = tile;
    InvalidateUnlessDrawing();
}

void RenderControl::SetTransparent(bool newTransparent)
{
    transparent = newTransparent;
    // Draw looks at this flag only when there is no image, so otherwise nothing visible changes.
    if (!image)
        InvalidateUnlessDrawing();
}

void RenderControl::OnAppearanceChanged()
{
    // The frame's colour sits in its vertices and has to be rewritten; the other drawing reads the
    // colour afresh in each Draw.
    if (frameBuffer)
        UpdateFrameGeometry(false, false, true);
}

void RenderControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    // Wrapped text follows the control's width. A negative width is raised to 0 first, since it
    // has no u32 value.
    if (textLayout && (GetInteractionFlags() & InteractionWrapText))
        textLayout->SetWidth(static_cast<u32>(std::max(GetSize().x, 0.0f)));
    // Borders keep their pixel size, so a resize moves vertices but leaves texture coordinates and
    // colours valid.
    if (frameBuffer)
        UpdateFrameGeometry(false, true, false);
    BufferedAbleRenderControl::OnRectangleChanged(oldPosition, oldSize);
}

// ---- Text ---------------------------------------------------------------------------

bool RenderControl::EnsureTextLayout()
{
    // A control that never gets text never pays for a layout. When none can be made, the setters
    // that call this do nothing.
    if (textLayout)
        return true;
    ObjectFactory* factory = GetManager()->GetObjectFactory();
    if (!factory)
        return false;
    TextLayout::CreateArgs args;
    const RefPointer<TextLayoutRender> layout = factory->Make<TextLayoutRender>(&args);
    if (!layout)
        return false;
    SetTextLayout(layout.Get());
    return true;
}

bool RenderControl::SetTextLayout(TextLayoutRender* layout)
{
    // Setting the current layout again keeps its observation. A null layout removes the text.
    if (layout != textLayout.Get())
    {
        TextLayoutObserver::Disconnect();
        textLayout = layout;
        if (layout)
            TextLayoutObserver::Connect(layout);
    }
    // A layout handed in from outside may have another width, so wrapping is applied even if the
    // pointer did not change.
    if (textLayout && (GetInteractionFlags() & InteractionWrapText))
        textLayout->SetWidth(static_cast<u32>(std::max(GetSize().x, 0.0f)));
    InvalidateUnlessDrawing();
    return true;
}

void RenderControl::GetTextLayout(RefPointer<TextLayoutRender>& layout, bool create)
{
    if (create)
        EnsureTextLayout();
    // Still null when there is no layout and none was asked for or could be made.
    layout = textLayout;
}

void RenderControl::SetText(const String& text)
{
    if (EnsureTextLayout())
        textLayout->SetText(text);
}

void RenderControl::SetFont(Font* font)
{
    if (EnsureTextLayout())
        textLayout->SetFont(font);
}

void RenderControl::GetFont(RefPointer<Font>& font) const
{
    // Without a layout the caller's pointer is cleared, not left at its former font.
    font = textLayout ? textLayout->GetFont() : RefPointer<Font>();
}

void RenderControl::SetTextAlignment(int horizontal, int vertical)
{
    if (EnsureTextLayout())
        textLayout->SetAlignment(static_cast<TextLayout::HorizontalAlignment>(horizontal),
                                 static_cast<TextLayout::VerticalAlignment>(vertical));
}

void RenderControl::SetHorizontalAlignment(int horizontal)
{
    if (EnsureTextLayout())
        textLayout->SetHorizontalAlignment(static_cast<TextLayout::HorizontalAlignment>(horizontal));
}

void RenderControl::SetVerticalAlignment(int vertical)
{
    if (EnsureTextLayout())
        textLayout->SetVerticalAlignment(static_cast<TextLayout::VerticalAlignment>(vertical));
}

void RenderControl::SetTextAlignmentOffsets(float horizontal, float vertical)
{
    const Vector2 offsets(horizontal, vertical);
    // The single-axis setters come through here too, so repeating an offset on either axis costs
    // no redraw.
    if (offsets == textOffset)
        return;
    textOffset = offsets;
    InvalidateUnlessDrawing();
}

void RenderControl::SetHorizontalAlignmentOffset(float horizontal)
{
    SetTextAlignmentOffsets(horizontal, textOffset.y);
}

void RenderControl::SetVerticalAlignmentOffset(float vertical)
{
    SetTextAlignmentOffsets(textOffset.x, vertical);
}

void RenderControl::OnTextLayoutChanged()
{
    // The text, font and alignment setters do not invalidate the control themselves; layout
    // changes are turned into a redraw here.
    InvalidateUnlessDrawing();
}

void RenderControl::ResizeToFitText(int width)
{
    if (!textLayout)
    {
        // With no layout there is nothing to measure, so the control collapses to zero size, even
        // if it has an image.
        SetSize(Vector2(0.0f, 0.0f));
        return;
    }
    // The width must be set before measuring, since the measured size depends on it. The layout
    // keeps this width afterwards.
    textLayout->SetWidth(static_cast<u32>(std::max(width, 0)));
    Vector2 fitted = textLayout->GetSize();
    // A plain image caps the result: text of 300 by 40 on an image of 200 by 50 gives 200 by 40.
    // Frames and tiled images can cover any size, so they set no cap.
    if (image && !drawImageAsFrame && !tileImage)
    {
        fitted.x = std::min(fitted.x, imageRect.GetWidth());
        fitted.y = std::min(fitted.y, imageRect.GetHeight());
    }
    SetSize(fitted);
}

void RenderControl::ResizeHeightToFitText()
{
    if (!textLayout)
    {
        SetSize(Vector2(0.0f, 0.0f));
        return;
    }
    textLayout->SetWidth(static_cast<u32>(std::max(GetSize().x, 0.0f)));
    // The control's width stays as it is; only the height comes from the text.
    Vector2 fitted(GetSize().x, textLayout->GetSize().y);
    if (image && !drawImageAsFrame && !tileImage)
        fitted.y = std::min(fitted.y, imageRect.GetHeight());
    SetSize(fitted);
}

// ---- Drawing --------------------------------------------------------------------------

void RenderControl::Draw(ControlRenderContext& context)
{
    context.SetRenderMode(false);
    const Color color = IsBufferActive() ? Color::White() : GetBlendColor();
    // A control this faint draws no image, fill or text of its own, but Control::Draw below still
    // runs.
    if (color.a > InvisibleAlpha && context.render)
    {
        if (image)
            DrawImage(context, color);
        else if (!transparent)
            context.DrawFilledRectangle(Rect(GetSize()), color, color.a != 1.0f);
        // Text comes after the image or fill so that it lies on top.
        if (textLayout)
            DrawText(context, color);
    }
    Control::Draw(context);
}

void RenderControl::DrawImage(ControlRenderContext& context, const Color& color)
{
    Render* render = context.render;
    if (imageShader)
        imageShader->Bind(render);
    // Blending is skipped only when the colour is fully opaque and the texture's alpha mode is 0.
    const bool blend = color.a != 1.0f || image->GetAlphaMode() != 0;
    const Vector2& extent = GetSize();
    const Vector2 storage = image->GetStorageSize();
    if (drawImageAsFrame && activeFrameBuffer)
    {
        render->SetVertexBuffer(activeFrameBuffer.Get());
        render->SetTexture(image.Get(), 0);
        render->EnableBlending(blend);
        render->DrawVertexBuffer();
    }
    else if (storage.x > 0.0f && storage.y > 0.0f)
    {
        // Tiling ignores the image rectangle and repeats the whole texture: a control 200 wide
        // over a storage width of 64 gets coordinates from 0 to 3.125.
        const Rect textureRect = tileImage ? Rect(0.0f, 0.0f, extent.x / storage.x, extent.y / storage.y)
                                           : Rect(imageRect.min.x / storage.x, imageRect.min.y / storage.y,
                                                  imageRect.max.x / storage.x, imageRect.max.y / storage.y);
        context.DrawTexturedRectangle(Rect(extent), image.Get(), textureRect, color, blend);
    }
    if (imageShader)
        imageShader->Unbind(render);
}

void RenderControl::DrawText(ControlRenderContext& context, const Color& color)
{
    // Derived classes can call this directly, without the check in Draw.
    if (!textLayout)
        return;
    // The offset goes in through origin, which is then used as the text's corner.
    Vector2 origin = textOffset;
    textLayout->AlignPosition(GetSize(), origin);
    const Rect textRect(origin, textLayout->GetSize());
    // The clip is brought into the control's own coordinates by undoing the offset, then the
    // scale: a clip from 100 to 300 with offset 50 and scale 2 becomes 25 to 125.
    Rect visible((context.clip.min.x - context.offset.x) / context.scale.x,
                 (context.clip.min.y - context.offset.y) / context.scale.y,
                 (context.clip.max.x - context.offset.x) / context.scale.x,
                 (context.clip.max.y - context.offset.y) / context.scale.y);
    // Text wholly outside the clip ends here, before its texture is asked for.
    if (!visible.Intersect(textRect).IsValid())
        return;
    Texture* texture = textLayout->GetTexture();
    if (!texture)
        return;
    // Without a font the text takes the control's colour alone.
    const RefPointer<Font> font = textLayout->GetFont();
    const Color textColor = font ? Modulated(color, font->GetColor()) : color;
    context.DrawTexturedRectangle(textRect, texture, textLayout->GetTextureRect(), textColor, true);
}

} // namespace VARO
