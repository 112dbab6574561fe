#include "SkinImagesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace SkinImagesTest {
namespace {

// The largest difference in coverage between two pictures of one size.
int LargestAlphaDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    return largest;
}

// The image cursors the application makes, with the hot spots it makes them
// with: the point that clicks must be on the drawn pointer.
TEST(CursorImagesTest, EveryCursorShowsItsHotSpot)
{
    const struct
    {
        const char* file;
        QPoint hotSpot;
    } cursors[] = {
        {"CursorPC_SizeL.png", QPoint(12, 12)},         {"CursorPC_SizeR.png", QPoint(12, 12)},
        {"CursorMAC_MultipleSlct.png", QPoint(0, 0)},   {"CursorMAC_ConnectSlct.png", QPoint(0, 0)},
        {"CursorMAC_ColorSlct.png", QPoint(0, 0)},      {"CursorMAC_ShapeSlct.png", QPoint(0, 0)},
        {"CursorMAC_ColorShapeSlct.png", QPoint(0, 0)}, {"CursorMAC_Rotate.png", QPoint(0, 0)},
        {"CursorMAC_Copy.png", QPoint(0, 0)},           {"CursorMAC_Paint.png", QPoint(0, 0)},
        {"CursorMAC_Delete.png", QPoint(0, 0)},         {"CursorMAC_ColorPicker.png", QPoint(0, 0)},
        {"CursorMAC_Deco.png", QPoint(0, 0)},           {"CursorMAC_H-Align1.png", QPoint(0, 0)},
        {"CursorMAC_H-Align2.png", QPoint(0, 0)},       {"CursorMAC_Hide.png", QPoint(0, 0)},
    };
    for (const auto& cursor : cursors)
    {
        const QImage image =
            QImage(ApplicationPath(QString::fromLatin1(cursor.file))).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << cursor.file;
        EXPECT_LE(image.width(), 32) << cursor.file;
        EXPECT_LE(image.height(), 32) << cursor.file;
        ASSERT_TRUE(image.rect().contains(cursor.hotSpot)) << cursor.file;
        EXPECT_GE(qAlpha(image.pixel(cursor.hotSpot)), 96) << cursor.file;
        EXPECT_GE(VisibleShare(image, image.rect()), kDrawnShare) << cursor.file;
    }
}

// The diagonal resize cursors are centred on their hot spot: turned half
// round about the centre pixel, each covers the same pixels (up to the
// rounding of antialiased edges).
TEST(CursorImagesTest, ResizeCursorsAreCentredOnTheirHotSpot)
{
    for (const char* file : {"CursorPC_SizeL.png", "CursorPC_SizeR.png"})
    {
        const QImage image =
            QImage(ApplicationPath(QString::fromLatin1(file))).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(25, 25)) << file;
        EXPECT_LE(LargestAlphaDifference(image, image.mirrored(true, true)), 24) << file;
    }
}

} // namespace
} // namespace SkinImagesTest
