#include "ControlManagerGuiTest.h"
#include "UI/RenderControl.h"
#include "UI/RenderControlManager.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int kSize = 64;

using BufferedControlGuiTest = ControlManagerGuiTest<kSize, kSize>;

TEST_F(BufferedControlGuiTest, ABufferedControlShowsItsChildrenUprightThroughItsFramebuffer)
{
    const Color yellow(1.0f, 1.0f, 0.0f, 1.0f);
    const Color green(0.0f, 1.0f, 0.0f, 1.0f);
    // The panel's colour tints its whole buffer, children included.
    RefPointer<RenderControl> panel =
        MakeFilled(manager->GetBackground(), Rect(Vector2(8.0f, 8.0f), 40.0f, 20.0f), yellow,
                   Control::InteractionBuffered);
    ASSERT_NE(panel->GetBufferTexture(), nullptr);
    RefPointer<RenderControl> corner = MakeFilled(panel.Get(), Rect(0, 0, 10, 6), green);

    manager->OnPaint(nullptr);
    const QImage image = framebuffer->toImage();
    // The window is cleared to black around the panel.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 0));
    // The child sits at the panel's top left, not flipped to its bottom.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(10, 25), QColor(255, 255, 0));
    EXPECT_EQ(image.pixelColor(45, 25), QColor(255, 255, 0));
    EXPECT_EQ(image.pixelColor(50, 30), QColor(0, 0, 0));

    // A half-transparent panel shows its buffer dimmed over the black window.
    panel->SetAlpha(0.5f);
    manager->OnPaint(nullptr);
    const QRgb dimmed = framebuffer->toImage().pixel(30, 20);
    EXPECT_GT(qRed(dimmed), 20);
    EXPECT_LT(qRed(dimmed), 200);
    EXPECT_EQ(qBlue(dimmed), 0);
}

} // namespace
