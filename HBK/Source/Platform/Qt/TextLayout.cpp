/*
 * Keeps a text with its layout settings and measures them lazily. A change that can affect the
 * lines marks the layout stale and notifies the observers; the next Update, GetSize or
 * AlignPosition then has the text engine lay the lines out again. Draw uses the kept frame without
 * measuring, so one of those calls must come before it after a change.
 */
#include "Platform/Qt/TextLayout.h"

#include "Base/ValueText.h"
#include "Platform/Qt/FontPlatform.h"
#include "Platform/Qt/TextEngine.h"

#include <algorithm>
#include <cmath>

namespace VARO {

TextLayout::TextLayout(const String& initialText, Font* initialFont, HorizontalAlignment horizontal,
                       VerticalAlignment vertical, u32 initialWidth)
    : text(initialText), font(initialFont), horizontalAlignment(horizontal), verticalAlignment(vertical),
      width(initialWidth)
{
}

TextLayout::~TextLayout() = default;

bool TextLayout::IsEmpty() const
{
    return !font || text.IsEmpty();
}

bool TextLayout::SetText(const String& newText)
{
    if (newText == text)
        return true;
    text = newText;
    // Without a font the layout is empty whatever the text says, so nothing becomes stale; SetFont
    // marks it once a font arrives.
    if (font)
        Invalidate();
    return true;
}

bool TextLayout::SetFont(Font* newFont)
{
    if (newFont == font.Get())
        return true;
    font = newFont;
    if (!text.IsEmpty())
        Invalidate();
    return true;
}

void TextLayout::GetAlignment(HorizontalAlignment& horizontal, VerticalAlignment& vertical) const
{
    horizontal = horizontalAlignment;
    vertical = verticalAlignment;
}

bool TextLayout::SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical)
{
    if (horizontal == horizontalAlignment && vertical == verticalAlignment)
        return true;
    horizontalAlignment = horizontal;
    verticalAlignment = vertical;
    Invalidate();
    return true;
}

bool TextLayout::SetHorizontalAlignment(HorizontalAlignment alignment)
{
    if (alignment == horizontalAlignment)
        return true;
    horizontalAlignment = alignment;
    Invalidate();
    return true;
}

bool TextLayout::SetVerticalAlignment(VerticalAlignment alignment)
{
    if (alignment == verticalAlignment)
        return true;
    verticalAlignment = alignment;
    Invalidate();
    return true;
}

bool TextLayout::SetWidth(u32 newWidth)
{
    if (newWidth == width)
        return true;
    width = newWidth;
    Invalidate();
    return true;
}

bool TextLayout::SetTruncate(bool newTruncate)
{
    if (newTruncate == truncate)
        return true;
    truncate = newTruncate;
    Invalidate();
    return true;
}

void TextLayout::Invalidate()
{
    // The flag goes up before the observers run, so one that calls GetSize from its callback
    // already gets the new measurement.
    dirty = true;
    Notify(&TextLayoutObserver::OnTextLayoutChanged);
}

Vector2 TextLayout::GetSize()
{
    Update();
    return size;
}

void TextLayout::Update()
{
    if (!dirty)
        return;
    dirty = false;
    if (IsEmpty())
    {
        size = Vector2(0.0f, 0.0f);
        return;
    }
    Layout();
}

void TextLayout::Layout()
{
    // The old result is dropped first, so an unusable font or an engine that returns no frame
    // leaves a zero size and nothing to draw.
    frame.reset();
    size = Vector2(0.0f, 0.0f);
    const auto* platformFont = dynamic_cast<const FontPlatform*>(font.Get());
    if (platformFont == nullptr)
        return;
    String normalized = text;
    normalized.ReplaceAll(String("\r\n"), String("\n"));
    // The cast relies on both enums numbering left, right and center as 0, 1 and 2.
    frame = TextEngine::Get().Layout(normalized, *platformFont, static_cast<TextEngine::Alignment>(horizontalAlignment),
                                     width, truncate);
    if (!frame)
        return;
    // The width is the widest line and the height the sum of the lines, each with 0.7 added. Two
    // lines of ascent 10 and descent 3, the wider 40.2 across, give 40.2 by 27.4, rounded up to 41
    // by 28.
    for (const TextLine& line : frame->GetLines())
    {
        size.x = std::max(size.x, line.width);
        size.y += line.ascent + line.descent + 0.7f;
    }
    size.x = std::ceil(size.x);
    size.y = std::ceil(size.y);
    // The box is the measured size, not the width limit, so right and center alignment work
    // against the widest line.
    frame->SetBox(size.x, size.y);
}

void TextLayout::Draw(u8* pixels, u32 pixelWidth, u32 pixelHeight, u32 rowBytes, float x, float y) const
{
    if (frame && pixels != nullptr && pixelWidth > 0 && pixelHeight > 0 && rowBytes >= pixelWidth * 4)
        frame->Draw(pixels, pixelWidth, pixelHeight, rowBytes, x, y);
}

void TextLayout::AlignPosition(const Vector2& area, Vector2& position)
{
    // GetSize lays out again if stale. Left and Top leave the position alone. Text 40 wide in an
    // area of 100 moves by 30 when centered and by 60 when right-aligned; text wider than the area
    // gets a negative shift.
    const Vector2 measured = GetSize();
    if (horizontalAlignment == HorizontalAlignment::Center)
        position.x += (area.x - measured.x) * 0.5f;
    else if (horizontalAlignment == HorizontalAlignment::Right)
        position.x += area.x - measured.x;
    if (verticalAlignment == VerticalAlignment::Center)
        position.y += (area.y - measured.y) * 0.5f;
    else if (verticalAlignment == VerticalAlignment::Bottom)
        position.y += area.y - measured.y;
}

namespace {

// Stores the index of the first word that stands at the position.
template <class Alignment, std::size_t Count>
bool ParseWord(Alignment& alignment, const char* const (&words)[Count], const String& text, u32& position)
{
    for (std::size_t index = 0; index < Count; ++index)
    {
        if (MatchToken(String(words[index]), text, position, ','))
        {
            // The index becomes the enum value, so each word table must follow its enum's order.
            // Without a match the alignment keeps its old value.
            alignment = static_cast<Alignment>(index);
            return true;
        }
    }
    return false;
}

} // namespace

bool TextLayout::ParseHorizontalAlignment(HorizontalAlignment& alignment, const String& text, u32& position)
{
    static const char* const kWords[] = {"Left", "Right", "Center"};
    return ParseWord(alignment, kWords, text, position);
}

bool TextLayout::ParseVerticalAlignment(VerticalAlignment& alignment, const String& text, u32& position)
{
    static const char* const kWords[] = {"Top", "Bottom", "Center"};
    return ParseWord(alignment, kWords, text, position);
}

} // namespace VARO
