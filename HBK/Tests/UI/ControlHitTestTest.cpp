#include "UI/Control.h"
#include "UI/ControlManager.h"
#include "UI/ControlManagerNativeControlKeyboardFocusObserver.h"
#include "UI/ControlTestSupport.h"
#include "UI/NativeControlHitTester.h"

#include <gtest/gtest.h>

namespace VARO::Testing {
namespace {

// Stands for a control that hosts a native text field.
class NativeFieldControl : public Control
{
public:
    explicit NativeFieldControl(ControlManager* owner) : Control(owner) { SetNative(true); }
};

// Counts the times the drawing view would take the keyboard back.
class CountingFocusObserver : public ControlManagerNativeControlKeyboardFocusObserver
{
public:
    int releases = 0;
    void ReleaseNativeFocus() override { ++releases; }
};

using ControlHitTestTest = ControlFixture;

TEST_F(ControlHitTestTest, TheSearchFindsTheTopMostControlThatTakesThePoint)
{
    // A parent at (100, 100), drawn at twice its size, with two children.
    RefPointer<Control> parent = Make(Background(), Rect(100, 100, 200, 200));
    ASSERT_TRUE(parent->SetScale(Vector2(2, 2)));
    RefPointer<Control> child = Make(parent.Get(), Rect(10, 10, 30, 30));
    RefPointer<Control> above = Make(parent.Get(), Rect(20, 20, 40, 40));
    RefPointer<Control> sticksOut = Make(parent.Get(), Rect(90, 90, 150, 150));

    struct Case
    {
        Vector2 point;
        Control* expected;
    };
    const Case cases[] = {
        {Vector2(130, 130), child.Get()},  // (15, 15) in the parent
        {Vector2(150, 150), above.Get()},  // (25, 25): the later sibling is on top
        {Vector2(120, 120), child.Get()},  // a child's minimum edge belongs to it
        {Vector2(160, 160), above.Get()},  // (30, 30): the child's maximum edge does not
        {Vector2(110, 110), parent.Get()}, // (5, 5): only the parent
        {Vector2(100, 100), parent.Get()}, // the parent's own minimum edge
        {Vector2(300, 300), nullptr},      // (100, 100): the parent's maximum edge
        {Vector2(310, 310), nullptr},      // inside a child that sticks out, outside the parent
        {Vector2(99.5f, 150), nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(manager->GetControlAt(test.point), test.expected) << test.point.x << "," << test.point.y;

    // A parent that takes no point itself is transparent; its children still do.
    parent->SetHittable(false);
    EXPECT_EQ(manager->GetControlAt(Vector2(110, 110)), nullptr);
    EXPECT_EQ(manager->GetControlAt(Vector2(130, 130)), child.Get());

    // Hidden children are passed over.
    above->SetVisible(false);
    EXPECT_EQ(manager->GetControlAt(Vector2(150, 150)), child.Get());
}

TEST_F(ControlHitTestTest, TheWindowsHitTesterLeavesNativeControlsToTheNativeView)
{
    NativeControlHitTester* tester = manager->GetNativeHitTester();
    ASSERT_NE(tester, nullptr);
    RefPointer<Control> button = Make(Background(), Rect(10, 10, 50, 50));
    RefPointer<Control> field = VARO::Make<NativeFieldControl>(manager.Get());
    ASSERT_TRUE(field->Create(Background(), nullptr, 7, Rect(100, 10, 300, 40),
                              Control::InteractionKeyboardFocus, true));

    EXPECT_TRUE(tester->HitTest(Vector2(20, 20)));
    EXPECT_FALSE(tester->HitTest(Vector2(400, 400)));
    EXPECT_FALSE(tester->HitTest(Vector2(150, 20)));

    // Clicking into the field: the drawing view may resign, and the field's
    // control has the focus.
    EXPECT_TRUE(tester->ResignFocus());
    EXPECT_EQ(manager->GetKeyboardFocus(), field.Get());
    EXPECT_EQ(tester->GetLastPoint(), Vector2(150, 20));
}

TEST_F(ControlHitTestTest, FocusLeavingANativeControlForADrawnOneOrNoneGivesTheKeyboardBack)
{
    RefPointer<CountingFocusObserver> observer = VARO::Make<CountingFocusObserver>();
    observer->Connect(manager.Get());
    const u32 focusable = Control::InteractionKeyboardFocus;
    RefPointer<Control> field = VARO::Make<NativeFieldControl>(manager.Get());
    ASSERT_TRUE(field->Create(Background(), nullptr, 7, Rect(0, 0, 100, 20), focusable, true));
    RefPointer<Control> otherField = VARO::Make<NativeFieldControl>(manager.Get());
    ASSERT_TRUE(otherField->Create(Background(), nullptr, 7, Rect(0, 30, 100, 50), focusable, true));
    RefPointer<Control> drawn = Make(Background(), Rect(0, 60, 100, 80));
    drawn->SetInteractionFlags(focusable);

    struct Step
    {
        Control* focus;
        int releases;
    };
    const Step steps[] = {
        {drawn.Get(), 0},                             // drawn to native: nothing to give back
        {field.Get(), 0},      {otherField.Get(), 0}, // native to native
        {drawn.Get(), 1},                             // native to drawn
        {otherField.Get(), 1}, {nullptr, 2},          // native to none
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(manager->SetFocus(step.focus));
        EXPECT_EQ(observer->releases, step.releases);
    }
    observer->Disconnect();
}

} // namespace
} // namespace VARO::Testing
