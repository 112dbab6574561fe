/*
 * Checks how text layouts measure, align, truncate, notify and draw, and how the font factory
 * builds the fonts they use. Most layout tests create a FakeTextEngine, which hands out prepared
 * lines and records what it was asked; it is not passed to the layout, so having it in scope is
 * enough. The tests without one use the platform's engine and therefore check ranges and relations
 * more than exact sizes. Measuring is lazy: changes only mark a layout, and GetSize does the work
 * when it is needed.
 */
#include "Platform/Qt/TextLayout.h"

#include "Base/ObjectFactory.h"
#include "Platform/Qt/FakeTextEngine.h"
#include "Platform/Qt/FontPlatform.h"
#include "Platform/Qt/FontPlatformFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

using Horizontal = TextLayout::HorizontalAlignment;
using Vertical = TextLayout::VerticalAlignment;

// Goes through the factory as the program does. The result is null if the factory makes no
// FontPlatform, and a layout given a null font counts as empty.
RefPointer<FontPlatform> MakeFont(u32 size = 13, const char* name = "DejaVu Sans")
{
    Font::SystemFontArgs args;
    args.name = String(name);
    args.size = size;
    // Opaque red makes the pixel check in the drawing test simple: green stays 0 and premultiplied
    // red equals alpha.
    args.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    RefPointer<FontPlatformFactory> factory = Make<FontPlatformFactory>();
    return RefPointer<FontPlatform>(dynamic_cast<FontPlatform*>(factory->Create(&args)));
}

class ChangeCounter : public TextLayoutObserver
{
public:
    void OnTextLayoutChanged() override { ++changes; }
    int changes = 0;
};

TEST(FontPlatformTest, FactoryMakesFontsOfBothRecordsAndClampsTheColour)
{
    RefPointer<FontPlatformFactory> factory = Make<FontPlatformFactory>();
    Font::SystemFontArgs named;
    // An unknown family must still give a font. The colour parts are limited to 0 to 1, so 2.0
    // becomes 1, -1.0 becomes 0, 0.5 stays and 1.5 becomes 1.
    named.name = String("No Such Family");
    named.size = 12;
    named.color = Color(2.0f, -1.0f, 0.5f, 1.5f);
    named.bold = true;
    RefPointer<FontPlatform> font(dynamic_cast<FontPlatform*>(factory->Create(&named)));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetColor().r, 1.0f);
    EXPECT_EQ(font->GetColor().g, 0.0f);
    EXPECT_EQ(font->GetColor().b, 0.5f);
    EXPECT_EQ(font->GetColor().a, 1.0f);
    EXPECT_TRUE(font->IsBold());

    Font::SystemTypeFontArgs typed;
    // Types 0 to 9 are the valid ones, and each has a usable size of its own when none is set.
    // Type 10 is the first that is refused.
    for (u32 type = 0; type < 10; ++type)
    {
        typed.type = type;
        RefPointer<FontPlatform> kind(dynamic_cast<FontPlatform*>(factory->Create(&typed)));
        ASSERT_TRUE(kind) << type;
        EXPECT_GT(kind->GetSize(), 0.0f) << type;
    }
    typed.type = 10;
    EXPECT_EQ(factory->Create(&typed), nullptr);
    typed.type = 7;
    // A size given in the record takes the place of the type's own size.
    typed.size = 20;
    RefPointer<FontPlatform> sized(dynamic_cast<FontPlatform*>(factory->Create(&typed)));
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->GetSize(), 20.0f);
    // Arguments of neither font record are refused with null.
    ObjectFactoryArgs other;
    EXPECT_EQ(factory->Create(&other), nullptr);
}

TEST(TextLayoutTest, EachLineAddsAscentDescentAndSevenTenthsRoundedUp)
{
    FakeTextEngine engine;
    // The line is 30.2 wide with ascent 9.2 and descent 2.9. The height is 9.2 + 2.9 + 0.7 = 12.8,
    // so the size rounds up to 31 by 13.
    engine.lines.Append(TextLine{30.2f, 9.2f, 2.9f});
    RefPointer<TextLayout> layout =
        Make<TextLayout>(String("one"), MakeFont().Get(), Horizontal::Left, Vertical::Top, 0);
    EXPECT_EQ(layout->GetSize(), Vector2(31.0f, 13.0f));
    engine.lines.Append(TextLine{40.5f, 9.0f, 3.0f});
    engine.lines.Append(TextLine{12.0f, 9.0f, 3.0f});
    // The layout cannot notice that the fake's lines have changed, so it has to be marked by hand.
    // The width then comes from the widest line, 40.5 rounded up to 41.
    layout->Invalidate();
    EXPECT_EQ(layout->GetSize(), Vector2(41.0f, 39.0f)) << "ceil(12.8 + 12.7 + 12.7)";
    EXPECT_EQ(engine.layouts, 2);
    // Called only for its effect on the count, which must stay at 2.
    layout->GetSize();
    EXPECT_EQ(engine.layouts, 2) << "a clean layout is not laid out again";
}

