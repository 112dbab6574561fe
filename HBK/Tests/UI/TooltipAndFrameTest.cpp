/*
 * Checks three kinds of augmentation attached to controls: text tooltips, a frame that fits a
 * parent around its child, and a holder for a brick's count label. The text tooltips own no
 * control of their own. They write their text into one framed control kept in the object registry,
 * which has to be created before a tooltip can hand it out. The frame and label tests turn on
 * attachment by name: a taken name refuses a newcomer, whereas a new tooltip pushes out the old
 * one.
 */
#include "UI/StandardTextTooltipAugmentation.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "ControlKitTestSupport.h"
#include "UI/BrickCountAugmentation.h"
#include "UI/FrameAugmentation.h"
#include "UI/FramedTextControl.h"
#include "UI/TooltipPresenter.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Stands in for the tooltip manager: refreshes the control it shows.
class ShowingPresenter : public TooltipPresenter
{
public:
    void UpdateTooltip() override
    {
        // Counted even when nothing is shown, so a test can tell that the request arrived.
        ++updates;
        if (shown)
            shown->UpdateTooltipControl(control.Get(), parts);
    }

    StandardTextTooltipAugmentation* shown = nullptr;
    RefPointer<Control> control;
    TooltipAugmentation::Parts parts;
    int updates = 0;
};

class TooltipTest : public ControlKitFixture
{
protected:
    // The shared control has to be in the registry before a test asks a tooltip for its control.
    TooltipTest()
    {
        EXPECT_TRUE(StandardTextTooltipAugmentation::CreateSharedTooltipControl(
            manager.Get(), services.skin.Get(), Rect(374, 27, 381, 34), Vector3(2, 3, 2), Vector3(2, 3, 2),
            true));
    }

    RefPointer<Control> MakeControl()
    {
        RefPointer<Control> control = VARO::Make<Control>(manager.Get());
        EXPECT_TRUE(control->Create(Background(), nullptr, 7, Rect(0, 0, 10, 10), 0, true));
        return control;
    }
    // Expects a FramedTextControl; for another kind the cast would give null.
    static String TextOf(Control* tooltip) { return dynamic_cast<FramedTextControl*>(tooltip)->GetText(); }

    RefPointer<Control> first = MakeControl();
    RefPointer<Control> second = MakeControl();
};

TEST_F(TooltipTest, OneSharedControlShowsEveryTextTooltip)
{
    RefPointer<StandardTextTooltipAugmentation> one = VARO::Make<StandardTextTooltipAugmentation>(first.Get(), String("One"));
    RefPointer<StandardTextTooltipAugmentation> two = VARO::Make<StandardTextTooltipAugmentation>(second.Get(), String("Two"));
    RefPointer<ControlAugmentation> found;
    // The constructor has attached the tooltip to its control under this fixed name.
    ASSERT_TRUE(first->GetAugmentation(String("tooltip"), found));
    EXPECT_EQ(found.Get(), one.Get());

    RefPointer<Control> shownFirst;
    RefPointer<Control> shownSecond;
    TooltipAugmentation::Parts parts;
    ASSERT_TRUE(one->CreateTooltipControl(shownFirst, parts));
    EXPECT_EQ(TextOf(shownFirst.Get()), String("One"));
    // Writes "Two" into the control that still showed "One", so the first text had to be checked
    // before this call.
    ASSERT_TRUE(two->CreateTooltipControl(shownSecond, parts));
    EXPECT_EQ(shownSecond.Get(), shownFirst.Get());
    EXPECT_EQ(shownSecond.Get(), ObjectRegistry::Get()->Find(FourCharCode("STTC")).Get());
    EXPECT_EQ(TextOf(shownSecond.Get()), String("Two"));
    // Handed out without a parent; placing it is left to whoever shows it.
    EXPECT_FALSE(shownFirst->GetParent());

    // The shared control is the framed skin region, and a second creation keeps it.
    auto* framed = dynamic_cast<FramedTextControl*>(shownFirst.Get());
    EXPECT_TRUE(framed->IsDrawnAsFrame());
    EXPECT_EQ(framed->GetImageRect(), Rect(374, 27, 381, 34));
    EXPECT_TRUE(StandardTextTooltipAugmentation::CreateSharedTooltipControl(
        manager.Get(), services.skin.Get(), Rect(0, 0, 7, 7), Vector3(2, 3, 2), Vector3(2, 3, 2), true));
    EXPECT_EQ(ObjectRegistry::Get()->Find(FourCharCode("STTC")).Get(), shownFirst.Get());
}

