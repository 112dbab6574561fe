/*
 * Turns what controls, their manager and a cursor report into lines of text, so that a test can
 * compare a whole run of events with an expected list. EventLog listens to single controls,
 * ManagerEventLog to the manager, and FakeCursor records the calls made on it. All three format
 * points through EventLog::Point. ControlFixture puts an initialized manager on top of a
 * FakeWindow before each test body runs. A test registers names first, acts, and then compares the
 * lines.
 */
#pragma once

#include "Base/RefPointer.h"
#include "Platform/Qt/Window.h"
#include "UI/Control.h"
#include "UI/ControlManager.h"
#include "UI/ControlObserver.h"
#include "UI/ControlRenderContext.h"
#include "UI/Cursor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO::Testing {

// A window without a native side whose content size the test chooses.
class FakeWindow : public Window
{
public:
    // Public so that a test can assign another size. The next GetContentSize call returns it, but
    // nothing here announces the change.
    Vector2 contentSize{800.0f, 600.0f};

    Vector2 GetContentSize() override { return contentSize; }
};

// Writes "Event:name" for every event of the controls it watches.
class EventLog : public ControlObserver
{
public:
    std::vector<std::string> lines;
    // The keys serve only for lookup and are not dereferenced, so an entry may outlast its
    // control.
    std::map<const Control*, std::string> names;
    // Makes OnActivated answer false. The event is logged before the answer, so a refused attempt
    // still leaves its line.
    bool refuseActivation = false;
    bool refuseBuffering = false;
    bool logMoves = true;

    void Watch(Control* control, const std::string& name)
    {
        // Stored before connecting, so an event sent during Connect finds the name instead of "?".
        // Watching a control again under another name replaces the first one.
        names[control] = name;
        Connect(control);
    }
    // Keeps names, flags and connections. Tests call it after the set-up, so the expected list
    // starts with the action under test.
    void Clear() { lines.clear(); }

    void OnConnected(Control* c) override { Add("Connected", c); }
    void OnDisconnected(Control* c) override { Add("Disconnected", c); }
    void OnAttached(Control* c) override { Add("Attached", c); }
    void OnDetached(Control* c) override { Add("Detached", c); }
    void OnParentChanged(Control* c) override { Add("ParentChanged", c); }
    void OnSiblingOrderChanged(Control* c) override { Add("SiblingOrderChanged", c); }
    void OnRectangleChanged(Control* c, const Vector2&, const Vector2&) override
    {
        // Neither vector is written, so a test that cares about the geometry must ask the control
        // for it.
        Add("RectangleChanged", c);
    }
    void OnScaleChanged(Control* c, const Vector2&) override { Add("ScaleChanged", c); }
    void OnShown(Control* c) override { Add("Shown", c); }
    void OnHidden(Control* c) override { Add("Hidden", c); }
    void OnEnabled(Control* c) override { Add("Enabled", c); }
    void OnDisabled(Control* c) override { Add("Disabled", c); }
    bool OnActivated(Control* c) override
    {
        Add("Activated", c);
        return !refuseActivation;
    }
    void OnDeactivated(Control* c) override { Add("Deactivated", c); }
    void OnMouseEnter(Control* c, const Vector2& p) override { Add("MouseEnter" + Point(p), c); }
    void OnMouseLeave(Control* c, const Vector2& p) override { Add("MouseLeave" + Point(p), c); }
    void OnMouseMoved(Control* c, const Vector2& p) override
    {
        if (logMoves)
            Add("MouseMoved" + Point(p), c);
    }
    // The button is left out, so presses of different buttons give the same line. ManagerEventLog
    // does write it.
    void OnMousePressed(Control* c, const Vector2& p, int) override { Add("MousePressed" + Point(p), c); }
    void OnMouseReleased(Control* c, const Vector2& p, int) override { Add("MouseReleased" + Point(p), c); }
    void OnMouseClicked(Control* c, const Vector2& p, int) override { Add("MouseClicked" + Point(p), c); }
    void OnMouseDoubleClicked(Control* c, const Vector2& p, int) override
    {
        Add("MouseDoubleClicked" + Point(p), c);
    }
    // Only the axis goes into the text: axis 1 gives "MouseWheel1:name" whatever the amount.
    void OnMouseWheel(Control* c, int axis, float) override { Add("MouseWheel" + std::to_string(axis), c); }
    void OnKeyPressed(Control* c, KeyCode key, u32, bool) override
    {
        Add("KeyPressed" + std::to_string(static_cast<int>(key)), c);
    }
    void OnKeyReleased(Control* c, KeyCode key, u32) override
    {
        Add("KeyReleased" + std::to_string(static_cast<int>(key)), c);
    }
    // The character appears as its decimal code, so 'A' gives "Char65:name".
    void OnChar(Control* c, u16 character, u32, bool) override { Add("Char" + std::to_string(character), c); }
    void OnMouseCaptured(Control* c) override { Add("MouseCaptured", c); }
    void OnMouseCaptureLost(Control* c) override { Add("MouseCaptureLost", c); }
    void OnKeyboardFocusGained(Control* c, bool, Control*, u32) override { Add("FocusGained", c); }
    void OnKeyboardFocusLost(Control* c, Control*) override { Add("FocusLost", c); }
    bool OnBufferingEnabled(Control* c) override
    {
        Add("BufferingEnabled", c);
        return !refuseBuffering;
    }
    void OnBufferingDisabled(Control* c) override { Add("BufferingDisabled", c); }

