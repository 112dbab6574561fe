/*
 * Turns window callbacks into lines of text kept in order of arrival, and stands in for a menu's
 * shortcut lookup, so a test can compare whole sequences of calls. Each recorded callback builds
 * its line and passes it to Add, which stores it and then runs the onEvent hook. Callbacks that
 * return an answer read it from a public field after that, so the hook can still change the answer
 * of the very event it is handling.
 */
#pragma once

#include "Base/Key.h"
#include "Platform/Qt/KeyShortcuts.h"
#include "Platform/Qt/WindowObserver.h"

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VARO::PlatformTest {

// Writes every event it hears as one short line, e.g. "down 3,4 0".
class RecordingObserver : public WindowObserver
{
public:
    std::vector<std::string> events;
    bool closeAnswer = true;
    bool resetAnswer = true;
    // While this is false, a paint leaves no line and does not run onEvent either.
    bool recordPaints = false;
    bool allowShortcuts = true;
    // May be left empty. When it runs, events.back() is the event being handled.
    std::function<void()> onEvent;

    void OnMouseMove(const Vector2& p) override { Record("move", p); }
    void OnMouseDown(const Vector2& p, u32 alternate) override { Record("down", p, alternate); }
    void OnMouseUp(const Vector2& p, u32 alternate) override { Record("up", p, alternate); }
    void OnMouseDoubleClick(const Vector2& p, u32 alternate) override { Record("double", p, alternate); }
    void OnMouseWheel(u32 axis, float delta) override { Add("wheel " + std::to_string(axis) + " " + Number(delta)); }
    void OnKeyDown(Key key, u32 modifiers, bool repeat) override
    {
        Add("keydown " + std::to_string(static_cast<int>(key)) + " " + std::to_string(modifiers) +
            (repeat ? " repeat" : ""));
    }
    void OnKeyUp(Key key, u32 modifiers) override
    {
        Add("keyup " + std::to_string(static_cast<int>(key)) + " " + std::to_string(modifiers));
    }
    void OnCharacter(u16 character, u32 modifiers, bool) override
    {
        std::string text = "char ";
        // Printable ASCII is written as itself and other codes in decimal: 65 with no modifiers
        // gives "char A 0", 13 gives "char 13 0".
        if (character >= 0x20 && character < 0x7F)
            text += static_cast<char>(character);
        else
            text += std::to_string(character);
        Add(text + " " + std::to_string(modifiers));
    }
    void OnActivate(bool active, u32 modifiers, u32) override
    {
        Add(std::string(active ? "activate " : "deactivate ") + std::to_string(modifiers));
    }
    bool OnCloseRequest() override
    {
        Add("closerequest");
        return closeAnswer;
    }
    void OnClose() override { Add("close"); }
    void OnPaint(void*) override
    {
        if (recordPaints)
            Add("paint");
    }
    bool OnRenderContextReset() override
    {
        Add("reset");
        return resetAnswer;
    }
    bool AllowMenuShortcut() override
    {
        Add("allow");
        return allowShortcuts;
    }

    // Events of one kind (the first word), in order.
    std::vector<std::string> Only(const std::string& kind) const
    {
        std::vector<std::string> found;
        for (const std::string& event : events)
        {
            // The space after the kind stops a prefix from matching, so "close" does not pick up
            // "closerequest". Events without arguments have no space and need the equality test.
            if (event.compare(0, kind.size() + 1, kind + " ") == 0 || event == kind)
                found.push_back(event);
        }
        return found;
    }

private:
    static std::string Number(float value)
    {
        // A stream drops trailing zeros, so 3.0f becomes "3", where std::to_string would give
        // "3.000000".
        std::ostringstream text;
        text << value;
        return text.str();
    }
    void Record(const char* name, const Vector2& p) { Add(std::string(name) + " " + Number(p.x) + "," + Number(p.y)); }
    void Record(const char* name, const Vector2& p, u32 alternate)
    {
        Add(std::string(name) + " " + Number(p.x) + "," + Number(p.y) + " " + std::to_string(alternate));
    }
    void Add(std::string event)
    {
        events.push_back(std::move(event));
        if (onEvent)
            onEvent();
    }
};

// A menu's key side that counts what the window asks of it.
class FakeKeyShortcuts : public KeyShortcuts
{
public:
    Key key = Key::S;
    u32 modifiers = 0;
    // Counts every lookup, while runs counts the matching ones that were also asked to run.
    int searches = 0;
    int runs = 0;

    bool FindShortcut(Key pressed, u32 pressedModifiers, bool run) override
    {
        ++searches;
        // Modifiers must be equal as a whole: one extra modifier is a mismatch.
        if (pressed != key || pressedModifiers != modifiers)
            return false;
        if (run)
            ++runs;
        return true;
    }
};

} // namespace VARO::PlatformTest
