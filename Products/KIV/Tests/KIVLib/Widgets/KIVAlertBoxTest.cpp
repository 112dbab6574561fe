/*
 * Checks how the alert box lays itself out and which button number it answers with. Apart from the
 * last test, which builds a second box, the tests call ShowAlert repeatedly on the box the fixture
 * created, then read positions, visibility and the result from its controls. Because that box is
 * reused, they also show that a later call undoes what an earlier one displayed.
 */
#include "KIVLib/Widgets/KIVAlertBox.h"

#include "PreferencesDialogTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

// Without a running application the modal run returns at once, which leaves the laid-out
// dialog to look at.
class KIVAlertBoxTest : public PreferencesDialogFixture
{
protected:
    // EXPECT is used because the fatal ASSERT macros cannot be used in a constructor.
    KIVAlertBoxTest() { EXPECT_TRUE(alert->OnCreate()); }

    // Brings the pane and its buttons into one coordinate space, so their edges can be compared
    // whatever their parents are.
    Rect AbsoluteRect(const Control* control) const
    {
        return Rect(control->GetAbsolutePosition(), control->GetSize());
    }

    RefPointer<KIVAlertBox> alert = Make<KIVAlertBox>(manager.Get());
};

TEST_F(KIVAlertBoxTest, TheKindPicksTheIconAndTheButtonsLineUpFromTheRight)
{
    // Kinds 0 to 3 have a 59 by 59 picture; 4 is a number beyond them and must give an empty
    // rectangle rather than keep the picture of kind 3 shown just before.
    const struct
    {
        u32 kind;
        Rect picture;
    } kinds[] = {{0, Rect(Vector2(389, 63), 59, 59)},
                 {1, Rect(Vector2(453, 0), 59, 59)},
                 {2, Rect(Vector2(389, 126), 59, 59)},
                 {3, Rect(Vector2(389, 0), 59, 59)},
                 {4, Rect()}};
    for (const auto& sample : kinds)
    {
        alert->ShowAlert(sample.kind, String("Message"), String("Title"), String("OK"), String(), String(),
                         nullptr, String());
        EXPECT_EQ(alert->GetIcon()->GetImageRect(), sample.picture) << sample.kind;
    }
    // The last kind shown had no picture, yet the text still starts at 79, so the message column
    // does not move with the icon.
    EXPECT_EQ(alert->GetMessage()->GetPosition().x, 79.0f);

    alert->ShowAlert(0, String("Message"), String("Title"), String("Save"), String("Cancel"),
                     String("Discard"), nullptr, String());
    Control* pane = alert->GetContentPane();
    const Rect paneRect = AbsoluteRect(pane);
    const Rect first = AbsoluteRect(alert->GetButton(0));
    const Rect second = AbsoluteRect(alert->GetButton(1));
    const Rect third = AbsoluteRect(alert->GetButton(2));
    // Button 0 sits 10 inside the bottom right corner, button 1 ends 10 to the left of it, and
    // button 2 stands apart at the left edge.
    EXPECT_EQ(first.max, paneRect.max - Vector2(10.0f, 10.0f));
    EXPECT_EQ(second.max, Vector2(first.min.x - 10.0f, first.max.y));
    EXPECT_EQ(third.min.x, paneRect.min.x + 10.0f);
    EXPECT_EQ(third.max.y, paneRect.max.y - 10.0f);
    EXPECT_TRUE(alert->GetButton(1)->IsVisible() && alert->GetButton(2)->IsVisible());
    // Given a second text, button 1 takes the cancel role; with a single button, as in the next
    // call, the role falls to button 0.
    EXPECT_EQ(alert->GetCancelControl(), alert->GetButton(1));

    // A short message: the pane is as high as the icon, the button row and the margins.
    EXPECT_EQ(pane->GetSize(), Vector2(390.0f, 69.0f + alert->GetButton(0)->GetSize().y + 20.0f));

    alert->ShowAlert(0, String("Message"), String("Title"), String("OK"), String(), String(), nullptr,
                     String());
    EXPECT_FALSE(alert->GetButton(1)->IsVisible());
    EXPECT_FALSE(alert->GetButton(2)->IsVisible());
    EXPECT_EQ(alert->GetCancelControl(), alert->GetButton(0));
    EXPECT_EQ(manager->GetModalControl(), nullptr) << "the box closes after its run";
}

