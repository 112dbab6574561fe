#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/ObjectFactoryArgs.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Platform/Qt/Font.h"
#include "Platform/Qt/TextLayoutObserver.h"

#include <memory>

namespace VARO {

class TextFrame;

// A text with a font, alignment, width limit and truncation, laid out into
// lines whose size is measured in whole points. Observers hear of every
// change that makes the layout stale.
class TextLayout : public Notifier<TextLayoutObserver>
{
public:
    enum class HorizontalAlignment : u32
    {
        Left = 0,
        Right = 1,
        Center = 2,
    };
    enum class VerticalAlignment : u32
    {
        Top = 0,
        Bottom = 1,
        Center = 2,
    };

    struct CreateArgs : public ObjectFactoryArgs
    {
        String text;
        RefPointer<Font> font;
        HorizontalAlignment horizontalAlignment = HorizontalAlignment::Left;
        VerticalAlignment verticalAlignment = VerticalAlignment::Top;
        u32 width = 0;
    };

    TextLayout(const String& text, Font* font, HorizontalAlignment horizontal, VerticalAlignment vertical,
               u32 width);
    ~TextLayout() override;

    virtual bool IsEmpty() const;
    virtual const String& GetText() const { return text; }
    virtual bool SetText(const String& newText);
    virtual RefPointer<Font> GetFont() const { return font; }
    virtual bool SetFont(Font* newFont);
    virtual void GetAlignment(HorizontalAlignment& horizontal, VerticalAlignment& vertical) const;
    virtual bool SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical);
    virtual HorizontalAlignment GetHorizontalAlignment() const { return horizontalAlignment; }
    virtual bool SetHorizontalAlignment(HorizontalAlignment alignment);
    virtual VerticalAlignment GetVerticalAlignment() const { return verticalAlignment; }
    virtual bool SetVerticalAlignment(VerticalAlignment alignment);
    // The laid-out size, measured again when the layout is stale.
    virtual Vector2 GetSize();
    virtual u32 GetWidth() const { return width; }
    virtual bool SetWidth(u32 newWidth);
    virtual bool GetTruncate() const { return truncate; }
    virtual bool SetTruncate(bool newTruncate);
    // Marks the layout stale and tells the observers.
    virtual void Invalidate();

    // Measures again when stale.
    void Update();
    // Draws the laid-out lines into 8-bit premultiplied pixels (bytes red,
    // green, blue, alpha; rows top first), the text's top-left corner at (x, y).
    void Draw(u8* pixels, u32 pixelWidth, u32 pixelHeight, u32 rowBytes, float x, float y) const;
    // Moves the position so that the text sits in an area of the given size.
    void AlignPosition(const Vector2& area, Vector2& position);

    static bool ParseHorizontalAlignment(HorizontalAlignment& alignment, const String& text, u32& position);
    static bool ParseVerticalAlignment(VerticalAlignment& alignment, const String& text, u32& position);

private:
    void Layout();

    String text;
    RefPointer<Font> font;
    HorizontalAlignment horizontalAlignment;
    VerticalAlignment verticalAlignment;
    bool dirty = true;
    bool truncate = false;
    u32 width;
    Vector2 size;
    std::unique_ptr<TextFrame> frame;
};

} // namespace VARO
