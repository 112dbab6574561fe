/*
 * Exercises the manager's own state: keyboard focus, modal controls, layer sizes, redraw requests,
 * the cursor, augmentations, ticks and teardown. The fixture puts three focusable controls on the
 * background and logs both their events and the manager's notifications, so tests can check the
 * order across a whole change. Several tests act from inside a running change or release a control
 * the manager still refers to, because those are the cases where stale pointers or nested requests
 * would do harm. The last test builds its own window and manager so that it can watch the manager
 * go.
 */
#include "UI/ControlManager.h"

#include "UI/Control.h"
#include "UI/ControlManagerAugmentation.h"
#include "UI/ControlTestSupport.h"
#include "UI/NativeControlHitTester.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

using Lines = std::vector<std::string>;

// Runs a chosen request from inside its own focus handlers.
class FocusHandlerControl : public Control
{
public:
    using Control::Control;
    // Runs after the base handler, while the manager is still changing the focus, so a SetFocus
    // made here is a nested request. Left empty, it is skipped.
    std::function<void()> onLost;
    std::function<void()> onGained;

    void OnKeyboardFocusLost(Control* newFocus) override
    {
        Control::OnKeyboardFocusLost(newFocus);
        if (onLost)
            onLost();
    }
    void OnKeyboardFocusGained(bool byMouse, Control* previous, u32 keyModifiers) override
    {
        Control::OnKeyboardFocusGained(byMouse, previous, keyModifiers);
        if (onGained)
            onGained();
    }
};

// The controls lie side by side, so a mouse at (20,20) is over the first one, at (10,10) in its
// coordinates. Many expected lines below rest on that.
class ControlManagerTest : public ControlFixture
{
protected:
    ControlManagerTest()
    {
        first = MakeFocusable("first", Rect(10, 10, 50, 50));
        second = MakeFocusable("second", Rect(60, 10, 100, 50));
        third = MakeFocusable("third", Rect(110, 10, 150, 50));
        managerLog->Connect(manager.Get());
    }

    RefPointer<FocusHandlerControl> MakeFocusable(const std::string& name, const Rect& rectangle)
    {
        RefPointer<FocusHandlerControl> control = VARO::Make<FocusHandlerControl>(manager.Get());
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns a control.
        EXPECT_TRUE(control->Create(Background(), nullptr, 7, rectangle,
                                    Control::InteractionKeyboardFocus | Control::InteractionMouse, true));
        log->Watch(control.Get(), name);
        managerLog->names[control.Get()] = name;
        return control;
    }

    void Clear()
    {
        log->Clear();
        managerLog->lines.clear();
    }

    RefPointer<EventLog> log = VARO::Make<EventLog>();
    RefPointer<ManagerEventLog> managerLog = VARO::Make<ManagerEventLog>();
    // Tests let a control go by assigning null to its pointer, so another lasting reference to it
    // would defeat them.
    RefPointer<FocusHandlerControl> first;
    RefPointer<FocusHandlerControl> second;
    RefPointer<FocusHandlerControl> third;
};

TEST_F(ControlManagerTest, TheCurrentFocusAgainAnswersTrueAndSendsNothing)
{
    ASSERT_TRUE(manager->SetFocus(first.Get()));
    Clear();
    EXPECT_TRUE(manager->SetFocus(first.Get()));
    EXPECT_EQ(log->lines, Lines{});
    EXPECT_EQ(managerLog->lines, Lines{});

    // Null is a valid request here: it clears the focus and answers true.
    EXPECT_TRUE(manager->SetFocus(nullptr));
    EXPECT_EQ(log->lines, (Lines{"FocusLost:first"}));
    EXPECT_EQ(managerLog->lines, (Lines{"Focus first->null"}));
}

