/*
 * Checks what a control tells its observers and in which order, and how mouse, cursor, buffering,
 * hit testing, augmentations, focus and modality react to its changes. Observers write short text
 * lines into logs, and a test compares the whole list, so that a missing, repeated or misplaced
 * event shows. Many tests clear the log after their setup for that reason. Several others release
 * the last pointer to a control on purpose, since its teardown is itself what they examine.
 */
#include "ControlTestSupport.h"

#include "Base/AString.h"
#include "UI/Cursor.h"
#include "UI/SelectionMask.h"

#include <functional>

namespace VARO::Testing {
namespace {

using ControlEventsTest = ControlFixture;

// Runs an action from inside its OnShown, then logs the call.
class ActingObserver : public ControlObserver
{
public:
    ActingObserver(std::string observerName, std::vector<std::string>& sharedLog)
        : name(std::move(observerName)), log(sharedLog)
    {
    }

    void OnShown(Control* /*control*/) override
    {
        log.push_back(name);
        if (action)
        {
            // The action is taken out of the member before it runs, so a nested OnShown cannot
            // start it again, and the closure stays alive in the local even if the member is
            // replaced meanwhile. The explicit null is needed because a moved-from function is in
            // an unspecified state.
            auto once = std::move(action);
            action = nullptr;
            once();
        }
    }
    bool OnActivated(Control* /*control*/) override
    {
        log.push_back(name);
        // Returning false is the refusal.
        return !refuse;
    }

    std::function<void()> action;
    bool refuse = false;

private:
    std::string name;
    std::vector<std::string>& log;
};

struct ObserverTrio
{
    // Declared before the observers, which keep a reference to it, so that it is created first and
    // destroyed last.
    std::vector<std::string> log;
    RefPointer<ActingObserver> a = VARO::Make<ActingObserver>("A", log);
    RefPointer<ActingObserver> b = VARO::Make<ActingObserver>("B", log);
    RefPointer<ActingObserver> c = VARO::Make<ActingObserver>("C", log);
    RefPointer<ActingObserver> late = VARO::Make<ActingObserver>("late", log);
};

// Removing the observer being notified, or one before it, shifts the rest:
// each remaining observer still hears the event exactly once.
TEST_F(ControlEventsTest, DisconnectingDuringANotificationSkipsAndRepeatsNoObserver)
{
    enum Who
    {
        Self,
        Earlier
    };
    for (Who who : {Self, Earlier})
    {
        ObserverTrio trio;
        // Created without the visible style, so that SetVisible below really shows the control and
        // triggers OnShown.
        RefPointer<Control> control =
            Make(Background(), Rect(0, 0, 10, 10), Control::StyleEnabled | Control::StyleActive);
        trio.a->Connect(control.Get());
        trio.b->Connect(control.Get());
        trio.c->Connect(control.Get());
        Control* target = control.Get();
        ActingObserver* leaving = who == Self ? trio.b.Get() : trio.a.Get();
        // B acts while it is being notified at index 1. Once A or B has gone, C sits at index 1
        // and the late observer at index 2, so a loop that simply went on to 2 would skip C and
        // call the late one. The target is captured by value.
        trio.b->action = [&, target, leaving] {
            leaving->Disconnect(target);
            trio.late->Connect(target);
        };
        control->SetVisible(true);
        EXPECT_EQ(trio.log, (std::vector<std::string>{"A", "B", "C"})) << who;
        // One observer left and one joined, so the late one is connected although it did not hear
        // this event.
        EXPECT_EQ(control->GetObserverCount(), 3u);
    }
}

TEST_F(ControlEventsTest, TheFirstRefusalOfActivationStopsTheNotification)
{
    ObserverTrio trio;
    RefPointer<Control> control =
        Make(Background(), Rect(0, 0, 10, 10), Control::StyleEnabled | Control::StyleVisible);
    trio.a->Connect(control.Get());
    trio.b->Connect(control.Get());
    trio.a->refuse = true;
    EXPECT_FALSE(control->SetActive(true));
    EXPECT_EQ(trio.log, (std::vector<std::string>{"A"}));
    // The refusal does not undo the control's own flag. It only keeps the control from becoming
    // effectively active, which is why SetActive returns false.
    EXPECT_TRUE(control->IsActive());
    EXPECT_FALSE(control->IsEffectivelyActive());
}

TEST_F(ControlEventsTest, ConnectingTellsTheObserverAndAGoingControlDisconnectsLastFirst)
{
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 10, 10));
    RefPointer<EventLog> first = VARO::Make<EventLog>();
    RefPointer<EventLog> second = VARO::Make<EventLog>();
    std::vector<std::string> order;
    // Notes only the order of disconnection. Its member named order hides the local vector inside
    // the struct, hence the pointer that is set below.
    struct Recorder : EventLog
    {
        std::vector<std::string>* order = nullptr;
        std::string tag;
        void OnDisconnected(Control*) override { order->push_back(tag); }
    };
    RefPointer<Recorder> one = VARO::Make<Recorder>();
    RefPointer<Recorder> two = VARO::Make<Recorder>();
    one->order = two->order = &order;
    one->tag = "one";
    two->tag = "two";
    first->Watch(control.Get(), "c");
    // Watching the same control again must neither add a second entry nor log a second connection.
    first->Watch(control.Get(), "c");
    EXPECT_EQ(first->lines, (std::vector<std::string>{"Connected:c"}));
    EXPECT_EQ(control->GetObserverCount(), 1u);
    one->Connect(control.Get());
    two->Connect(control.Get());