    // The casts cut toward zero: (10.9, -0.5) becomes "(10,0)". Differences below one unit
    // therefore do not show in a log. Static, so the other recorders can use it without an
    // EventLog.
    static std::string Point(const Vector2& p)
    {
        return "(" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) +
               ")";
    }

private:
    void Add(const std::string& event, const Control* c)
    {
        // A lookup with find leaves the map unchanged; operator[] would insert an empty name for
        // an unknown control.
        auto found = names.find(c);
        lines.push_back(event + ":" + (found == names.end() ? std::string("?") : found->second));
    }
};

// Writes a line for every event of the manager it observes; controls are
// named through `names` ("null" for none, "?" for unnamed ones).
class ManagerEventLog : public ControlManagerObserver
{
public:
    std::vector<std::string> lines;
    // Filled directly by the test, as there is no Watch here. It matters only for the text, not
    // for which events arrive.
    std::map<const Control*, std::string> names;
    bool logMoves = true;
    // Counted apart, so a disconnect does not add an entry to `lines`.
    int disconnects = 0;

    void OnDisconnected(ControlManager*) override { ++disconnects; }
    void OnManagerResized() override { lines.push_back("Resized"); }
    void OnManagerMouseEnter(Control* c, const Vector2& p) override
    {
        lines.push_back("Enter" + EventLog::Point(p) + ":" + Name(c));
    }
    void OnManagerMouseLeave(Control* c, const Vector2& p) override
    {
        lines.push_back("Leave" + EventLog::Point(p) + ":" + Name(c));
    }
    void OnManagerMouseMoved(const Vector2& p) override
    {
        if (logMoves)
            lines.push_back("Moved" + EventLog::Point(p));
    }
    void OnManagerMousePressed(const Vector2& p, u32 button) override
    {
        // The button follows the bracket without a separator: button 0 at (3,4) gives
        // "Pressed(3,4)0".
        lines.push_back("Pressed" + EventLog::Point(p) + std::to_string(button));
    }
    void OnManagerMouseReleased(const Vector2& p, u32 button) override
    {
        lines.push_back("Released" + EventLog::Point(p) + std::to_string(button));
    }
    void OnManagerMouseWheel(u32 axis, float) override { lines.push_back("Wheel" + std::to_string(axis)); }
    void OnManagerMouseOverChanged(Control* oldControl, Control* newControl) override
    {
        lines.push_back("OverChanged " + Name(oldControl) + "->" + Name(newControl));
    }
    void OnManagerKeyboardFocusChanged(bool byMouse, Control* oldFocus, Control* newFocus, u32) override
    {
        // The first piece must be a std::string, because two character pointers cannot be added.
        // Focus going by mouse from nothing to "a" reads "Focus mouse null->a".
        lines.push_back(std::string("Focus ") + (byMouse ? "mouse " : "") + Name(oldFocus) + "->" +
                        Name(newFocus));
    }
    void OnManagerKeyPressed(KeyCode key, u32, bool) override
    {
        lines.push_back("KeyPressed" + std::to_string(static_cast<int>(key)));
    }
    void OnManagerKeyReleased(KeyCode key, u32) override
    {
        lines.push_back("KeyReleased" + std::to_string(static_cast<int>(key)));
    }
    void OnManagerChar(u16 character, u32, bool) override
    {
        lines.push_back("Char" + std::to_string(character));
    }
    void OnManagerModalControl(bool modal, Control* c) override
    {
        lines.push_back(std::string(modal ? "Modal " : "Modeless ") + Name(c));
    }
    void OnManagerWindowKeyboardFocusChanged(bool hasFocus, u32) override
    {
        lines.push_back(hasFocus ? "WindowFocus" : "WindowNoFocus");
    }
    void OnManagerWindowEnterMenuLoop() override { lines.push_back("EnterMenuLoop"); }
    void OnManagerWindowExitMenuLoop() override { lines.push_back("ExitMenuLoop"); }