TEST_F(ControlManagerTest, ARequestFromAFocusHandlerRunsAsASecondPassAndTheLastOneWins)
{
    ASSERT_TRUE(manager->SetFocus(first.Get()));
    bool answerInside = true;
    // Both requests are made while the focus is moving from first to third. They are not carried
    // out on the spot, which is why the inner one answers false, and the later request replaces
    // the earlier.
    first->onLost = [&] {
        answerInside = manager->SetFocus(third.Get());
        manager->SetFocus(second.Get());
    };
    Clear();
    EXPECT_TRUE(manager->SetFocus(third.Get()));
    EXPECT_FALSE(answerInside);
    EXPECT_EQ(manager->GetKeyboardFocus(), second.Get());
    // The outer change is completed before the nested request is served, so third holds the focus
    // for a moment. The outer call answers true even though second ends up with the focus.
    EXPECT_EQ(managerLog->lines, (Lines{"Focus first->third", "Focus third->second"}));
}

TEST_F(ControlManagerTest, ASearchTakesTheNearestFocusableEnabledAncestorAndPlainRequestsNeedVisibility)
{
    RefPointer<Control> label = Make(first.Get(), Rect(1, 1, 5, 5));
    first->SetVisible(false);
    EXPECT_FALSE(manager->SetFocus(first.Get()));
    // The label is not focusable, so the search climbs to first and accepts it although it is
    // hidden. The plain request just above refused the same control.
    EXPECT_TRUE(manager->SetKeyboardFocus(label.Get(), true, false));
    EXPECT_EQ(manager->GetKeyboardFocus(), first.Get());
    // A search has to start from some control, so null fails here, unlike in SetFocus(nullptr).
    EXPECT_FALSE(manager->SetKeyboardFocus(nullptr, true, false));
}

TEST_F(ControlManagerTest, WindowKeyStatusPutsTheFocusAsideAndGivesItBack)
{
    ASSERT_TRUE(manager->SetFocus(first.Get()));
    Clear();
    window->OnActivate(false, 2, 0);
    EXPECT_EQ(manager->GetKeyboardFocus(), nullptr);
    window->OnActivate(true, 0, 0);
    EXPECT_EQ(manager->GetKeyboardFocus(), first.Get());
    // In both directions the focus moves first and the observers hear of the window's status
    // afterwards, so they find the focus already settled.
    EXPECT_EQ(managerLog->lines,
              (Lines{"Focus first->null", "WindowNoFocus", "Focus null->first", "WindowFocus"}));

    // Something else took the focus meanwhile: nothing is restored or sent.
    window->OnActivate(false, 0, 0);
    // A focus set while the window is inactive replaces the one put aside; first must not come
    // back on activation.
    ASSERT_TRUE(manager->SetFocus(second.Get()));
    Clear();
    window->OnActivate(true, 0, 0);
    EXPECT_EQ(manager->GetKeyboardFocus(), second.Get());
    EXPECT_EQ(managerLog->lines, Lines{});

    // A deactivation with a non-zero third argument is ignored.
    window->OnActivate(false, 0, 1);
    EXPECT_EQ(manager->GetKeyboardFocus(), second.Get());
}

TEST_F(ControlManagerTest, AControlThatGoesIsNeverRestoredAsFocus)
{
    ASSERT_TRUE(manager->SetFocus(first.Get()));
    window->OnActivate(false, 0, 0);
    // Releases the control while the manager has it put aside. The manager must drop its note of
    // it, or the activation would give the focus to a destroyed control.
    first = nullptr;
    window->OnActivate(true, 0, 0);
    EXPECT_EQ(manager->GetKeyboardFocus(), nullptr);

    // The pending target of a running change goes too: the change stands.
    ASSERT_TRUE(manager->SetFocus(second.Get()));
    RefPointer<Control> doomed = MakeFocusable("doomed", Rect(200, 10, 240, 50));
    // Asks for doomed and destroys it before the nested request can be served. With that request
    // gone there is no second pass, and the outer change to third is the final one.
    second->onLost = [&] {
        manager->SetFocus(doomed.Get());
        doomed = nullptr;
    };
    EXPECT_TRUE(manager->SetFocus(third.Get()));
    EXPECT_EQ(manager->GetKeyboardFocus(), third.Get());
}