TEST(TextLayoutTest, LineEndsAreNormalisedAndLimitsHandedOn)
{
    FakeTextEngine engine;
    engine.lines.Append(TextLine{10.0f, 5.0f, 1.0f});
    RefPointer<TextLayout> layout = Make<TextLayout>(String("a\r\nb"), MakeFont().Get(), Horizontal::Left, Vertical::Top, 100);
    layout->SetTruncate(true);
    // The engine is asked only when the size is needed, so this call has to come before the
    // recorded text, width and truncation are read.
    layout->GetSize();
    EXPECT_EQ(engine.lastText, String("a\nb"));
    EXPECT_EQ(engine.lastWidth, 100u);
    EXPECT_TRUE(engine.lastTruncate);
}

TEST(TextLayoutTest, EmptyLayoutsMeasureZeroAndAreNeverLaidOut)
{
    FakeTextEngine engine;
    // A line is ready for use, so a size of zero shows that the engine was not asked, and not that
    // it had nothing to give.
    engine.lines.Append(TextLine{10.0f, 5.0f, 1.0f});
    RefPointer<TextLayout> noText =
        Make<TextLayout>(String(), MakeFont().Get(), Horizontal::Left, Vertical::Top, 0);
    RefPointer<TextLayout> noFont =
        Make<TextLayout>(String("x"), nullptr, Horizontal::Left, Vertical::Top, 0);
    EXPECT_TRUE(noText->IsEmpty());
    EXPECT_TRUE(noFont->IsEmpty());
    EXPECT_EQ(noText->GetSize(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(noFont->GetSize(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(engine.layouts, 0);
}

TEST(TextLayoutTest, OnlyEffectiveChangesTellTheObservers)
{
    RefPointer<FontPlatform> font = MakeFont();
    RefPointer<TextLayout> layout =
        Make<TextLayout>(String("x"), font.Get(), Horizontal::Left, Vertical::Top, 0);
    RefPointer<ChangeCounter> counter = Make<ChangeCounter>();
    counter->Connect(layout.Get());
    // Each setter in this group passes the value the layout already has, so none of them may
    // notify.
    layout->SetText(String("x"));
    layout->SetFont(font.Get());
    layout->SetAlignment(Horizontal::Left, Vertical::Top);
    layout->SetHorizontalAlignment(Horizontal::Left);
    layout->SetVerticalAlignment(Vertical::Top);
    layout->SetWidth(0);
    layout->SetTruncate(false);
    EXPECT_EQ(counter->changes, 0);
    layout->SetText(String("y"));
    // Only the horizontal half changes here, and a call that sets both halves notifies once. With
    // the text, the vertical alignment, the width and the truncation that makes 5.
    layout->SetAlignment(Horizontal::Center, Vertical::Top);
    layout->SetVerticalAlignment(Vertical::Bottom);
    layout->SetWidth(10);
    layout->SetTruncate(true);
    EXPECT_EQ(counter->changes, 5);

    RefPointer<TextLayout> fontless =
        Make<TextLayout>(String("x"), nullptr, Horizontal::Left, Vertical::Top, 0);
    RefPointer<TextLayout> textless = Make<TextLayout>(String(), nullptr, Horizontal::Left, Vertical::Top, 0);
    RefPointer<ChangeCounter> quiet = Make<ChangeCounter>();
    RefPointer<ChangeCounter> quietToo = Make<ChangeCounter>();
    quiet->Connect(fontless.Get());
    quietToo->Connect(textless.Get());
    // Both layouts are empty before and after their change: one still lacks a font, the other
    // still lacks text. As nothing visible has changed, their observers hear nothing.
    fontless->SetText(String("z"));
    textless->SetFont(font.Get());
    EXPECT_EQ(quiet->changes, 0);
    EXPECT_EQ(quietToo->changes, 0);
    counter->Disconnect();
    quiet->Disconnect();
    quietToo->Disconnect();
}

TEST(TextLayoutTest, AlignPositionPlacesTheTextInTheArea)
{
    FakeTextEngine engine;
    // Height 7.3 + 2.0 + 0.7 = 10, width 20.
    engine.lines.Append(TextLine{20.0f, 7.3f, 2.0f});
    RefPointer<TextLayout> layout =
        Make<TextLayout>(String("x"), MakeFont().Get(), Horizontal::Right, Vertical::Center, 0);
    Vector2 position(5.0f, 5.0f);
    // The position goes in as the corner of the area and comes out as the corner of the text.
    // Right: 5 + (100 - 20) = 85; centred vertically: 5 + (30 - 10) / 2 = 15.
    layout->AlignPosition(Vector2(100.0f, 30.0f), position);
    EXPECT_EQ(position, Vector2(85.0f, 15.0f));
    layout->SetAlignment(Horizontal::Center, Vertical::Bottom);
    position = Vector2(0.0f, 0.0f);
    // An area smaller than the text gives negative offsets: (10 - 20) / 2 = -5 across and 5 - 10 =
    // -5 down.
    layout->AlignPosition(Vector2(10.0f, 5.0f), position);
    EXPECT_EQ(position, Vector2(-5.0f, -5.0f)) << "the free space may be negative";
}

TEST(TextLayoutTest, AlignmentWordsParseAtThePosition)
{
    Horizontal horizontal = Horizontal::Left;
    u32 position = 0;
    EXPECT_TRUE(TextLayout::ParseHorizontalAlignment(horizontal, String("Center,Top"), position));
    EXPECT_EQ(horizontal, Horizontal::Center);
    // The position has moved past the six letters of "Center" and stands on the comma, which is
    // left to the caller. A word that does not match leaves it alone.
    EXPECT_EQ(position, 6u);
    position = 0;
    EXPECT_FALSE(TextLayout::ParseHorizontalAlignment(horizontal, String("Centre"), position));
    EXPECT_EQ(position, 0u);
    Vertical vertical = Vertical::Top;
    // Index 7 is the "B" of "Bottom", just after the comma.
    position = 7;
    EXPECT_TRUE(TextLayout::ParseVerticalAlignment(vertical, String("Center,Bottom"), position));
    EXPECT_EQ(vertical, Vertical::Bottom);
}

// The platform's engine on the DejaVu fonts.
TEST(TextLayoutTest, RealEngineWrapsTruncatesAndMeasuresLineEndsAlike)
{
    RefPointer<FontPlatform> font = MakeFont(13);
    const String longLine("the quick brown fox jumps over the lazy dog again and again");
    RefPointer<TextLayout> unlimited =
        Make<TextLayout>(longLine, font.Get(), Horizontal::Left, Vertical::Top, 0);
    const Vector2 oneLine = unlimited->GetSize();
    // A limit of 0 means no wrapping. The bounds are loose because the exact size depends on the
    // font engine.
    EXPECT_GT(oneLine.x, 200.0f);
    EXPECT_GT(oneLine.y, 10.0f);
    EXPECT_LT(oneLine.y, 25.0f);

    RefPointer<TextLayout> wrapped = Make<TextLayout>(longLine, font.Get(), Horizontal::Left, Vertical::Top, 100);
    const Vector2 wrappedSize = wrapped->GetSize();
    EXPECT_LE(wrappedSize.x, 100.0f);
    // At least three lines are expected. The size of one line was rounded up by less than 1, so
    // three times that value can exceed the true height of three lines by almost 3, which is the
    // slack allowed here.
    EXPECT_GE(wrappedSize.y, 3.0f * oneLine.y - 3.0f);

    wrapped->SetTruncate(true);
    const Vector2 truncated = wrapped->GetSize();
    EXPECT_LE(truncated.x, 100.0f);
    // With truncation the text is cut to one line within the limit and no longer wrapped, so the
    // height falls back to that of a single line.
    EXPECT_EQ(truncated.y, oneLine.y);

    RefPointer<TextLayout> windows =
        Make<TextLayout>(String("one\r\ntwo"), font.Get(), Horizontal::Left, Vertical::Top, 0);
    RefPointer<TextLayout> unix =
        Make<TextLayout>(String("one\ntwo"), font.Get(), Horizontal::Left, Vertical::Top, 0);
    EXPECT_EQ(windows->GetSize(), unix->GetSize());
    EXPECT_GT(unix->GetSize().y, oneLine.y);
}

TEST(TextLayoutTest, RealEngineDrawsGlyphsInTheFontColour)
{
    RefPointer<FontPlatform> font = MakeFont(20);
    RefPointer<TextLayout> layout =
        Make<TextLayout>(String("Hello"), font.Get(), Horizontal::Left, Vertical::Top, 0);
    const Vector2 size = layout->GetSize();
    // The size is already rounded up to whole numbers, so the cast cuts nothing off.
    const u32 width = static_cast<u32>(size.x);
    const u32 height = static_cast<u32>(size.y);
    // Four bytes for each pixel, with rows of width * 4 bytes and no padding. The zeros matter,
    // because untouched pixels must count as clear.
    std::vector<u8> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    layout->Draw(pixels.data(), width, height, width * 4, 0.0f, 0.0f);
    u32 covered = 0;
    u32 opaque = 0;
    for (std::size_t index = 0; index < pixels.size(); index += 4)
    {
        // Byte 3 of a pixel is its alpha, byte 0 red and byte 1 green.
        covered += pixels[index + 3] > 0 ? 1 : 0;
        opaque += pixels[index + 3] == 255 ? 1 : 0;
        EXPECT_EQ(pixels[index + 1], 0);
        EXPECT_EQ(pixels[index + 0], pixels[index + 3]) << "red, premultiplied";
    }
    const u32 total = width * height;
    // A box of 1200 pixels, for example, needs more than 120 and fewer than 960 touched ones,
    // which rules out both a blank result and a filled rectangle.
    EXPECT_GT(covered, total / 10) << "glyphs cover part of the box";
    EXPECT_LT(covered, total * 8 / 10) << "and leave the rest clear";
    EXPECT_GT(opaque, 20u) << "stems are solid";
}

} // namespace