TEST_F(TooltipTest, AChangedTextReachesTheShownTooltip)
{
    RefPointer<StandardTextTooltipAugmentation> one = VARO::Make<StandardTextTooltipAugmentation>(first.Get(), String("One"));
    ShowingPresenter presenter;
    ASSERT_TRUE(one->CreateTooltipControl(presenter.control, presenter.parts));
    presenter.shown = one.Get();
    one->SetText(String("Changed"));
    // Without a presenter there is nobody to tell, so the text changes unseen.
    EXPECT_EQ(presenter.updates, 0);
    one->SetPresenter(&presenter);
    // The text is the same as before, yet the presenter is still called: equal texts are not
    // filtered out. Its UpdateTooltip then passes the text on to the control through
    // UpdateTooltipControl.
    one->SetText(String("Changed"));
    EXPECT_EQ(presenter.updates, 1);
    EXPECT_EQ(TextOf(presenter.control.Get()), String("Changed"));
}

TEST_F(TooltipTest, ASecondTooltipReplacesTheFirst)
{
    RefPointer<StandardTextTooltipAugmentation> one = VARO::Make<StandardTextTooltipAugmentation>(first.Get(), String("One"));
    RefPointer<StandardTextTooltipAugmentation> other = VARO::Make<StandardTextTooltipAugmentation>(first.Get(), String("Other"));
    RefPointer<ControlAugmentation> found;
    ASSERT_TRUE(first->GetAugmentation(String("tooltip"), found));
    EXPECT_EQ(found.Get(), other.Get());
    // Pushed off the control by the second tooltip, the first lives on through the test's own
    // reference.
    EXPECT_EQ(one->GetControl(), nullptr);
}

TEST_F(TooltipTest, WithoutTheSharedControlNoTooltipIsHandedOut)
{
    // Takes away the shared control that the fixture registered.
    ObjectRegistry::Get()->RemoveAll();
    RefPointer<StandardTextTooltipAugmentation> one = VARO::Make<StandardTextTooltipAugmentation>(nullptr, String("One"));
    RefPointer<Control> shown;
    TooltipAugmentation::Parts parts;
    EXPECT_FALSE(one->CreateTooltipControl(shown, parts));
    // On failure the caller's pointer stays empty.
    EXPECT_FALSE(shown);
}

TEST_F(TooltipTest, AFramedTextGrowsWithANewTextOnly)
{
    RefPointer<FramedTextControl> label = VARO::Make<FramedTextControl>(manager.Get());
    label->SetFont(services.font.Get());
    SetTextWidth(40);
    label->SetText(String("Count"));
    // The text is 40 wide and starts 3 from the left edge; with 3 on the right as well the width
    // is 46.
    EXPECT_EQ(label->GetSize(), Vector2(46, 21));
    EXPECT_EQ(label->GetTextOffset(), Vector2(3, 2));
    const int layouts = textEngine.layouts;
    // A size the text would not give by itself, so an unwanted second layout would show.
    label->SetSize(Vector2(1, 1));
    label->SetText(String("Count"));
    EXPECT_EQ(label->GetSize(), Vector2(1, 1));
    // The same text again causes neither a resize nor another layout pass.
    EXPECT_EQ(textEngine.layouts, layouts);
}

class FrameAugmentationTest : public ControlFixture
{
protected:
    FrameAugmentationTest()
    {
        // The frame begins at 10 by 10, smaller than its content, so the fit at Attach can be
        // seen.
        EXPECT_TRUE(frame->Create(Background(), nullptr, 7, Rect(50, 50, 60, 60), 0, true));
        EXPECT_TRUE(content->Create(frame.Get(), nullptr, 7, Rect(0, 0, 100, 20), 0, true));
    }

    RefPointer<Control> frame = VARO::Make<Control>(manager.Get());
    RefPointer<Control> content = VARO::Make<Control>(manager.Get());
    RefPointer<FrameAugmentation> augmentation = VARO::Make<FrameAugmentation>();
};

