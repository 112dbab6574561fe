#pragma once

#include "Base/RefPointer.h"
#include "UI/Control.h"
#include "UI/ControlManager.h"
#include "UI/ControlObserver.h"
#include "UI/ControlRenderContext.h"
#include "Platform/Mac/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO::Testing {

// A window without a native side whose content size the test chooses.
class FakeWindow : public Window
{
public:
    Vector2 contentSize{800.0f, 600.0f};

    Vector2 GetContentSize() override { return contentSize; }
};

// Writes "Event:name" for every event of the controls it watches.
class EventLog : public ControlObserver
{
public:
    std::vector<std::string> lines;
    std::map<const Control*, std::string> names;
    bool refuseActivation = false;
    bool refuseBuffering = false;

    void Watch(Control* control, const std::string& name)
    {
        names[control] = name;
        Connect(control);
    }
    void Clear() { lines.clear(); }

    void OnConnected(Control* c) override { Add("Connected", c); }
    void OnDisconnected(Control* c) override { Add("Disconnected", c); }
    void OnAttached(Control* c) override { Add("Attached", c); }
    void OnDetached(Control* c) override { Add("Detached", c); }
    void OnParentChanged(Control* c) override { Add("ParentChanged", c); }
    void OnSiblingOrderChanged(Control* c) override { Add("SiblingOrderChanged", c); }
    void OnRectangleChanged(Control* c, const Vector2&, const Vector2&) override
    {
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

    static std::string Point(const Vector2& p)
    {
        return "(" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) +
               ")";
    }

private:
    void Add(const std::string& event, const Control* c)
    {
        auto found = names.find(c);
        lines.push_back(event + ":" + (found == names.end() ? std::string("?") : found->second));
    }
};

// A manager with its layers sized 800 x 600.
class ControlFixture : public ::testing::Test
{
protected:
    ControlFixture() { manager->Initialize(); }

    Control* Background() const { return manager->GetBackground(); }

    // A visible, enabled, active control.
    RefPointer<Control> Make(Control* parent, const Rect& rectangle, u32 style = 7)
    {
        RefPointer<Control> control(new Control(manager.Get()));
        EXPECT_TRUE(control->Create(parent, nullptr, style, rectangle, 0, true));
        return control;
    }

    // Draws the whole tree, which leaves every drawn control clean.
    void DrawAll()
    {
        ControlRenderContext context;
        manager->Draw(context);
    }

    RefPointer<FakeWindow> window{new FakeWindow()};
    RefPointer<ControlManager> manager{new ControlManager(window.Get())};
};

} // namespace VARO::Testing