    // An observer going away leaves silently.
    second->Watch(control.Get(), "c");
    // Drops the only pointer to this observer, which has to take itself off the control's list;
    // the first log, one and two remain.
    second = nullptr;
    EXPECT_EQ(control->GetObserverCount(), 3u);

    control = nullptr;
    EXPECT_EQ(order, (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(first->lines.back(), "Disconnected:c");
    EXPECT_TRUE(first->GetSubjects().IsEmpty());
}

// An observer may hold a going control for a moment without ending it twice.
TEST_F(ControlEventsTest, AHandlerMayHoldAControlThatIsGoingAway)
{
    struct Holder : ControlObserver
    {
        int disconnects = 0;
        void OnDisconnected(Control* control) override
        {
            // Taken while the control is already on its way out. When this pointer lets go, the
            // count drops to zero a second time, and that must not start another teardown.
            RefPointer<Control> held(control);
            ++disconnects;
        }
    };
    RefPointer<Holder> holder = VARO::Make<Holder>();
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 10, 10));
    holder->Connect(control.Get());
    control = nullptr;
    EXPECT_EQ(holder->disconnects, 1);
    EXPECT_TRUE(holder->GetSubjects().IsEmpty());
}

// Puts a control under the mouse at root (25, 35), so it becomes the mouse control.
class MouseFixture : public ControlFixture
{
protected:
    MouseFixture()
    {
        control = Make(Background(), Rect(20, 30, 60, 70));
        control->SetInteractionFlags(Control::InteractionMouse);
        log->Watch(control.Get(), "c");
        managerLog->Connect(manager.Get());
        // Root (25, 35) is (5, 5) inside the control at (20, 30), the point that shows up in the
        // leave events.
        manager->SetMousePosition(Vector2(25, 35));
        manager->UpdateMouseOver();
        manager->Update();
        // Drops the lines caused by the setup, so that a test sees just its own events.
        log->Clear();
        managerLog->lines.clear();
    }

    struct ManagerLog : ControlManagerObserver
    {
        std::vector<std::string> lines;
        void OnManagerMouseLeave(Control*, const Vector2& p) override
        {
            lines.push_back("Leave" + EventLog::Point(p));
        }
        void OnManagerMouseOverChanged(Control* oldControl, Control* newControl) override
        {
            // Any control is written as c, so the line tells only whether there was one, not
            // which.
            lines.push_back(std::string("OverChanged ") + (oldControl ? "c" : "null") + "->" +
                            (newControl ? "c" : "null"));
        }
    };

    RefPointer<EventLog> log = VARO::Make<EventLog>();
    RefPointer<ManagerLog> managerLog = VARO::Make<ManagerLog>();
    // Declared last and therefore released first, while both logs still exist to hear it.
    RefPointer<Control> control;
};

using ControlMouseTest = MouseFixture;

