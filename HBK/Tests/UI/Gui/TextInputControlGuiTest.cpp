#include "ControlManagerGuiTest.h"
#include "UI/TextInputControl.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int kFormWindowSide = 64;

// A row as a form lays it out: a button-like picture, then a text field right of it.
class TextInputControlGuiTest : public ControlManagerGuiTest<kFormWindowSide, kFormWindowSide>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ControlManagerGuiTest::SetUp());
        panel = MakeFilled(manager->GetBackground(), Rect(Vector2(4.0f, 4.0f), 56.0f, 40.0f), Color::White());
        button = MakeFilled(panel.Get(), Rect(Vector2(2.0f, 2.0f), 12.0f, 12.0f), Color::Green());
        input = Make<TextInputControl>(manager.Get());
        ASSERT_TRUE(
            input->Create(panel.Get(), nullptr, 7, Rect(Vector2(20.0f, 2.0f), 30.0f, 12.0f), 0, true));
    }

    QImage Paint()
    {
        manager->OnPaint(nullptr);
        return framebuffer->toImage();
    }

    RefPointer<RenderControl> panel;
    RefPointer<RenderControl> button;
    RefPointer<TextInputControl> input;
};

// The field clears its own rectangle for the native field over it, enabled or not, and never
// the control drawn just before it.
TEST_F(TextInputControlGuiTest, TheFieldClearsItsOwnRectangleAndLeavesItsNeighbourDrawn)
{
    for (const bool enabled : {true, false})
    {
        input->SetEnable(enabled);
        const QImage image = Paint();
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        // The button left of the field keeps its picture.
        EXPECT_EQ(image.pixelColor(12, 12), QColor(0, 255, 0));
        // The field's own area no longer shows the white panel under it.
        EXPECT_NE(image.pixelColor(40, 12), QColor(255, 255, 255));
        // The panel beyond the field is untouched.
        EXPECT_EQ(image.pixelColor(12, 30), QColor(255, 255, 255));
        EXPECT_EQ(image.pixelColor(57, 12), QColor(255, 255, 255));
    }
}

} // namespace
