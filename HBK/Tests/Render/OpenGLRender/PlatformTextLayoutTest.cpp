/*
 * Checks how laid out text becomes a texture: its size and border, the rectangle that holds the
 * text, its pixels, and when it is built again. A fake text engine supplies line measurements and
 * counts layouts, while a recorded renderer shows which OpenGL calls follow. Layouts normally come
 * from the renderer's object factory; the first test constructs a subclass directly so that it can
 * dictate the measured size.
 */
#include "Render/OpenGLRender/PlatformTextLayout.h"

#include "Platform/Qt/FakeTextEngine.h"
#include "Platform/Qt/FontPlatform.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

using Horizontal = TextLayout::HorizontalAlignment;
using Vertical = TextLayout::VerticalAlignment;

// A layout whose measured size the test chooses, as an engine could report it.
class SizedTextLayout : public PlatformTextLayout
{
public:
    SizedTextLayout(Render* render, Font* textFont, Vector2 measured)
        : PlatformTextLayout(render, String("text"), textFont, Horizontal::Left, Vertical::Top, 0), laidOut(measured)
    {
    }
    // The base class still runs, for whatever work it does while measuring, but its result is
    // dropped in favour of the chosen size.
    Vector2 GetSize() override
    {
        TextLayout::GetSize();
        return laidOut;
    }

    Vector2 laidOut;
};

class PlatformTextLayoutTest : public ::testing::Test
{
protected:
    // Makes a font through the renderer's factory, which yields the kind of font that platform
    // layouts accept.
    RefPointer<Font> MakeFont(const Color& color)
    {
        Font::SystemTypeFontArgs args;
        args.type = 7;
        args.color = color;
        return driver.render->GetObjectFactory()->Make<Font>(&args);
    }
    // Looks the object up under TextLayout but receives it as TextLayoutRender, the type that
    // offers the texture. The result is null if the factory refuses the font.
    RefPointer<TextLayoutRender> MakeLayout(const char* text, Font* font)
    {
        TextLayout::CreateArgs args;
        args.text = String(text);
        args.font = font;
        return driver.render->GetObjectFactory()->Make<TextLayoutRender>(typeid(TextLayout), &args);
    }

    RecordedRenderer driver;
    FakeTextEngine engine;
};

// A border of one pixel on each side is added and the result rounded up: 37.2 + 2 = 39.2 becomes
// 40, and 14 + 2 is exactly 16. The reported texture size is 64 by 16, with the width raised to a
// power of two.
TEST_F(PlatformTextLayoutTest, TheTextureHasABorderAndTheTextRectangle)
{
    RefPointer<Font> red = MakeFont(Color(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(red);
    engine.lines.Append(TextLine{37.2f, 10.0f, 3.3f});
    RefPointer<SizedTextLayout> layout = Make<SizedTextLayout>(driver.render.Get(), red.Get(), Vector2(37.2f, 14.0f));
    Texture* texture = layout->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetSize(), Vector2(40.0f, 16.0f));
    EXPECT_EQ(layout->GetTextureSize(), Vector2(64.0f, 16.0f));
    const Rect rect = layout->GetTextureRect();
    // The rectangle leaves out the border and is relative to the 64 by 16 size, not to 40 by 16.
    // It starts at pixel 1 and ends at 1 + 37.2 = 38.2 across and 1 + 14 = 15 down, keeping the
    // fraction of the measured width.
    EXPECT_FLOAT_EQ(rect.min.x, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(rect.min.y, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(rect.max.x, 38.2f / 64.0f);
    EXPECT_FLOAT_EQ(rect.max.y, 15.0f / 16.0f);
    EXPECT_EQ(texture->GetAlphaMode(), 2u);

    // The texture is the glyphs' coverage as premultiplied white, whatever the font's colour
    // (the drawing gives the colour): the four border lines are clear, in colour too, and the
    // rest carries what the engine drew.
    RefPointer<BitmapObject> bitmap = texture->GetBitmap(0);
    const BitmapData& data = bitmap->data;
    for (u32 y = 0; y < data.height; ++y)
        for (u32 x = 0; x < data.width; ++x)
        {
            // Rows are stepped by rowBytes, which may be larger than four bytes times the width.
            const u8* pixel = data.pixels + data.rowBytes * y + x * 4;
            const bool border = x == 0 || y == 0 || x + 1 == data.width || y + 1 == data.height;
            const u8 coverage = border ? 0 : 255;
            ASSERT_EQ(pixel[0], coverage) << x << "," << y;
            ASSERT_EQ(pixel[1], coverage) << x << "," << y;
            ASSERT_EQ(pixel[2], coverage) << x << "," << y;
            ASSERT_EQ(pixel[3], coverage) << x << "," << y;
        }
}

// Setting equal text must keep the texture and cause no OpenGL call; only different text leads to
// a new texture, with a single upload.
TEST_F(PlatformTextLayoutTest, TheTextureIsRebuiltOnlyAfterAChange)
{
    RefPointer<Font> font = MakeFont(Color(0.0f, 0.0f, 1.0f, 0.5f));
    engine.lines.Append(TextLine{20.0f, 9.0f, 3.0f});
    RefPointer<TextLayoutRender> layout = MakeLayout("abc", font.Get());
    ASSERT_TRUE(layout);
    Texture* first = layout->GetTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSize(), Vector2(22.0f, 15.0f));
    driver.recorder.ClearCalls();
    layout->SetText(String("abc"));
    EXPECT_EQ(layout->GetTexture(), first);
    EXPECT_TRUE(driver.recorder.GetCalls().empty());
    // Holding the first texture keeps its address occupied. If it were freed, the second could be
    // placed at the same address and the comparison of pointers would fail by chance.
    RefPointer<Texture> kept(first);
    layout->SetText(String("abcd"));
    Texture* second = layout->GetTexture();
    EXPECT_NE(second, first);
    EXPECT_EQ(driver.recorder.CountCalls("glTexSubImage2D"), 1u);
}

// Empty text is a valid layout without a texture: size and rectangle are zero, and the text engine
// is not asked for a layout at all.
TEST_F(PlatformTextLayoutTest, EmptyTextHasNoTexture)
{
    RefPointer<Font> font = MakeFont(Color::White());
    RefPointer<TextLayoutRender> layout = MakeLayout("", font.Get());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->GetTexture(), nullptr);
    EXPECT_EQ(layout->GetTextureSize(), Vector2(0.0f, 0.0f));
    const Rect rect = layout->GetTextureRect();
    EXPECT_EQ(rect.min, Vector2(0.0f, 0.0f));
    EXPECT_EQ(rect.max, Vector2(0.0f, 0.0f));
    EXPECT_EQ(engine.layouts, 0);
}

// A font of another class is refused when the layout is made, so later code can rely on having a
// platform font or none. A null font is accepted.
TEST_F(PlatformTextLayoutTest, OnlyPlatformFontsAreAccepted)
{
    class OtherFont : public Font
    {
    public:
        const Color& GetColor() const override { return color; }
        Color color;
    };
    RefPointer<Font> other = Make<OtherFont>();
    EXPECT_FALSE(MakeLayout("x", other.Get()));
    EXPECT_TRUE(MakeLayout("x", nullptr));
}

} // namespace
