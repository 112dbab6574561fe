/*
 * Checks a progress bar and the dialog that shows one beside an icon, a message and a cancel
 * button. The bar's fill is resized when a value is set, as a rounded share of the full width.
 * Setting a text shows the dialog and clears its cancelled mark; a cancel by key or click sets the
 * mark again but leaves the dialog open until Close. The last test follows a wrapped message
 * through the layout below it.
 */
#include "UI/ProgressBarDialog.h"

#include "ControlKitTestSupport.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

class ProgressBarTest : public ControlKitFixture
{
protected:
    RefPointer<ProgressBarControl> bar = Make<ProgressBarControl>(manager.Get());
};

TEST_F(ProgressBarTest, TheFillFollowsValueOverMaximumToTheNearestPixel)
{
    ASSERT_TRUE(bar->Create(Background(), nullptr));
    EXPECT_EQ(bar->GetSize(), Vector2(272, 27));
    EXPECT_EQ(bar->GetImageRect(), Rect(Vector2(288, 512), 272, 27));
    // The fill is 25 high inside a bar of 27, which leaves one pixel above and one below.
    EXPECT_EQ(bar->GetBar()->GetPosition(), Vector2(0, 1));
    struct Case
    {
        float value, maximum, width;
    };
    // 1 of 3 is 90.67 pixels; 1 of 16 is 17 exactly; 1 of 32 is 8.5, and halves go up.
    const Case cases[] = {{5, 10, 136}, {1, 3, 91}, {1, 16, 17}, {1, 32, 9}, {20, 10, 272}, {5, 0, 0}};
    for (const Case& c : cases)
    {
        // The maximum must come first, because it is the value that recomputes the fill. A value
        // of 20 out of 10 stops at the full 272, and a maximum of 0 gives an empty bar instead of
        // a division by zero.
        bar->SetMaximum(c.maximum);
        bar->SetValue(c.value);
        EXPECT_EQ(bar->GetBar()->GetSize(), Vector2(c.width, 25)) << c.value << "/" << c.maximum;
        // The image part narrows together with the fill, so the picture is cropped and not
        // squeezed.
        EXPECT_EQ(bar->GetBar()->GetImageRect(), Rect(Vector2(288, 475), c.width, 25));
    }
    // The maximum alone leaves the fill until the next value.
    bar->SetMaximum(10);
    bar->SetValue(5);
    bar->SetMaximum(20);
    // Five of 20 would be 68 pixels; the fill still shows 5 of 10.
    EXPECT_EQ(bar->GetBar()->GetSize().x, 136.0f);
    // A NaN maximum shows an empty bar.
    bar->SetMaximum(std::nanf(""));
    // A NaN compares false with everything, so the guard against a bad maximum has to catch it as
    // well as zero.
    bar->SetValue(1);
    EXPECT_EQ(bar->GetBar()->GetSize().x, 0.0f);
}

class ProgressBarDialogTest : public ControlKitFixture
{
protected:
    ProgressBarDialogTest() { EXPECT_TRUE(dialog->OnCreate()); }

    void Key(VARO::Key key)
    {
        window->OnKeyDown(key, 0, false);
        window->OnKeyUp(key, 0);
        window->PumpMessages();
    }

    RefPointer<ProgressBarDialog> dialog = Make<ProgressBarDialog>(manager.Get());
};

TEST_F(ProgressBarDialogTest, CancelMarksTheDialogAndTheNextTextClearsIt)
{
    dialog->SetText(String("Loading"));
    EXPECT_EQ(manager->GetModalControl(), dialog.Get());
    dialog->SetProgress(5, 10);
    EXPECT_EQ(dialog->GetProgressBar()->GetBar()->GetSize().x, 136.0f);
    Key(Key::Escape);
    EXPECT_TRUE(dialog->IsCancelled());
    // Cancelling sets a mark for the caller to poll; the dialog keeps its parent.
    EXPECT_EQ(dialog->GetParent(), Background());
    dialog->SetText(String("Still loading"));
    EXPECT_FALSE(dialog->IsCancelled());
    // Return cancels here just as Escape does.
    Key(Key::Return);
    EXPECT_TRUE(dialog->IsCancelled());
    dialog->SetText(String("Again"));
    // A click on the button.
    Control* button = dialog->GetCancelControl();
    // The mouse events take window coordinates, so the point is built from the absolute position,
    // 3 units inside the button's corner.
    const Vector2 onButton = button->GetAbsolutePosition() + Vector2(3, 3);
    window->OnMouseMove(onButton);
    window->OnMouseDown(onButton, 0);
    window->OnMouseUp(onButton, 0);
    window->PumpMessages();
    EXPECT_TRUE(dialog->IsCancelled());
    EXPECT_TRUE(dialog->IsVisible());
    dialog->Close();
    EXPECT_EQ(dialog->GetParent(), nullptr);
}

TEST_F(ProgressBarDialogTest, ALongMessageWrapsAndPushesTheBarDown)
{
    EXPECT_EQ(services.loadedPaths[1], "Graphics/General/Popup Final.png");
    EXPECT_EQ(dialog->GetIcon()->GetRect(), Rect(Vector2(10, 10), 59, 59));
    TextLine line;
    line.width = 250.0f;
    line.ascent = 12.0f;
    line.descent = 4.0f;
    // The fake engine's lines must be replaced before SetText, which lays the message out.
    textEngine.lines.Clear();
    for (int i = 0; i < 3; ++i)
        textEngine.lines.Append(line);
    dialog->SetText(String("A message long enough to take three lines of the dialog"));
    // The message wraps at the width of the bar, 272.
    EXPECT_EQ(textEngine.lastWidth, 272u);
    // Three lines of the fake engine are 51 high.
    EXPECT_EQ(dialog->GetMessage()->GetRect(), Rect(Vector2(79, 10), 272, 51));
    // The message ends at 10 + 51 = 61 and the bar follows 4 below it. Its x of 79 is the icon's
    // 10 + 59 plus a gap of 10.
    EXPECT_EQ(dialog->GetProgressBar()->GetPosition(), Vector2(79, 65));
    const float buttonHeight = dialog->GetCancelControl()->GetSize().y;
    // The width is 79 + 272 + 10 = 361. The bar ends at 65 + 27 = 92, and the button adds its
    // height with 10 above and 10 below.
    EXPECT_EQ(dialog->GetContentPane()->GetSize(), Vector2(361, 92 + buttonHeight + 20));
    // The button sits 10 inside the pane's bottom-right corner.
    const Control* button = dialog->GetCancelControl();
    EXPECT_EQ(button->GetRect().max, dialog->GetContentPane()->GetSize() - Vector2(10, 10));
}

} // namespace
