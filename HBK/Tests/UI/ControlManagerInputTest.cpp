/*
 * Drives a window with mouse, wheel and key events and checks which control receives them and what
 * the manager's observers are told. Input enters mostly through the window, the manager picks the
 * target control, and two logs record the outcome: one for the watched controls, one for the
 * manager's observer. Tests compare whole logs, so order, missing events and extra events all
 * count. Positions in control events are relative to the control, while the manager's press,
 * release and move lines carry window positions.
 */
#include "UI/ControlManager.h"

#include "UI/Control.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

using Lines = std::vector<std::string>;

// Two mouse controls side by side, "b" at (100, 100)-(200, 150) and "o" at
// (300, 100)-(400, 150); every event goes through the window as the
// platform sends it.
class ControlManagerInputTest : public ControlFixture
{
protected:
    ControlManagerInputTest()
    {
        button = MakeMouseControl(Background(), Rect(100, 100, 200, 150), "b");
        other = MakeMouseControl(Background(), Rect(300, 100, 400, 150), "o");
        managerLog->Connect(manager.Get());
        // The mouse starts over neither control, so a later move onto one shows up as an enter.
        // Clear then drops whatever the set-up logged.
        Move(10, 10);
        Clear();
    }

    // The name is registered with both logs, so that one control reads the same in control events
    // and in manager lines.
    RefPointer<Control> MakeMouseControl(Control* parent, const Rect& rectangle, const std::string& name)
    {
        RefPointer<Control> control = Make(parent, rectangle);
        control->SetInteractionFlags(Control::InteractionMouse);
        log->Watch(control.Get(), name);
        managerLog->names[control.Get()] = name;
        return control;
    }

    // Needs no PumpMessages: tests read the logs straight after a move. Presses, releases and
    // double clicks are pumped before anything is checked.
    void Move(float x, float y) { window->OnMouseMove(Vector2(x, y)); }
    void Down(float x, float y, u32 mouseButton = 0)
    {
        window->OnMouseDown(Vector2(x, y), mouseButton);
        window->PumpMessages();
    }
    void Up(float x, float y, u32 mouseButton = 0)
    {
        window->OnMouseUp(Vector2(x, y), mouseButton);
        window->PumpMessages();
    }
    void DoubleClick(float x, float y)
    {
        window->OnMouseDoubleClick(Vector2(x, y), 0);
        window->PumpMessages();
    }
    // Empties the logs but leaves the manager's state alone: the mouse position, the focus and the
    // control under the mouse carry over.
    void Clear()
    {
        log->Clear();
        managerLog->lines.clear();
    }

    RefPointer<EventLog> log = VARO::Make<EventLog>();
    RefPointer<ManagerEventLog> managerLog = VARO::Make<ManagerEventLog>();
    RefPointer<Control> button;
    RefPointer<Control> other;
};

TEST_F(ControlManagerInputTest, DraggingOffAButtonAndReleasingGivesNoClick)
{
    Move(150, 120);
    Down(150, 120);
    Move(250, 120);
    Move(260, 120);
    Up(350, 120);
    // The pressed control keeps getting moves from outside its rectangle: window (250,120) less
    // its corner (100,100) is (150,20). The release first brings it a move to (250,20), then the
    // release without a click. Only after that is "o" entered, at 350 - 300 = 50.
    EXPECT_EQ(log->lines, (Lines{"MouseEnter(50,20):b", "MousePressed(50,20):b", "MouseMoved(150,20):b",
                                 "MouseLeave(150,20):b", "MouseMoved(160,20):b", "MouseMoved(250,20):b",
                                 "MouseReleased(250,20):b", "MouseEnter(50,20):o"}));
    EXPECT_EQ(manager->GetMouseControl(), other.Get());
    EXPECT_EQ(managerLog->lines.back(), "Released(350,120)0");
}

TEST_F(ControlManagerInputTest, DraggingOffAndBackOnClicks)
{
    Move(150, 120);
    Down(150, 120);
    Move(250, 120);
    Move(160, 120);
    Up(160, 120);
    // Coming back gives a move before the enter, and with the mouse inside again the release is
    // followed by a click.
    EXPECT_EQ(log->lines, (Lines{"MouseEnter(50,20):b", "MousePressed(50,20):b", "MouseMoved(150,20):b",
                                 "MouseLeave(150,20):b", "MouseMoved(60,20):b", "MouseEnter(60,20):b",
                                 "MouseReleased(60,20):b", "MouseClicked(60,20):b"}));
    EXPECT_EQ(manager->GetLastClicked(0), button.Get());
}