TEST_F(ControlManagerTest, AModalControlClearsOutsideFocusAndCaptureAndRefusesToClose)
{
    RefPointer<FocusHandlerControl> dialog = MakeFocusable("dialog", Rect(300, 300, 500, 500));
    ASSERT_TRUE(manager->SetFocus(first.Get()));
    manager->OnMouseMove(Vector2(20, 20));
    // With the mouse, the capture and the focus all on first, turning the dialog modal has
    // something to take away in each case.
    ASSERT_TRUE(first->CaptureMouse());
    Clear();

    ASSERT_TRUE(manager->SetModal(true, dialog.Get()));
    // Capture goes first, then the mouse, then the focus.
    EXPECT_EQ(log->lines, (Lines{"MouseCaptureLost:first", "MouseLeave(10,10):first", "FocusLost:first"}));
    EXPECT_EQ(manager->GetKeyboardFocus(), nullptr);
    EXPECT_FALSE(manager->SetFocus(second.Get()));
    EXPECT_TRUE(manager->SetFocus(dialog.Get()));
    EXPECT_EQ(window->GetModalDepth(), 1u);
    // The window refuses to close while its modal depth is above zero, and agrees again once the
    // dialog is modeless.
    EXPECT_FALSE(window->OnCloseRequest());

    // Only a control that is modal can be made modeless; for another one the call fails and the
    // dialog stays modal.
    EXPECT_FALSE(manager->SetModal(false, second.Get()));
    EXPECT_TRUE(manager->SetModal(false, dialog.Get()));
    EXPECT_EQ(window->GetModalDepth(), 0u);
    EXPECT_TRUE(window->OnCloseRequest());
    EXPECT_NE(std::find(managerLog->lines.begin(), managerLog->lines.end(), "Modal dialog"),
              managerLog->lines.end());
    // Two more lines follow the modeless notice, hence the third from the end. The mouse still
    // rests at (20,20), so first is found under it again without a new move.
    EXPECT_EQ(managerLog->lines[managerLog->lines.size() - 3], "Modeless dialog");
    EXPECT_EQ(manager->GetMouseControl(), first.Get());
}

TEST_F(ControlManagerTest, ModalControlsStackAndEachCountsOnce)
{
    RefPointer<FocusHandlerControl> dialog = MakeFocusable("dialog", Rect(300, 300, 500, 500));
    RefPointer<FocusHandlerControl> alert = MakeFocusable("alert", Rect(320, 320, 400, 400));
    ASSERT_TRUE(manager->SetModal(true, dialog.Get()));
    ASSERT_TRUE(manager->SetModal(true, alert.Get()));
    // Asking again for the control already on top succeeds without raising the depth, so a single
    // SetModal(false) is enough to end it.
    ASSERT_TRUE(manager->SetModal(true, alert.Get()));
    EXPECT_EQ(window->GetModalDepth(), 2u);
    EXPECT_EQ(manager->GetModalControl(), alert.Get());
    // While alert is on top, even the modal dialog beneath it is refused the focus; it becomes
    // eligible again when alert leaves the stack.
    EXPECT_FALSE(manager->SetFocus(dialog.Get()));

    ASSERT_TRUE(manager->SetModal(false, alert.Get()));
    EXPECT_EQ(manager->GetModalControl(), dialog.Get());
    EXPECT_EQ(window->GetModalDepth(), 1u);
    EXPECT_TRUE(manager->SetFocus(dialog.Get()));
    EXPECT_FALSE(manager->SetFocus(first.Get()));
    ASSERT_TRUE(manager->SetModal(false, dialog.Get()));
    EXPECT_EQ(manager->GetModalControl(), nullptr);
    EXPECT_EQ(window->GetModalDepth(), 0u);
}