TEST_F(ControlMouseTest, SwitchingMouseInputOffLeavesTheControl)
{
    ASSERT_EQ(manager->GetMouseControl(), control.Get());
    ASSERT_TRUE(control->IsMouseInside());
    // Clearing the flags takes the control out of mouse input at once, without waiting for a mouse
    // move. The control hears it before the manager's observers are told about the change.
    ASSERT_TRUE(control->SetInteractionFlags(0));
    EXPECT_EQ(log->lines, (std::vector<std::string>{"MouseLeave(5,5):c"}));
    EXPECT_EQ(managerLog->lines, (std::vector<std::string>{"Leave(5,5)", "OverChanged c->null"}));
    EXPECT_EQ(manager->GetMouseControl(), nullptr);
    EXPECT_FALSE(control->IsMouseInside());
    // The manager has no mouse control now, and the flag makes it look for one at its next update.
    EXPECT_TRUE(manager->IsMouseOverDirty());
}

TEST_F(ControlMouseTest, AFlagChangeOrHidingLosesTheCapture)
{
    for (bool hide : {false, true})
    {
        // The second pass needs the control back under the mouse, since the first pass took away
        // its flags.
        control->SetVisible(true);
        control->SetInteractionFlags(Control::InteractionMouse);
        manager->UpdateMouseOver();
        ASSERT_TRUE(control->CaptureMouse());
        ASSERT_TRUE(manager->IsMouseCaptured());
        log->Clear();
        if (hide)
            control->SetVisible(false);
        else
            control->SetInteractionFlags(0);
        // The capture has to be lost before the mouse leaves, as a control that still holds the
        // mouse could not be left.
        const std::vector<std::string> expected{"MouseCaptureLost:c", "MouseLeave(5,5):c"};
        // Guards the iterator arithmetic below. Only the first two lines are compared, because the
        // two ways of losing the mouse may log further events.
        ASSERT_GE(log->lines.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(log->lines.begin(), log->lines.begin() + 2), expected) << hide;
        EXPECT_FALSE(manager->IsMouseCaptured());
        EXPECT_EQ(manager->GetMouseControl(), nullptr);
    }
}

TEST_F(ControlMouseTest, ReleasingAMouseThatIsNotHeldDoesNothing)
{
    RefPointer<Control> other = Make(Background(), Rect(0, 0, 5, 5));
    other->SetInteractionFlags(Control::InteractionMouse);
    ASSERT_TRUE(control->CaptureMouse());
    log->Clear();
    // Releasing succeeds even for a control that does not hold the mouse, but it must not take the
    // capture from the one that does.
    EXPECT_TRUE(other->ReleaseMouse());
    EXPECT_TRUE(manager->IsMouseCaptured());
    EXPECT_EQ(manager->GetMouseControl(), control.Get());
    EXPECT_TRUE(control->ReleaseMouse());
    EXPECT_EQ(log->lines, (std::vector<std::string>{"MouseCaptureLost:c"}));
    EXPECT_FALSE(manager->IsMouseCaptured());
}

TEST_F(ControlMouseTest, CaptureIsRefusedToControlsThatCannotTakeTheMouse)
{
    RefPointer<Control> detached = VARO::Make<Control>(manager.Get());
    detached->SetInteractionFlags(Control::InteractionMouse);
    RefPointer<Control> deaf = Make(Background(), Rect(0, 0, 5, 5));
    RefPointer<Control> hidden = Make(Background(), Rect(0, 0, 5, 5), Control::StyleEnabled);
    hidden->SetInteractionFlags(Control::InteractionMouse);
    // One control has no parent, one lacks the mouse flag and one is not visible. A refusal also
    // has to leave the current mouse control as it was.
    for (Control* refused : {detached.Get(), deaf.Get(), hidden.Get()})
        EXPECT_FALSE(refused->CaptureMouse());
    EXPECT_FALSE(manager->IsMouseCaptured());
    EXPECT_EQ(manager->GetMouseControl(), control.Get());
}

class RecordingCursor : public Cursor
{
public:
    std::vector<std::string> calls;
    ControlManager* GetControlManager() const override { return nullptr; }
    void SetVisible(bool) override {}
    void SetPosition(const Vector2&) override {}
    // The two overloads write different text, so a test can tell which of them was called.
    void SetShape(u32 shape) override { calls.push_back("SetShape(" + std::to_string(shape) + ")"); }
    void SetShape(u32 shape, u32 flag) override
    {
        calls.push_back("SetShape(" + std::to_string(shape) + "," + std::to_string(flag) + ")");
    }
};