TEST_F(ControlManagerInputTest, ADoubleClickPressesTwiceAndTellsObserversOfTheFirstPressOnly)
{
    Move(150, 120);
    Clear();
    Down(150, 120);
    Up(150, 120);
    DoubleClick(150, 120);
    Up(150, 120);
    // The second press arrives as a normal press followed by the double click, and its release
    // clicks once more.
    EXPECT_EQ(log->lines, (Lines{"MousePressed(50,20):b", "MouseReleased(50,20):b", "MouseClicked(50,20):b",
                                 "MousePressed(50,20):b", "MouseDoubleClicked(50,20):b",
                                 "MouseReleased(50,20):b", "MouseClicked(50,20):b"}));
    // Observers get two releases but one press, so they cannot pair them up across a double click.
    EXPECT_EQ(managerLog->lines, (Lines{"Pressed(150,120)0", "Released(150,120)0", "Released(150,120)0"}));
}

// The earlier click landed on "o", so the double click at "b" must arrive without
// MouseDoubleClicked.
TEST_F(ControlManagerInputTest, ADoubleClickWhoseFirstClickHitAnotherControlIsAPlainPress)
{
    Move(350, 120);
    Down(350, 120);
    Up(350, 120);
    Move(150, 120);
    Clear();
    DoubleClick(150, 120);
    EXPECT_EQ(log->lines, (Lines{"MousePressed(50,20):b"}));
}

TEST_F(ControlManagerInputTest, APressFocusesTheNearestFocusableAncestor)
{
    RefPointer<Control> panel = Make(Background(), Rect(500, 300, 700, 500));
    panel->SetInteractionFlags(Control::InteractionKeyboardFocus);
    // The label takes the mouse but not the focus. It covers window (510,310) to (600,330), so the
    // press at (520,320) hits it and the focus goes up to the panel.
    RefPointer<Control> label = MakeMouseControl(panel.Get(), Rect(10, 10, 100, 30), "label");
    Move(520, 320);
    Down(520, 320);
    EXPECT_EQ(manager->GetKeyboardFocus(), panel.Get());
    Up(520, 320);

    // Neither the button nor the background can take the focus: it stays.
    Move(150, 120);
    Down(150, 120);
    EXPECT_EQ(manager->GetKeyboardFocus(), panel.Get());
    Up(150, 120);
    Move(600, 20);
    Down(600, 20);
    EXPECT_EQ(manager->GetKeyboardFocus(), panel.Get());
}

// Disabling silences the control's own events only; the manager's observers still hear of the
// press and the release.
TEST_F(ControlManagerInputTest, APressOnADisabledControlDeliversNothing)
{
    button->SetEnable(false);
    Move(150, 120);
    Clear();
    Down(150, 120);
    Up(150, 120);
    EXPECT_EQ(log->lines, Lines{});
    EXPECT_EQ(managerLog->lines, (Lines{"Pressed(150,120)0", "Released(150,120)0"}));
}

TEST_F(ControlManagerInputTest, MovesWithinTheToleranceSendNothing)
{
    Move(150, 120);
    Clear();
    // Goes to the manager directly. The new point is within a hundred-thousandth of the old one on
    // both axes, which must count as no move even for the observers.
    manager->OnMouseMove(Vector2(150.000005f, 119.999995f));
    EXPECT_EQ(managerLog->lines, Lines{});
    EXPECT_EQ(log->lines, Lines{});
}

TEST_F(ControlManagerInputTest, AModalDialogKeepsTheMouseFromControlsOutsideIt)
{
    RefPointer<Control> dialog = MakeMouseControl(Background(), Rect(500, 300, 700, 500), "dialog");
    ASSERT_TRUE(manager->SetModal(true, dialog.Get()));
    Clear();
    Move(150, 120);
    EXPECT_EQ(log->lines, Lines{});
    // Observers still see the move, although no control outside the dialog may become the mouse
    // control or capture the mouse.
    EXPECT_EQ(managerLog->lines, (Lines{"Moved(150,120)"}));
    EXPECT_EQ(manager->GetMouseControl(), nullptr);
    EXPECT_FALSE(button->CaptureMouse());

    Move(600, 400);
    EXPECT_EQ(log->lines, (Lines{"MouseEnter(100,100):dialog"}));
}

TEST_F(ControlManagerInputTest, AControlWithoutMouseInputPassesTheMouseToItsParent)
{
    RefPointer<Control> child = Make(button.Get(), Rect(10, 10, 40, 40));
    log->Watch(child.Get(), "child");
    Clear();
    // The point lies in the child, which spans (110,110) to (140,140) in the window. The parent
    // receives the event in its own coordinates, (20,20), not the child's (10,10).
    Move(120, 120);
    EXPECT_EQ(manager->GetMouseControl(), button.Get());
    EXPECT_EQ(log->lines, (Lines{"MouseEnter(20,20):b"}));
}