    std::string Name(const Control* c) const
    {
        // Tested before the lookup, so no control and an unnamed control stay distinct in the log.
        if (!c)
            return "null";
        auto found = names.find(c);
        return found == names.end() ? std::string("?") : found->second;
    }
};

// A cursor that is no control; it writes down what the manager tells it.
class FakeCursor : public Cursor
{
public:
    explicit FakeCursor(ControlManager* owner) : manager(owner) {}

    std::vector<std::string> calls;

    ControlManager* GetControlManager() const override { return manager; }
    void SetVisible(bool visible) override { calls.push_back(visible ? "Visible" : "Invisible"); }
    void SetPosition(const Vector2& p) override { calls.push_back("Position" + EventLog::Point(p)); }
    void SetShape(u32 shape) override { calls.push_back("Shape" + std::to_string(shape)); }
    void SetShape(u32 shape, u32 flag) override
    {
        // The two-argument form adds a comma, as in "Shape2,1", which shows which overload was
        // called.
        calls.push_back("Shape" + std::to_string(shape) + "," + std::to_string(flag));
    }
    void Deactivate() override
    {
        // Recorded before the base runs, so calls the base makes on this object come after it in
        // the list.
        calls.push_back("Deactivate");
        Cursor::Deactivate();
    }
    // For a manager that went first: a real cursor control keeps its manager alive.
    void ForgetManager() { manager = nullptr; }

private:
    // A plain pointer that keeps nothing alive. It is null after ForgetManager, and
    // GetControlManager then returns null.
    ControlManager* manager;
};

// A manager with its layers sized 800 x 600.
class ControlFixture : public ::testing::Test
{
protected:
    // Member initializers run before this body, so window and manager already exist here although
    // they are declared further down.
    ControlFixture() { manager->Initialize(); }

    Control* Background() const { return manager->GetBackground(); }

    // A visible, enabled, active control.
    RefPointer<Control> Make(Control* parent, const Rect& rectangle, u32 style = 7)
    {
        // The qualification is needed: inside the class, the member Make hides the namespace
        // function of that name.
        RefPointer<Control> control = VARO::Make<Control>(manager.Get());
        // ASSERT_TRUE would not compile in a function that returns a value. A failure is recorded
        // and the control is still returned. A null parent gives a detached control.
        EXPECT_TRUE(control->Create(parent, nullptr, style, rectangle, 0, true));
        return control;
    }

    // Draws the whole tree, which leaves every drawn control clean.
    void DrawAll()
    {
        // A new context for each call, so no offset, scale or clip carries over from an earlier
        // draw.
        ControlRenderContext context;
        manager->Draw(context);
    }

    // Must stay above `manager`: members are initialized in declaration order, and the manager
    // takes this window's pointer. Destruction runs the other way, so the manager's reference goes
    // first.
    RefPointer<FakeWindow> window = VARO::Make<FakeWindow>();
    RefPointer<ControlManager> manager = VARO::Make<ControlManager>(window.Get());
};

} // namespace VARO::Testing