TEST_F(ControlMouseTest, ACursorShapeReachesTheCursorOnlyFromTheMouseControl)
{
    RefPointer<RecordingCursor> cursor = VARO::Make<RecordingCursor>();
    ASSERT_TRUE(manager->SetCursor(cursor.Get()));
    // Forgets whatever SetCursor itself passed on to the cursor.
    cursor->calls.clear();
    RefPointer<Control> elsewhere = Make(Background(), Rect(0, 0, 5, 5));
    // The shape and flag are stored in the control, but the mouse is elsewhere, so the cursor must
    // not hear of them.
    elsewhere->SetCursorShape(7, true);
    EXPECT_TRUE(cursor->calls.empty());
    EXPECT_EQ(elsewhere->GetCursorShape(), 7u);
    EXPECT_TRUE(elsewhere->GetCursorFlag());

    control->SetCursorShape(4, true);
    control->SetCursorShape(5, false);
    // With the flag true the call arrives through the overload without a flag, and with false it
    // arrives as an explicit 0.
    EXPECT_EQ(cursor->calls, (std::vector<std::string>{"SetShape(4)", "SetShape(5,0)"}));
    // The cursor belongs to this test, so it is taken out of the manager before the local pointer
    // goes.
    manager->RemoveCursor(cursor.Get());
}

TEST_F(ControlEventsTest, ARefusedBufferLeavesTheFlagClear)
{
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 10, 10));
    RefPointer<EventLog> log = VARO::Make<EventLog>();
    log->Watch(control.Get(), "c");
    log->refuseBuffering = true;
    log->Clear();
    // The two flags are handled separately: the result is false because buffering was refused, yet
    // the mouse flag is kept.
    EXPECT_FALSE(control->SetInteractionFlags(Control::InteractionBuffered | Control::InteractionMouse));
    EXPECT_EQ(control->GetInteractionFlags(), Control::InteractionMouse);
    EXPECT_FALSE(control->IsBufferActive());
    // After the refusal the observer also hears the disabling, so one that had prepared something
    // can undo it.
    EXPECT_EQ(log->lines, (std::vector<std::string>{"BufferingEnabled:c", "BufferingDisabled:c"}));
    EXPECT_FALSE(control->SetBuffered(true));
    EXPECT_FALSE(control->IsBufferActive());

    log->refuseBuffering = false;
    EXPECT_TRUE(control->SetBuffered(true));
    EXPECT_TRUE(control->IsBufferActive());
}

class FixedMask : public SelectionMask
{
public:
    explicit FixedMask(bool answer) : hit(answer) {}
    Rect GetRect() const override { return Rect(0, 0, 1, 1); }
    // Ignores the point, so a test sees whether the mask was asked and not how it measures.
    bool HitTest(const Vector2&) override { return hit; }

private:
    bool hit;
};

TEST_F(ControlEventsTest, AHitTestShapeReplacesTheHittableBit)
{
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 10, 10));
    EXPECT_TRUE(control->HitTest(Vector2(1, 1)));
    // The control is still hittable here, so the miss can only come from the mask. The next case
    // reverses both: not hittable, but the mask says yes.
    control->SetHitTester(new FixedMask(false));
    EXPECT_FALSE(control->HitTest(Vector2(1, 1)));
    control->SetHittable(false);
    control->SetHitTester(new FixedMask(true));
    EXPECT_TRUE(control->HitTest(Vector2(1, 1)));
    // Without a mask the hittable bit, still false from above, decides again.
    control->SetHitTester(nullptr);
    EXPECT_FALSE(control->HitTest(Vector2(1, 1)));
}

class NamedAugmentation : public ControlAugmentation
{
public:
    NamedAugmentation(const char* augmentationName, std::vector<std::string>* detachLog)
        : ControlAugmentation(augmentationName), log(detachLog)
    {
    }
    ~NamedAugmentation() override
    {
        // Logs destruction, not detaching, so a name appears once the last reference is gone. A
        // null log keeps an object out of the record.
        if (log)
            log->push_back(GetName().ToUTF8().GetData());
    }

private:
    std::vector<std::string>* log;
};

