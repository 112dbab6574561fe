#pragma once

#include "AskedSteps.h"

#include <istream>
#include <string>

// Keys that a driver script asks the test to type into the program's window, as the X server
// delivers typed keys; no pointer moves or clicks first.

namespace VARO {
namespace Testing {

// The driver's step Type(name, keycode, modifiers): reports "type <name> <keycode> <modifiers>"
// and holds the steps until the test has typed the key. It uses the building driver's Say and
// AwaitAnswer.
inline constexpr const char* kTypeStepHelper = R"lua(
local function Type(name, keycode, modifiers)
    return function()
        Say(string.format('type %s %d %d', name, keycode, modifiers))
        AwaitAnswer(name, 'typed')
    end
end
)lua";

class AskedKeys : public AskedSteps
{
public:
    AskedKeys() : AskedSteps("type", "typed") {}

    // Types each key the report asks for once, then leaves "<name>.typed" in the folder the
    // driver watches.
    void TypeAsked(qint64 pid, const std::string& reportPath, const std::string& folder)
    {
        DoAsked(pid, reportPath, folder, [this](std::istream& arguments) {
            int keycode = 0;
            int modifiers = 0;
            if (!(arguments >> keycode >> modifiers))
                return false;
            window.TypeKey(static_cast<xcb_keycode_t>(keycode), static_cast<uint16_t>(modifiers));
            return true;
        });
    }
};

} // namespace Testing
} // namespace VARO
