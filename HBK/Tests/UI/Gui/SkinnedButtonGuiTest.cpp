/*
 * Checks that a skinned button draws, in each of its four states, the matching region of the
 * shipped skin sheet. The button is built from the skin and enlarged. Each state is then selected
 * in turn, painted into the framebuffer and read back as an image. Two points per state are
 * compared with the sheet itself, so the expected colours come from the picture and not from
 * constants.
 */
#include "Platform/Qt/Font.h"
#include "SkinnedControlGuiTest.h"
#include "UI/ControlTestSupport.h"
#include "UI/KIVButtonControl.h"
#include "UI/RenderControlManager.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int ButtonWidth = 96;
constexpr int ButtonHeight = 48;

using SkinnedButtonGuiTest = SkinnedControlGuiTest<ButtonWidth, ButtonHeight>;

TEST_F(SkinnedButtonGuiTest, EachStateShowsItsRegionOfTheShippedSkin)
{
    const QImage skin(QString::fromStdString(kAssetFolder + "/" + kSkinSheet));
    ASSERT_FALSE(skin.isNull());
    RefPointer<KIVButtonControl> button = Make<KIVButtonControl>(manager.Get());
    ASSERT_TRUE(button->CreateSkin(String(), manager->GetBackground(), Vector2(8, 8)));
    ASSERT_EQ(button->GetSize(), Vector2(70, 8));
    // Tall enough for the corners and the centre to show side by side.
    button->SetSize(Vector2(70, 30));

    // Left edges of the four state regions on the sheet, 18 pixels apart, all starting at y 171.
    // For state 2 the corner sample is read at (138, 175) and the centre sample at (143, 184).
    const int lefts[] = {99, 117, 135, 153};
    for (int description = 0; description < 4; ++description)
    {
        SCOPED_TRACE(description);
        ASSERT_TRUE(button->SetStateDescriptionIndex(button->GetState(), description));
        manager->OnPaint(nullptr);
        const QImage drawn = framebuffer->toImage().convertToFormat(QImage::Format_ARGB32);
        // Opaque skin pixels show as they are: a corner 1:1, and the stretched centre.
        const QPoint samples[][2] = {{QPoint(3, 4), QPoint(lefts[description] + 3, 171 + 4)},
                                     {QPoint(35, 15), QPoint(lefts[description] + 8, 171 + 13)}};
        for (const auto& sample : samples)
        {
            // The button sits at (8, 8), so sample (35, 15) is read from framebuffer pixel (43,
            // 23). A sheet pixel that is not opaque is skipped, because what shows there also
            // depends on the background.
            const QColor expected = skin.pixelColor(sample[1]);
            if (expected.alpha() != 255)
                continue;
            EXPECT_TRUE(Near(drawn.pixelColor(QPoint(8, 8) + sample[0]), expected))
                << "at " << sample[0].x() << "," << sample[0].y() << " drawn "
                << drawn.pixelColor(QPoint(8, 8) + sample[0]).name().toStdString() << " skin "
                << expected.name().toStdString();
        }
    }
}

} // namespace