TEST_F(ControlEventsTest, AugmentationsAreKeptOncePerNameAndLeaveInNameOrder)
{
    std::vector<std::string> gone;
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 10, 10));
    RefPointer<ControlAugmentation> zeta = VARO::Make<NamedAugmentation>("zeta", &gone);
    RefPointer<ControlAugmentation> alpha = VARO::Make<NamedAugmentation>("alpha", &gone);
    RefPointer<ControlAugmentation> rival = VARO::Make<NamedAugmentation>("alpha", nullptr);
    EXPECT_TRUE(control->AddAugmentation("zeta", zeta.Get()));
    EXPECT_TRUE(control->AddAugmentation("zeta", zeta.Get()));
    // One reference is the test's and one the control's: adding the same object again succeeds
    // without taking another.
    EXPECT_EQ(zeta->GetRefCount(), 2);
    ASSERT_TRUE(alpha->Attach(control.Get()));
    // The name is already taken by a different object, so the newcomer is refused and stays
    // unattached.
    EXPECT_FALSE(rival->Attach(control.Get()));
    EXPECT_EQ(rival->GetControl(), nullptr);
    // Names compare with case.
    RefPointer<ControlAugmentation> found;
    EXPECT_FALSE(control->GetAugmentation("ALPHA", found));
    EXPECT_TRUE(control->GetAugmentation("alpha", found));
    EXPECT_EQ(found.Get(), alpha.Get());
    // This extra reference would otherwise keep alpha alive beyond the control and out of the
    // list.
    found = nullptr;

    // Held only by the control from here on; zeta was added without Attach.
    zeta->Attach(control.Get());
    zeta = nullptr;
    alpha = nullptr;
    control = nullptr;
    // Zeta was added first, so this order comes from the names and not from the order of adding.
    EXPECT_EQ(gone, (std::vector<std::string>{"alpha", "zeta"}));
}

TEST_F(ControlEventsTest, FocusFollowsStyleAndMovesToTheNearestFocusableAncestor)
{
    const u32 focusStyle = 7 | Control::StyleKeyboardFocus;
    RefPointer<Control> outer = Make(Background(), Rect(0, 0, 100, 100), focusStyle);
    // Creating a control with the focus style gives it the focus straight away, which the inner
    // control then takes over.
    EXPECT_TRUE(outer->HasKeyboardFocus());
    RefPointer<Control> middle = Make(outer.Get(), Rect(0, 0, 50, 50));
    RefPointer<Control> inner = Make(middle.Get(), Rect(0, 0, 10, 10), focusStyle);
    EXPECT_TRUE(inner->HasKeyboardFocus());

    ASSERT_TRUE(inner->SetVisible(false));
    // The middle control is passed over because it was created without the focus style.
    EXPECT_EQ(manager->GetKeyboardFocus(), outer.Get());

    // Not focusable any more: the focus goes up and, without a focusable ancestor, away.
    ASSERT_TRUE(outer->SetInteractionFlags(0));
    EXPECT_EQ(manager->GetKeyboardFocus(), nullptr);

    RefPointer<Control> detached = VARO::Make<Control>(manager.Get());
    // A control without a parent cannot take the focus, while giving up a focus it does not have
    // counts as success. Create reports false for the same style without a parent.
    EXPECT_FALSE(detached->SetFocus(true));
    EXPECT_TRUE(detached->SetFocus(false));
    EXPECT_FALSE(detached->Create(nullptr, nullptr, focusStyle, Rect(0, 0, 1, 1), 0, true));
}

TEST_F(ControlEventsTest, AModalControlThatIsDetachedEndsTheModality)
{
    RefPointer<Control> outside = Make(Background(), Rect(0, 0, 10, 10), 7 | Control::StyleKeyboardFocus);
    RefPointer<Control> dialog = Make(Background(), Rect(0, 0, 100, 100));
    ASSERT_TRUE(outside->HasKeyboardFocus());
    // Modality without a control is refused and must leave the focus untouched.
    EXPECT_FALSE(manager->SetModal(true, nullptr));
    EXPECT_TRUE(outside->HasKeyboardFocus());
    ASSERT_TRUE(manager->SetModal(true, dialog.Get()));
    // Starting modality takes the focus from a control outside the dialog, and such a control
    // cannot get it back until the modality ends.
    EXPECT_FALSE(outside->HasKeyboardFocus());
    EXPECT_FALSE(outside->SetFocus(true));
    // Detaching the dialog has to end its modality; otherwise no control outside it could take the
    // focus again.
    ASSERT_TRUE(dialog->SetParent(nullptr, nullptr));
    EXPECT_EQ(manager->GetModalControl(), nullptr);
    EXPECT_TRUE(outside->SetFocus(true));
}

} // namespace
} // namespace VARO::Testing