TEST_F(KIVAlertBoxTest, ALongMessageGrowsTheDialogDownwards)
{
    SetTextWidth(200.0f);
    alert->ShowAlert(0, String("short"), String("Title"), String("OK"), String(), String(), nullptr,
                     String());
    // Measured while the fake engine still holds a single line, as the height to beat at the end.
    const float shortHeight = alert->GetContentPane()->GetSize().y;
    // The fake text engine lays every text out as its lines; five lines of 16 make 80.
    TextLine line = textEngine.lines[0];
    // The line was copied out first, because appending a reference into the same array could
    // dangle when the array grows.
    for (int count = 0; count < 4; ++count)
        textEngine.lines.Append(line);
    alert->ShowAlert(0, String("long"), String("Title"), String("OK"), String(), String(), nullptr, String());
    const RenderControl* message = alert->GetMessage();
    EXPECT_GT(message->GetSize().y, 69.0f - message->GetPosition().y);
    // The message's bottom edge replaces the icon's 69 in the height sum once it reaches lower:
    // five lines make 80, which is already more than 69.
    EXPECT_EQ(alert->GetContentPane()->GetSize().y,
              message->GetPosition().y + message->GetSize().y + alert->GetButton(0)->GetSize().y + 20.0f);
    EXPECT_GT(alert->GetContentPane()->GetSize().y, shortHeight);
}

TEST_F(KIVAlertBoxTest, TheCheckBoxShowsOnlyWithAValueAndAText)
{
    // Starting from true shows that the tick comes from the variable, and that a run without a
    // choice leaves the variable alone.
    bool value = true;
    alert->ShowAlert(0, String("Message"), String("Title"), String("OK"), String(), String(), &value,
                     String("Do not ask again"));
    ASSERT_NE(alert->GetCheckBox(), nullptr);
    EXPECT_TRUE(alert->GetCheckBox()->IsVisible());
    EXPECT_TRUE(alert->GetCheckBox()->GetToggled());
    EXPECT_TRUE(value);
    const Rect box = AbsoluteRect(alert->GetCheckBox());
    const Rect paneRect = AbsoluteRect(alert->GetContentPane());
    // This is the corner that button 2 takes when it has a text; here that text is empty.
    EXPECT_EQ(box.min.x, paneRect.min.x + 10.0f);
    EXPECT_EQ(box.max.y, paneRect.max.y - 10.0f);

    // The box was visible a moment ago, so both calls must actively hide it: first the text is
    // missing, then the value.
    alert->ShowAlert(0, String("Message"), String("Title"), String("OK"), String(), String(), &value,
                     String());
    EXPECT_FALSE(alert->GetCheckBox()->IsVisible());
    alert->ShowAlert(0, String("Message"), String("Title"), String("OK"), String(), String(), nullptr,
                     String("Do not ask again"));
    EXPECT_FALSE(alert->GetCheckBox()->IsVisible());
}

TEST_F(KIVAlertBoxTest, EscapeAnswersTheCancelButtonAndEveryShowStartsFromTheFirstButton)
{
    alert->ShowAlert(0, String("Message"), String("Title"), String("OK"), String("Cancel"), String(), nullptr,
                     String());
    alert->OnCancel();
    EXPECT_EQ(alert->GetResult(), 1u);
    // A run that ends without a choice answers the first button, not the previous answer.
    EXPECT_EQ(alert->ShowAlert(0, String("Message"), String("Title"), String("OK"), String("Cancel"),
                               String(), nullptr, String()),
              0u);
    // The answer is the button's index, even though button 2 has no text in this show.
    alert->OnButtonPressed(alert->GetButton(2));
    EXPECT_EQ(alert->GetResult(), 2u);
    alert->OnAccept();
    EXPECT_EQ(alert->GetResult(), 0u);
}

TEST_F(KIVAlertBoxTest, WithoutThePopupPictureThereIsNoAlertBox)
{
    // The fixture's own box was created while the picture was still there, so a second box is
    // needed to meet its absence.
    assets.Remove("Graphics/General/Popup Final.png");
    RefPointer<KIVAlertBox> other = Make<KIVAlertBox>(manager.Get());
    EXPECT_FALSE(other->OnCreate());
    // A box that failed to create answers 0, the same number as the first button, so the result
    // alone does not tell a caller that nothing was shown.
    EXPECT_EQ(
        other->ShowAlert(0, String("Message"), String(), String("OK"), String(), String(), nullptr, String()),
        0u);
}

} // namespace
} // namespace VARO
