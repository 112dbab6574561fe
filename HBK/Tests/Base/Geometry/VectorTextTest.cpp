/*
 * Checks the text form of vectors: writing appends to a string, and reading starts at a position
 * and moves it past what was read. Reading back what was written must give the same floats.
 */
#include "Base/Geometry/VectorText.h"
#include "Support/StringPrinter.h"
#include "Base/String.h"
#include "GeometryPrinters.h"

#include <gtest/gtest.h>

using namespace VARO;

TEST(VectorTextTest, Vector2WritesBothComponentsWithOneSpace)
{
    String text("size ");
    ToString(Vector2(1.5f, -2.0f), text);
    EXPECT_EQ(String("size 1.5 -2"), text);

    text.Clear();
    // Tiny values come out as 0, while 0.1f is written with its full binary value, which lets the
    // round trip below compare exactly.
    ToString(Vector2(0.000001f, 0.1f), text);
    EXPECT_EQ(String("0 0.100000001490116119384765625"), text);
}

TEST(VectorTextTest, Vector2ReadsWithAnyOneSeparator)
{
    for (const char* source : {"1.5 2", "1.5,2", "1.5x2"})
    {
        Vector2 value;
        u32 pos = 0;
        ASSERT_TRUE(FromString(value, String(source), pos)) << source;
        EXPECT_EQ(Vector2(1.5f, 2.0f), value);
        EXPECT_EQ(5u, pos);
    }

    Vector2 value(7.0f, 7.0f);
    u32 pos = 0;
    EXPECT_FALSE(FromString(value, String("3"), pos));
    // A failed read is not undone: x already has the new value while y keeps its old one.
    EXPECT_EQ(3.0f, value.x);
    EXPECT_EQ(7.0f, value.y);
}

TEST(VectorTextTest, WrittenVector2ReadsBack)
{
    const Vector2 original(0.1f, 12345.678f);
    String text;
    ToString(original, text);
    Vector2 read;
    u32 pos = 0;
    ASSERT_TRUE(FromString(read, text, pos));
    EXPECT_EQ(original.x, read.x);
    EXPECT_EQ(original.y, read.y);
}

TEST(VectorTextTest, Vector3ReadsThreeFloatsAtAPosition)
{
    Vector3 value;
    u32 pos = 4;
    ASSERT_TRUE(FromString(value, String("at: 1,-2.5,3e2 rest"), pos));
    EXPECT_EQ(Vector3(1.0f, -2.5f, 300.0f), value);
    // Starting at 4, the ten characters of "1,-2.5,3e2" end at 14.
    EXPECT_EQ(14u, pos);

    pos = 0;
    EXPECT_FALSE(FromString(value, String("1,2"), pos));
}
