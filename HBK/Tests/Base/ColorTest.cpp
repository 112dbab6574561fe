/*
 * Pins down how colours are compared, ordered, converted and read from or written to text.
 * Equality and ordering share a small tolerance, somewhere between 0.0005 and 0.002 per channel,
 * and colours within it count as one map key. The channel checks go through a helper that is far
 * stricter than that tolerance, because Color's own == would hide small errors.
 */
#include "Base/Color.h"
#include "Base/String.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace VARO {

// gtest finds this by argument-dependent lookup, so it has to live in the namespace of Color to be
// used in failure messages.
void PrintTo(const Color& c, std::ostream* stream)
{
    *stream << '(' << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

} // namespace VARO

using namespace VARO;

namespace {

void ExpectChannels(float r, float g, float b, float a, const Color& c)
{
    EXPECT_FLOAT_EQ(r, c.r);
    EXPECT_FLOAT_EQ(g, c.g);
    EXPECT_FLOAT_EQ(b, c.b);
    EXPECT_FLOAT_EQ(a, c.a);
}

} // namespace

TEST(ColorTest, EqualityIsStrictWithinTheTolerance)
{
    EXPECT_EQ(Color::White(), Color());
    EXPECT_TRUE(Color(0.5f, 0.5f, 0.5f, 1.0f) == Color(0.5005f, 0.5f, 0.5f, 1.0f));
    EXPECT_FALSE(Color(0.5f, 0.5f, 0.5f, 1.0f) == Color(0.502f, 0.5f, 0.5f, 1.0f));
    EXPECT_TRUE(Color(0.5f, 0.5f, 0.5f, 1.0f) != Color(0.502f, 0.5f, 0.5f, 1.0f));
    EXPECT_TRUE(Color(1.0f, 0.0f, 0.0f, 1.0f).EqualsRGB(Color(1.0f, 0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(Color(1.0f, 0.0f, 0.0f, 1.0f) == Color(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST(ColorTest, OrderingComparesRedThenBlueThenGreenThenAlpha)
{
    struct Case
    {
        const char* name;
        Color left, right;
        bool less;
    };
    // In the first row red ties at 0.2 and blue decides, 0.1 against 0.5, although green alone
    // would say the opposite. The two tolerance rows are false both ways round, which is how a map
    // recognises equal keys.
    const Case cases[] = {
        {"blue decides before green", {0.2f, 0.9f, 0.1f, 1.0f}, {0.2f, 0.1f, 0.5f, 1.0f}, true},
        {"and not the other way", {0.2f, 0.1f, 0.5f, 1.0f}, {0.2f, 0.9f, 0.1f, 1.0f}, false},
        {"red first", {0.1f, 0.9f, 0.9f, 1.0f}, {0.2f, 0.0f, 0.0f, 0.0f}, true},
        {"green when red and blue agree", {0.2f, 0.1f, 0.5f, 1.0f}, {0.2f, 0.3f, 0.5f, 0.0f}, true},
        {"alpha last", {0.2f, 0.3f, 0.5f, 0.2f}, {0.2f, 0.3f, 0.5f, 0.9f}, true},
        {"within the tolerance", {0.5f, 0.5f, 0.5f, 1.0f}, {0.5005f, 0.5f, 0.5f, 1.0f}, false},
        {"within the tolerance, reversed", {0.5005f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.less, c.left < c.right) << c.name;

    std::map<Color, int> materials;
    materials[Color(0.5f, 0.5f, 0.5f, 1.0f)] = 1;
    // Finds the key stored above, so this overwrites 1 with 2 instead of adding an entry.
    materials[Color(0.5005f, 0.5f, 0.5f, 1.0f)] = 2;
    EXPECT_EQ(1u, materials.size());
}

TEST(ColorTest, BytesClampAndPremultiply)
{
    ExpectChannels(1.0f, 128.0f / 255.0f, 0.0f, 1.0f, Color::FromBytes(255, 128, 0, 255));
    // Tighter than the check above: 1e-7 leaves room for about one float step near 0.5, where a
    // step is 6e-8.
    EXPECT_NEAR(0.5019608f, Color::FromBytes(255, 128, 0, 255).g, 1e-7f);

    Color clamped(1.5f, -0.2f, 0.5f, 2.0f);
    clamped.Clamp();
    ExpectChannels(1.0f, 0.0f, 0.5f, 1.0f, clamped);

    Color premultiplied(1.0f, 0.5f, 0.2f, 0.5f);
    premultiplied.PremultiplyAlpha();
    ExpectChannels(0.5f, 0.25f, 0.1f, 0.5f, premultiplied);
}

TEST(ColorTest, NamedAndRandomColours)
{
    ExpectChannels(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 1.0f, Color::DarkGray());
    ExpectChannels(0.6f, 0.4f, 0.2f, 1.0f, Color::Brown());
    ExpectChannels(0.0f, 0.0f, 0.0f, 0.0f, Color::Clear());
    ExpectChannels(1.0f, 0.5f, 0.0f, 1.0f, Color::Orange());
    for (int i = 0; i < 20; ++i)
    {
        const Color random = Color::Random();
        // The values are random, so the test looks at bounds and not at exact channels; alpha
        // alone is fixed, at exactly 1.
        EXPECT_GE(random.r, 0.0f);
        EXPECT_LE(random.b, 1.0f);
        EXPECT_EQ(1.0f, random.a);
    }
}

TEST(ColorTest, ReadingFromText)
{
    for (const char* source : {"0.1,0.2,0.3,1", "0.1;0.2;0.3;1"})
    {
        Color color;
        u32 pos = 0;
        const String text(source);
        ASSERT_TRUE(FromString(color, text, pos)) << source;
        ExpectChannels(0.1f, 0.2f, 0.3f, 1.0f, color);
        EXPECT_EQ(text.GetLength(), pos);
    }

    Color partly(0.9f, 0.9f, 0.9f, 0.9f);
    u32 pos = 0;
    // Channels are stored as they are read: red is already 0.1 when the x stops the call, and
    // nothing is rolled back.
    EXPECT_FALSE(FromString(partly, String("0.1,x,0.3,1"), pos));
    EXPECT_FLOAT_EQ(0.1f, partly.r);
    EXPECT_FLOAT_EQ(0.9f, partly.g);

    Color kept(0.9f, 0.9f, 0.9f, 0.9f);
    pos = 0;
    // A # skips its channel, leaving 0.9 in red and blue. pos is both input and output, hence the
    // reset to 0 before this call.
    ASSERT_TRUE(FromStringOrKeep(kept, String("#,0.5,#,1"), pos));
    ExpectChannels(0.9f, 0.5f, 0.9f, 1.0f, kept);
}

TEST(ColorTest, WrittenColoursReadBack)
{
    const Color original(0.1f, 0.25f, 1.0f, 0.0f);
    String text;
    ToString(original, text);
    Color read;
    u32 pos = 0;
    ASSERT_TRUE(FromString(read, text, pos));
    ExpectChannels(original.r, original.g, original.b, original.a, read);
}