TEST_F(ControlManagerTest, AModalControlThatGoesWithoutEverBeingAttachedEndsItsModality)
{
    // Create is not called, so the control has no parent and no place in the tree. Its end must
    // still undo the modality, otherwise the window would stay modal with no control left to end
    // it.
    RefPointer<Control> loose = VARO::Make<Control>(manager.Get());
    ASSERT_TRUE(manager->SetModal(true, loose.Get()));
    Clear();
    loose = nullptr;
    EXPECT_EQ(manager->GetModalControl(), nullptr);
    EXPECT_EQ(window->GetModalDepth(), 0u);
    // The control was given no name in the log, so it shows as a question mark.
    EXPECT_EQ(managerLog->lines, (Lines{"Modeless ?"}));
    EXPECT_TRUE(manager->SetFocus(first.Get()));
}

TEST_F(ControlManagerTest, ResizingTellsEveryLayerAndTheObserversOnce)
{
    RefPointer<EventLog> layers = VARO::Make<EventLog>();
    layers->Watch(manager->GetRootLayer(), "root");
    layers->Watch(manager->GetBackground(), "background");
    layers->Watch(manager->GetCursorLayer(), "cursor");
    // Drops anything logged while the layers were being watched, so that the lines below come from
    // the resize calls.
    layers->Clear();
    Clear();
    window->OnResize(Vector2(900, 720), Vector2(800.000005f, 600));
    EXPECT_EQ(layers->lines, Lines{});
    EXPECT_EQ(managerLog->lines, Lines{});

    window->OnResize(Vector2(1000, 720), Vector2(900, 700));
    // Layers are told in the order root, background, cursor, each once, and the observers get a
    // single notice for the whole resize. The size the layers take is the second argument, not the
    // first.
    EXPECT_EQ(layers->lines,
              (Lines{"RectangleChanged:root", "RectangleChanged:background", "RectangleChanged:cursor"}));
    EXPECT_EQ(managerLog->lines, (Lines{"Resized"}));
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(manager->GetLayer(index)->GetSize(), Vector2(900, 700));

    // A context reset passes no size; the layers take the one the window reports at that moment.
    window->contentSize = Vector2(640, 480);
    EXPECT_TRUE(window->OnRenderContextReset());
    EXPECT_EQ(manager->GetBackground()->GetSize(), Vector2(640, 480));
}

// Draws and, while drawing, asks for every buffer to render again.
class RedrawWhileDrawing : public Control
{
public:
    using Control::Control;
    // Makes the redraw request in the middle of a drawing pass and notes at once whether the other
    // control was marked by it.
    void Draw(ControlRenderContext& context) override
    {
        Control::Draw(context);
        GetManager()->OnRedraw(1);
        bufferedDuringDraw = buffered && buffered->NeedsRedraw();
    }
    Control* buffered = nullptr;
    // Starts as true so that the test fails if Draw is not called at all.
    bool bufferedDuringDraw = true;
};

TEST_F(ControlManagerTest, RedrawCodeOneRendersEveryBufferAgainButNotWhileDrawing)
{
    RefPointer<Control> buffered = Make(Background(), Rect(200, 200, 300, 300));
    ASSERT_TRUE(buffered->SetBuffered(true));
    RefPointer<Control> plain = Make(Background(), Rect(400, 200, 500, 300));
    // Drawing clears the redraw marks, which gives the checks below a known start.
    DrawAll();
    ASSERT_FALSE(buffered->NeedsRedraw());

    window->OnRedraw(2);
    EXPECT_FALSE(manager->GetRootLayer()->NeedsRedraw());
    EXPECT_FALSE(buffered->NeedsRedraw());
    window->OnRedraw(1);
    EXPECT_TRUE(manager->GetRootLayer()->NeedsRedraw());
    EXPECT_TRUE(buffered->NeedsRedraw());
    // A control without a buffer of its own has nothing to render again, so it is not marked.
    EXPECT_FALSE(plain->NeedsRedraw());

    DrawAll();
    RefPointer<RedrawWhileDrawing> drawer = VARO::Make<RedrawWhileDrawing>(manager.Get());
    ASSERT_TRUE(drawer->Create(Background(), nullptr, 7, Rect(0, 0, 20, 20), 0, true));
    drawer->buffered = buffered.Get();
    DrawAll();
    EXPECT_FALSE(drawer->bufferedDuringDraw);
}

