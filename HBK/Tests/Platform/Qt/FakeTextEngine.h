/*
 * Stands in for the real text engine, so that tests decide the lines and can predict the pixels. A
 * test sets the lines, the code under test calls Layout, and the frame it gets back reports those
 * lines and fills its box with one colour. The arguments of the last Layout call stay readable on
 * the engine.
 */
#pragma once

#include "Platform/Qt/FontPlatform.h"
#include "Platform/Qt/TextEngine.h"

#include <cmath>
#include <cstring>

namespace VARO::Testing {

// A text engine with lines the test sets, installed while it lives. Its
// frames draw one solid rectangle of the box in the font's colour.
class FakeTextEngine : public TextEngine
{
public:
    FakeTextEngine() { Install(this); }
    // Installs null and not the engine that was there before, so two fakes must not be alive at
    // once.
    ~FakeTextEngine() override { Install(nullptr); }
    // A copy would uninstall the engine when it is destroyed, while the first one is still in use.
    FakeTextEngine(const FakeTextEngine&) = delete;
    FakeTextEngine& operator=(const FakeTextEngine&) = delete;

    // Neither measures nor breaks the text. The frame gets its own copy of the lines, so changing
    // them later affects only frames made afterwards.
    std::unique_ptr<TextFrame> Layout(const String& text, const FontPlatform& font, Alignment, u32 width,
                                      bool truncate) override
    {
        ++layouts;
        lastText = text;
        lastWidth = width;
        lastTruncate = truncate;
        return std::make_unique<Frame>(lines, font.GetColor());
    }

    BasicArray<TextLine> lines;
    int layouts = 0;
    String lastText;
    u32 lastWidth = 0;
    bool lastTruncate = false;

private:
    class Frame : public TextFrame
    {
    public:
        Frame(const BasicArray<TextLine>& frameLines, const Color& textColor) : lines(frameLines), color(textColor) {}
        const BasicArray<TextLine>& GetLines() const override { return lines; }
        void SetBox(float width, float height) override
        {
            boxWidth = width;
            boxHeight = height;
        }
        // Fills the box from (x, y), cut off at the right and bottom edges of the picture; x and y
        // must not be negative. Pixels are overwritten, not blended, with colours multiplied by
        // alpha: red 1.0 at alpha 0.5 gives 127 in both bytes. Before SetBox the box is empty and
        // nothing is drawn.
        void Draw(u8* pixels, u32 width, u32 height, u32 rowBytes, float x, float y) const override
        {
            const u8 alpha = static_cast<u8>(color.a * 255.0f);
            for (u32 row = static_cast<u32>(y); row < height && row < static_cast<u32>(y + boxHeight); ++row)
                for (u32 column = static_cast<u32>(x); column < width && column < static_cast<u32>(x + boxWidth);
                     ++column)
                {
                    u8* pixel = pixels + rowBytes * row + column * 4;
                    pixel[0] = static_cast<u8>(color.r * alpha);
                    pixel[1] = static_cast<u8>(color.g * alpha);
                    pixel[2] = static_cast<u8>(color.b * alpha);
                    pixel[3] = alpha;
                }
        }

    private:
        BasicArray<TextLine> lines;
        Color color;
        float boxWidth = 0.0f;
        float boxHeight = 0.0f;
    };
};

} // namespace VARO::Testing