TEST_F(ControlManagerInputTest, LosingKeyStatusWhileHeldEndsTheHoldWithoutAClick)
{
    Move(150, 120);
    Down(150, 120);
    ASSERT_TRUE(button->CaptureMouse());
    Clear();
    window->OnFocusChanged(false);
    Up(150, 120);
    // Capture ends before the leave is sent. The release that comes later reaches the observers,
    // but the button gets neither a release nor a click.
    EXPECT_EQ(log->lines, (Lines{"MouseCaptureLost:b", "MouseLeave(50,20):b"}));
    EXPECT_EQ(managerLog->lines, (Lines{"Leave(50,20):b", "OverChanged b->null", "Released(150,120)0"}));
    EXPECT_FALSE(manager->IsMouseCaptured());
    EXPECT_EQ(manager->GetMouseControl(), nullptr);

    // Back in focus, the control under the mouse is found again.
    window->OnFocusChanged(true);
    // Found from the remembered position; no mouse move is sent after the focus returns.
    EXPECT_EQ(manager->GetMouseControl(), button.Get());
}

TEST_F(ControlManagerInputTest, KeysGoToTheFocusAndTheWheelToTheControlUnderTheMouse)
{
    window->OnKeyDown(Key::A, 0, false);
    window->OnCharacter(u'a', 0, false);
    window->OnKeyUp(Key::A, 0);
    window->OnMouseWheel(0, 1.0f);
    window->PumpMessages();
    EXPECT_EQ(log->lines, Lines{});
    // With no focus the keys still reach the observers. The mouse is at (10,10), so neither
    // watched control gets the wheel.
    EXPECT_EQ(managerLog->lines, (Lines{"KeyPressed30", "Char97", "KeyReleased30", "Wheel0"}));

    other->SetInteractionFlags(Control::InteractionMouse | Control::InteractionKeyboardFocus);
    ASSERT_TRUE(manager->SetFocus(other.Get()));
    Move(150, 120);
    Clear();
    window->OnKeyDown(Key::A, 4, true);
    window->OnCharacter(u'a', 4, true);
    window->OnKeyUp(Key::A, 4);
    window->OnMouseWheel(1, -2.0f);
    window->PumpMessages();
    // The focus is on "o" and the mouse over "b", so keys and wheel part ways. The digit after
    // MouseWheel is the first argument of OnMouseWheel.
    EXPECT_EQ(log->lines, (Lines{"KeyPressed30:o", "Char97:o", "KeyReleased30:o", "MouseWheel1:b"}));
    EXPECT_EQ(managerLog->lines, (Lines{"KeyPressed30", "Char97", "KeyReleased30", "Wheel1"}));
    EXPECT_EQ(manager->GetModifiers(), 4u);
}

// Hides itself as soon as the mouse enters it.
class ShyControl : public Control
{
public:
    using Control::Control;
    void OnMouseEnter(const Vector2& point) override
    {
        // The base handler goes first; hiding then happens while the manager is still in the
        // middle of its mouse update.
        Control::OnMouseEnter(point);
        SetVisible(false);
    }
};

TEST_F(ControlManagerInputTest, AControlHidingOnEnterIsLeftAtOnceAndTheUpdateStops)
{
    RefPointer<FakeCursor> cursor = VARO::Make<FakeCursor>(manager.Get());
    ASSERT_TRUE(manager->SetCursor(cursor.Get()));
    RefPointer<Control> shy = VARO::Make<ShyControl>(manager.Get());
    ASSERT_TRUE(
        shy->Create(Background(), nullptr, 7, Rect(500, 300, 600, 400), Control::InteractionMouse, true));
    log->Watch(shy.Get(), "shy");
    managerLog->names[shy.Get()] = "shy";
    cursor->calls.clear();
    Clear();
    // Leaves the plain move lines out of the manager's log, so that it shows just the enter, the
    // leave and the change.
    managerLog->logMoves = false;

    Move(550, 350);
    EXPECT_EQ(log->lines, (Lines{"MouseEnter(50,50):shy", "MouseLeave(50,50):shy", "Hidden:shy"}));
    // The leave is nested in the enter, so the only change reported is shy->null; the outer update
    // stops before reporting null->shy. For the same reason the cursor gets its position but no
    // shape.
    EXPECT_EQ(managerLog->lines, (Lines{"Enter(50,50):shy", "Leave(50,50):shy", "OverChanged shy->null"}));
    EXPECT_EQ(cursor->calls, (Lines{"Position(550,350)"}));
    EXPECT_EQ(manager->GetMouseControl(), nullptr);
}

TEST_F(ControlManagerInputTest, ButtonsBeyondTheMaskAreIgnored)
{
    Move(150, 120);
    Clear();
    // Buttons count from 0, so 32 is the first number that a mask of 32 bits has no place for.
    Down(150, 120, 32);
    Up(150, 120, 32);
    EXPECT_EQ(log->lines, Lines{});
    EXPECT_EQ(manager->GetPressedButtons(), 0u);
}

} // namespace
} // namespace VARO::Testing