TEST_F(ControlManagerTest, TheMenuLoopPutsTheFocusAsideAndTakesTheMouseAway)
{
    ASSERT_TRUE(manager->SetFocus(first.Get()));
    manager->OnMouseMove(Vector2(20, 20));
    ASSERT_EQ(manager->GetMouseControl(), first.Get());
    Clear();
    // No window of this platform sends these; a menu-tracking layer would.
    manager->OnEnterMenuLoop();
    EXPECT_EQ(manager->GetKeyboardFocus(), nullptr);
    EXPECT_EQ(manager->GetMouseControl(), nullptr);
    manager->OnExitMenuLoop();
    EXPECT_EQ(manager->GetKeyboardFocus(), first.Get());
    EXPECT_EQ(manager->GetMouseControl(), first.Get());
    // Entering and leaving mirror each other: focus first, then the mouse, and the menu notice
    // last. On exit both return to first without any new input.
    EXPECT_EQ(managerLog->lines,
              (Lines{"Focus first->null", "Leave(10,10):first", "OverChanged first->null", "EnterMenuLoop",
                     "Focus null->first", "Enter(10,10):first", "OverChanged null->first", "ExitMenuLoop"}));
}

TEST_F(ControlManagerTest, TheCursorFollowsVisibilityAndTheMouse)
{
    RefPointer<FakeCursor> cursor = VARO::Make<FakeCursor>(manager.Get());
    manager->SelectCursor(cursor.Get());
    EXPECT_EQ(manager->GetCursor(), cursor.Get());
    // A newly selected cursor is brought up to date at once: position, visibility, shape. It is
    // invisible until SetCursorVisible is called.
    EXPECT_EQ(cursor->calls, (Lines{"Position(0,0)", "Invisible", "Shape1,0"}));
    cursor->calls.clear();
    manager->SetCursorVisible(true);
    manager->SetCursorVisible(true);
    window->OnHide(true);
    manager->OnMouseMove(Vector2(20, 20));
    // Asking twice for visibility gives one Visible call. Hiding the window makes the cursor
    // invisible although the program still wants it shown.
    EXPECT_EQ(cursor->calls, (Lines{"Visible", "Invisible", "Shape1,0", "Position(20,20)"}));
    manager->SelectCursor(nullptr);
    EXPECT_EQ(manager->GetCursor(), nullptr);
}

class NamedAugmentationControlManager : public ControlManagerAugmentation
{
public:
    NamedAugmentationControlManager(const String& augmentationName, Lines& journal, const std::string& label)
        : ControlManagerAugmentation(augmentationName), lines(journal), tag(label)
    {
    }
    void OnAttached(ControlManager*) override { lines.push_back("Attached " + tag); }
    void OnDetached(ControlManager*) override { lines.push_back("Detached " + tag); }

private:
    // A reference to the test's own list, which must outlive the augmentation because detaching
    // writes to it.
    Lines& lines;
    std::string tag;
};

