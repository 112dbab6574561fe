#pragma once

#include "AskedSteps.h"

#include <chrono>
#include <istream>
#include <string>
#include <thread>

// Pointer drags that a driver script asks the test to make on the program's window: the X
// server's test extension moves the pointer and presses its buttons, so the program gets them
// through the window system as it gets a person's hand on the mouse, at the pace asked.

namespace VARO {
namespace Testing {

// The driver's step HandDrag(name, where, dx, dy, count, button, pace): where() gives the
// press point in window coordinates; count moves of (dx, dy) pixels each follow, pace
// milliseconds apart (0: all at once), then the release there; count 0 is a click. Button 1 is
// the primary, 3 the secondary; button 0 presses none, so the pointer only moves. It reports
// "hand <name> ..." with the view's top and height (the menu bar lies above the interface) and
// holds the steps until the test has made the drag. It uses the building driver's Say, view and
// AwaitAnswer.
inline constexpr const char* kHandStepHelper = R"lua(
local function HandDrag(name, where, dx, dy, count, button, pace)
    return function()
        local x, y = where()
        local _, top = view:GetWindowPosition()
        local _, height = view:GetSize()
        Say(string.format('hand %s %d %d %d %d %d %d %d %d %d', name, math.floor(x + 0.5), math.floor(y + 0.5),
                          dx, dy, count, button, pace, top, height))
        AwaitAnswer(name, 'done')
    end
end
)lua";

class AskedPointer : public AskedSteps
{
public:
    AskedPointer() : AskedSteps("hand", "done") {}

    // Makes each drag the report asks for once, then leaves "<name>.done" in the folder the
    // driver watches.
    void DragAsked(qint64 pid, const std::string& reportPath, const std::string& folder)
    {
        DoAsked(pid, reportPath, folder, [this](std::istream& arguments) {
            int x = 0, y = 0, dx = 0, dy = 0, count = 0, button = 0, pace = 0, top = 0, height = 0;
            if (!(arguments >> x >> y >> dx >> dy >> count >> button >> pace >> top >> height))
                return false;
            Drag(x, y + MenuBar(top, height), dx, dy, count, static_cast<uint8_t>(button), pace);
            return true;
        });
    }

private:
    // The window's interface starts below its menu bar, which the view's rectangle does not
    // count: the view reaches the window's bottom.
    int MenuBar(int viewTop, int viewHeight) { return window.Height() - (viewTop + viewHeight); }

    void Drag(int x, int y, int dx, int dy, int count, uint8_t button, int pace)
    {
        // The pointer comes to the press point from aside, so the view hears it enter first.
        window.MovePointerTo(x + 1, y);
        Settle();
        window.MovePointerTo(x, y);
        Settle();
        // As a hand does, the moves follow the press at once and the release the last move.
        const bool pressing = button != 0;
        if (pressing)
            window.SetButton(button, true);
        for (int i = 1; i <= count; ++i)
        {
            if (pace > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pace));
            window.MovePointerTo(x + dx * i, y + dy * i);
        }
        if (pace > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pace));
        if (pressing)
            window.SetButton(button, false);
        Settle();
    }

    // Time for the program to take what came so far as separate events.
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }
};

} // namespace Testing
} // namespace VARO