TEST_F(FrameAugmentationTest, TheParentFollowsTheControlWithItsMargins)
{
    // Margins set before attaching take effect at Attach.
    augmentation->SetFrame(4, 3, 4, 5);
    ASSERT_TRUE(augmentation->Attach(content.Get(), String("frame")));
    // The first two margins, left and top, become the content's position.
    EXPECT_EQ(content->GetPosition(), Vector2(4, 3));
    // 4 + 100 + 4 wide and 3 + 20 + 5 high.
    EXPECT_EQ(frame->GetSize(), Vector2(108, 28));
    content->SetSize(Vector2(120, 20));
    EXPECT_EQ(frame->GetSize(), Vector2(128, 28));
    content->SetScale(Vector2(2, 1));
    // The scaled size counts, while the margins are not scaled: 2 * 120 + 8 = 248.
    EXPECT_EQ(frame->GetSize(), Vector2(248, 28));
    // The margins fix the position, so a move is taken back at once.
    content->SetPosition(Vector2(30, 30));
    EXPECT_EQ(content->GetPosition(), Vector2(4, 3));

    RefPointer<Control> other = VARO::Make<Control>(manager.Get());
    ASSERT_TRUE(other->Create(Background(), nullptr, 7, Rect(0, 0, 5, 5), 0, true));
    content->SetParent(other.Get(), nullptr);
    // The new parent is fitted on the change of parent, without a new Attach.
    EXPECT_EQ(other->GetSize(), Vector2(248, 28));
}

TEST_F(FrameAugmentationTest, ATakenNameRefusesTheAttachment)
{
    RefPointer<FrameAugmentation> first = VARO::Make<FrameAugmentation>();
    ASSERT_TRUE(first->Attach(content.Get(), String("frame")));
    // Margins that would make the frame 102 by 22 if the refused attachment took effect.
    augmentation->SetFrame(1, 1, 1, 1);
    EXPECT_FALSE(augmentation->Attach(content.Get(), String("frame")));
    EXPECT_EQ(augmentation->GetControl(), nullptr);
    // The first augmentation has no margins set, so the frame equals the content.
    EXPECT_EQ(frame->GetSize(), Vector2(100, 20));
    // Detached, it leaves the frame as it was.
    first->SetFrame(2, 2, 2, 2);
    first->Detach();
    content->SetSize(Vector2(10, 10));
    // Still the fit from before Detach, 100 + 4 by 20 + 4; the content's new size of 10 by 10 no
    // longer matters.
    EXPECT_EQ(frame->GetSize(), Vector2(104, 24));
}

class BrickCountAugmentationTest : public ControlFixture
{
protected:
    BrickCountAugmentationTest()
    {
        EXPECT_TRUE(brick->Create(Background(), nullptr, 7, Rect(0, 0, 64, 64), 0, true));
        EXPECT_TRUE(label->Create(brick.Get(), nullptr, 7, Rect(2, 2, 2, 2), 0, true));
    }

    RefPointer<Control> brick = VARO::Make<Control>(manager.Get());
    RefPointer<Control> label = VARO::Make<Control>(manager.Get());
};

TEST_F(BrickCountAugmentationTest, KeepsItsLabelWhileAttachedUnderItsName)
{
    // The fixture and the parent may hold references as well, so the count is compared with this
    // starting value.
    const s32 labelReferences = label->GetRefCount();
    RefPointer<BrickCountAugmentation> count = VARO::Make<BrickCountAugmentation>(label.Get());
    EXPECT_EQ(label->GetRefCount(), labelReferences + 1);
    // Creating the augmentation takes hold of the label but does not attach it.
    EXPECT_EQ(BrickCountAugmentation::Find(brick.Get()), nullptr);
    ASSERT_TRUE(count->Attach(brick.Get()));
    EXPECT_EQ(BrickCountAugmentation::Find(brick.Get()), count.Get());

    // A second label under the same name is refused.
    RefPointer<BrickCountAugmentation> second = VARO::Make<BrickCountAugmentation>(nullptr);
    // The name alone decides; that the newcomer has no label makes no difference.
    EXPECT_FALSE(second->Attach(brick.Get()));

    // Gone from the control and from every other owner: the label loses its reference but
    // stays the control's child.
    count->Detach();
    // After Detach this pointer is still an owner, and clearing it lets the augmentation go.
    count = nullptr;
    EXPECT_EQ(BrickCountAugmentation::Find(brick.Get()), nullptr);
    EXPECT_EQ(label->GetRefCount(), labelReferences);
    EXPECT_EQ(label->GetParent(), brick.Get());
}

} // namespace