TEST_F(ControlManagerTest, AugmentationsAreKeptOncePerName)
{
    Lines lines;
    RefPointer<NamedAugmentationControlManager> tips =
        VARO::Make<NamedAugmentationControlManager>(String("TooltipManager"), lines, "tips");
    RefPointer<NamedAugmentationControlManager> copy =
        VARO::Make<NamedAugmentationControlManager>(String("TooltipManager"), lines, "copy");
    EXPECT_TRUE(tips->Attach(manager.Get()));
    // The name is taken, so the newcomer is turned away: it gets no manager and no OnAttached, and
    // the first one stays in place.
    EXPECT_FALSE(copy->Attach(manager.Get()));
    EXPECT_EQ(manager->GetAugmentation(String("TooltipManager")), tips.Get());
    EXPECT_EQ(copy->GetManager(), nullptr);
    // Names are compared with regard to case.
    EXPECT_EQ(manager->GetAugmentation(String("tooltipmanager")), nullptr);

    tips->Detach();
    EXPECT_EQ(manager->GetAugmentationCount(), 0u);
    EXPECT_EQ(lines, (Lines{"Attached tips", "Detached tips"}));
}

TEST_F(ControlManagerTest, EachTickRunsTheManagersUpdatersThenTheDirtyMouse)
{
    struct Ticker : UpdateObserver
    {
        int ticks = 0;
        void Update() override { ++ticks; }
    };
    RefPointer<Ticker> ticker = VARO::Make<Ticker>();
    ticker->Connect(manager.Get());
    manager->OnMouseMove(Vector2(20, 20));
    ASSERT_EQ(manager->GetMouseControl(), first.Get());
    // Moves the control out from under a mouse that stands still. This merely marks the mouse as
    // dirty; the control under it is worked out again on the next tick.
    first->SetPosition(Vector2(300, 300));
    EXPECT_TRUE(manager->IsMouseOverDirty());
    window->Update();
    EXPECT_EQ(ticker->ticks, 1);
    EXPECT_EQ(manager->GetMouseControl(), nullptr);
    EXPECT_FALSE(manager->IsMouseOverDirty());
}

// A manager of its own window, released inside the test.
TEST(ControlManagerTeardownTest, NothingStaysAttached)
{
    // Declared before the augmentation that writes to it, so it is destroyed after it.
    Lines lines;
    RefPointer<FakeWindow> window = VARO::Make<FakeWindow>();
    RefPointer<ControlManager> manager = VARO::Make<ControlManager>(window.Get());
    ASSERT_TRUE(manager->Initialize());
    EXPECT_EQ(window->GetObserverCount(), 1u);
    EXPECT_EQ(manager->GetObserverCount(), 1u);

    RefPointer<ManagerEventLog> observer = VARO::Make<ManagerEventLog>();
    observer->Connect(manager.Get());
    RefPointer<NamedAugmentationControlManager> tips =
        VARO::Make<NamedAugmentationControlManager>(String("TooltipManager"), lines, "tips");
    ASSERT_TRUE(tips->Attach(manager.Get()));
    RefPointer<FakeCursor> cursor = VARO::Make<FakeCursor>(manager.Get());
    ASSERT_TRUE(manager->SetCursor(cursor.Get()));
    // A reference of the test's own, so the hit tester outlives the manager and can be questioned
    // afterwards.
    RefPointer<NativeControlHitTester> tester(manager->GetNativeHitTester());
    ASSERT_TRUE(tester);

    // Drops the test's reference and thereby destroys the manager. Everything attached to it must
    // be told and let go, and the manager must take itself off the window's observers.
    manager = nullptr;
    EXPECT_EQ(observer->disconnects, 1);
    EXPECT_EQ(observer->GetSubject(), nullptr);
    EXPECT_EQ(tips->GetManager(), nullptr);
    EXPECT_EQ(lines, (Lines{"Attached tips", "Detached tips"}));
    EXPECT_EQ(window->GetObserverCount(), 0u);
    EXPECT_EQ(cursor->calls.back(), "Deactivate");
    // The cursor lives on after the manager it was made with, so its link to the manager is cut
    // here.
    cursor->ForgetManager();
    EXPECT_EQ(tester->GetManager(), nullptr);
    // Without a manager the hit tester claims no point, so a late question from the window gets a
    // plain false.
    EXPECT_FALSE(tester->HitTest(Vector2(10, 10)));
}

} // namespace
} // namespace VARO::Testing
