/*
 * Pins down the edge rules of Rect and IntRect: what counts as contained, how intersecting,
 * uniting, mirroring and scaling move the edges, and when the result is valid. Constructor
 * arguments read as left, top, right, bottom, so expected values are edges, not sizes. The tests
 * share no state and can run in any order.
 */
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/IntRect.h"
#include "GeometryPrinters.h"

#include <gtest/gtest.h>

using namespace VARO;

TEST(RectTest, ContainsIsHalfOpenForPointsAndInclusiveForRects)
{
    const Rect rect(0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_TRUE(rect.Contains(Vector2(0.0f, 0.0f)));
    EXPECT_TRUE(rect.Contains(Vector2(9.99f, 9.99f)));
    EXPECT_FALSE(rect.Contains(Vector2(10.0f, 5.0f)));
    // A point on the right or bottom edge is outside, so adjoining rectangles never both claim it;
    // a rectangle that shares those edges still counts as contained.
    EXPECT_FALSE(rect.Contains(Vector2(5.0f, 10.0f)));
    EXPECT_TRUE(rect.Contains(rect));
    EXPECT_FALSE(rect.Contains(Rect(5.0f, 5.0f, 11.0f, 6.0f)));
}

TEST(RectTest, IntersectUnionAndValidity)
{
    Rect apart(0.0f, 0.0f, 10.0f, 10.0f);
    apart.Intersect(Rect(20.0f, 20.0f, 30.0f, 30.0f));
    // Intersecting takes the larger left and top and the smaller right and bottom. With no
    // overlap, left 20 ends up beyond right 10, and IsValid reports that crossing.
    EXPECT_EQ(Rect(20.0f, 20.0f, 10.0f, 10.0f), apart);
    EXPECT_FALSE(apart.IsValid());

    Rect overlap(0.0f, 0.0f, 10.0f, 10.0f);
    overlap.Intersect(Rect(5.0f, -5.0f, 15.0f, 5.0f));
    EXPECT_EQ(Rect(5.0f, 0.0f, 10.0f, 5.0f), overlap);
    EXPECT_TRUE(overlap.IsValid());

    Rect grown(0.0f, 0.0f, 1.0f, 1.0f);
    grown.Union(Rect(-1.0f, 2.0f, 0.5f, 3.0f));
    EXPECT_EQ(Rect(-1.0f, 0.0f, 1.0f, 3.0f), grown);
}

TEST(RectTest, MirroringAndNormalizing)
{
    Rect swapped(10.0f, 0.0f, 0.0f, 5.0f);
    swapped.Normalize();
    EXPECT_EQ(Rect(0.0f, 0.0f, 10.0f, 5.0f), swapped);

    const Rect mirrored = Rect(0.0f, 0.0f, 10.0f, 5.0f).GetMirrored();
    EXPECT_EQ(Rect(10.0f, 0.0f, 0.0f, 5.0f), mirrored);
    EXPECT_TRUE(mirrored.IsMirrored());
    // Mirroring swaps left and right only, so the width is 0 - 10 = -10 while the height stays
    // positive.
    EXPECT_FLOAT_EQ(-10.0f, mirrored.GetWidth());
    EXPECT_FLOAT_EQ(10.0f, mirrored.GetAbsoluteWidth());
    EXPECT_EQ(Vector2(10.0f, 5.0f), mirrored.GetAbsoluteSize());
}

TEST(RectTest, ConstructorsPositionAndScaling)
{
    EXPECT_EQ(Rect(1.0f, 2.0f, 4.0f, 6.0f), Rect(Vector2(1.0f, 2.0f), 3.0f, 4.0f));
    EXPECT_EQ(Rect(1.0f, 2.0f, 4.0f, 6.0f), Rect(Vector2(1.0f, 2.0f), Vector2(3.0f, 4.0f)));
    EXPECT_EQ(Rect(0.0f, 0.0f, 3.0f, 4.0f), Rect(Vector2(3.0f, 4.0f)));
    EXPECT_TRUE(Rect().IsZero());

    Rect rect(1.0f, 2.0f, 4.0f, 6.0f);
    rect.SetPosition(Vector2(10.0f, 10.0f));
    EXPECT_EQ(Rect(10.0f, 10.0f, 13.0f, 14.0f), rect);
    rect.SetSize(Vector2(1.0f, 1.0f));
    rect.Translate(Vector2(-10.0f, -10.0f));
    EXPECT_EQ(Rect(0.0f, 0.0f, 1.0f, 1.0f), rect);
    rect *= Vector2(64.0f, 32.0f);
    EXPECT_EQ(Vector2(64.0f, 0.0f), rect.GetTopRight());
    rect /= Vector2(128.0f, 128.0f);
    // The bottom edge goes 1 * 32 = 32, then 32 / 128 = 0.25.
    EXPECT_EQ(Vector2(0.0f, 0.25f), rect.GetBottomLeft());
}

TEST(RectTest, IntRect)
{
    IntRect page(0, 0, 100, 50);
    EXPECT_EQ(100, page.GetWidth());
    EXPECT_EQ(50, page.GetHeight());
    page.Intersect(IntRect(80, 40, 200, 200));
    EXPECT_EQ(20, page.GetWidth());
    EXPECT_TRUE(page.IsValid());
    page.Intersect(IntRect(0, 0, 10, 10));
    EXPECT_FALSE(page.IsValid());
}
