#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"
#include "Base/Types.h"

#include <memory>

namespace VARO {

class FontPlatform;

// One laid-out line as the engine measured it, in points.
struct TextLine
{
    float width = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
};

// Text laid out by an engine: its lines, and a drawing of them into pixels.
class TextFrame
{
public:
    virtual ~TextFrame() = default;

    virtual const BasicArray<TextLine>& GetLines() const = 0;
    // Fixes the box the lines are aligned in and drawn from.
    virtual void SetBox(float width, float height) = 0;
    // Draws the lines in the font's colour into 8-bit premultiplied pixels
    // (bytes red, green, blue, alpha; rows top first), the box's top-left
    // corner at (x, y).
    virtual void Draw(u8* pixels, u32 width, u32 height, u32 rowBytes, float x, float y) const = 0;
};

// Lays text out into lines. The platform's engine is the default; tests
// install one of their own.
class TextEngine
{
public:
    enum Alignment
    {
        kLeft = 0,
        kRight = 1,
        kCenter = 2,
    };

    virtual ~TextEngine() = default;

    // `text` has "\n" line ends. Width 0 means no limit; with truncate, each
    // paragraph stays one line and is cut at the width with an ellipsis.
    virtual std::unique_ptr<TextFrame> Layout(const String& text, const FontPlatform& font, Alignment alignment,
                                              u32 width, bool truncate) = 0;

    static TextEngine& Get();
    // Null puts the platform's engine back. The engine must outlive its use.
    static void Install(TextEngine* engine);
};

} // namespace VARO
