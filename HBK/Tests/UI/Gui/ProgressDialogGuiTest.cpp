#include "SkinnedControlGuiTest.h"
#include "UI/ProgressBarDialog.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int ViewWidth = 640;
constexpr int ViewHeight = 480;

class ProgressDialogGuiTest : public SkinnedControlGuiTest<ViewWidth, ViewHeight>
{
protected:
    QImage Paint()
    {
        manager->OnPaint(nullptr);
        return framebuffer->toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(ProgressDialogGuiTest, TheVeilTheCentredFrameAndTheHalfFillAreOnScreen)
{
    const QImage skin(QString::fromStdString(kAssetFolder + "/" + kSkinSheet));
    ASSERT_FALSE(skin.isNull());
    const QImage before = Paint();
    RefPointer<ProgressBarDialog> dialog = Make<ProgressBarDialog>(manager.Get());
    ASSERT_TRUE(dialog->OnCreate());
    dialog->SetText(String("Loading"));
    dialog->SetProgress(5, 10);
    const QImage shown = Paint();

    // The veil darkens the corner of the window.
    EXPECT_FALSE(Near(shown.pixelColor(3, 3), before.pixelColor(3, 3)));
    // The frame sits in the middle.
    const Rect frame = Rect(dialog->GetFrame()->GetAbsolutePosition(), dialog->GetFrame()->GetSize());
    EXPECT_NEAR(frame.min.x + frame.GetWidth() / 2, ViewWidth / 2, 1.0f);
    EXPECT_NEAR(frame.min.y + frame.GetHeight() / 2, ViewHeight / 2, 1.0f);
    // Its skinned caption bar stands out from the veil above it.
    const int captionX = static_cast<int>(frame.min.x) + 30;
    EXPECT_FALSE(Near(shown.pixelColor(captionX, static_cast<int>(frame.min.y) + 9),
                      shown.pixelColor(captionX, static_cast<int>(frame.min.y) - 9)));
    // The fill shows its skin on the first half of the track, the track on the second.
    const Vector2 bar = dialog->GetProgressBar()->GetAbsolutePosition();
    const auto expectSkin = [&](int x, int y, const QPoint& skinPoint) {
        const QColor expected = skin.pixelColor(skinPoint);
        if (expected.alpha() != 255)
            return;
        const QColor drawn = shown.pixelColor(static_cast<int>(bar.x) + x, static_cast<int>(bar.y) + y);
        EXPECT_TRUE(Near(drawn, expected)) << x << "," << y << " drawn " << drawn.name().toStdString()
                                           << " skin " << expected.name().toStdString();
    };
    expectSkin(60, 13, QPoint(288 + 60, 475 + 12));
    expectSkin(200, 13, QPoint(288 + 200, 512 + 13));

    // Escape marks the dialog, which stays on screen.
    window->OnKeyDown(Key::Escape, 0, false);
    window->PumpMessages();
    EXPECT_TRUE(dialog->IsCancelled());
    const QImage after = Paint();
    EXPECT_TRUE(Near(after.pixelColor(3, 3), shown.pixelColor(3, 3)));
    dialog->Close();
}

} // namespace
