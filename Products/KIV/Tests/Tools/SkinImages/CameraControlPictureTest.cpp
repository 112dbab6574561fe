#include "SkinImagesTestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace SkinImagesTest {
namespace {

const QString kCameraControl = QStringLiteral("Graphics/EditScreen/CameraControl.png");

// The rectangles the camera control's layout cuts out of its picture, in layout order: four
// states of each button.
std::vector<QRect> CameraControlRectangles()
{
    QFile layout(AssetPath(QStringLiteral("Scripts/CameraControl.xml")));
    if (!layout.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(layout.readAll());
    const QRegularExpression cut(QStringLiteral("image=\"") + QRegularExpression::escape(kCameraControl) +
                                 QStringLiteral("\" subPosSize=\"(\\d+),(\\d+),(\\d+),(\\d+)\""));
    std::vector<QRect> rectangles;
    for (const QRegularExpressionMatch& match : cut.globalMatch(text))
        rectangles.emplace_back(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                                match.captured(4).toInt());
    return rectangles;
}

// Every state of every button shows a picture of its own, so no button of the control is
// blank or looks like another, and no state looks like another state of the same button.
TEST(CameraControlPictureTest, EveryButtonAndStateShowsAPictureOfItsOwn)
{
    const QImage picture = LoadAsset(kCameraControl);
    ASSERT_FALSE(picture.isNull());
    const std::vector<QRect> rectangles = CameraControlRectangles();
    constexpr std::size_t kButtons = 7;
    constexpr std::size_t kStates = 4;
    ASSERT_EQ(rectangles.size(), kButtons * kStates);
    for (std::size_t i = 0; i < rectangles.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(picture.rect().contains(rectangles[i]));
        EXPECT_GE(VisibleShare(picture, rectangles[i]), 0.05);
        for (std::size_t j = 0; j < i; ++j)
        {
            const bool sameButton = i / kStates == j / kStates;
            const bool sameState = i % kStates == j % kStates;
            if (sameButton || sameState)
            {
                EXPECT_NE(picture.copy(rectangles[i]), picture.copy(rectangles[j])) << j;
            }
        }
    }
}

} // namespace
} // namespace SkinImagesTest
