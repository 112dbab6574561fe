#pragma once

#include "ProgramWindow.h"
#include "ScriptedProgramRun.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

// Keys that a driver script asks the test to type into the program's window, as the X server
// delivers typed keys; no pointer moves or clicks first.

namespace VARO {
namespace Testing {

// The driver's step Type(name, keycode, modifiers): reports "type <name> <keycode> <modifiers>"
// and holds the steps until the test has typed the key. It uses the building driver's Say,
// SNAPSHOTS and resumeWhen.
inline constexpr const char* kTypeStepHelper = R"lua(
local function Type(name, keycode, modifiers)
    return function()
        Say(string.format('type %s %d %d', name, keycode, modifiers))
        resumeWhen = function()
            local file = io.open(SNAPSHOTS .. '/' .. name .. '.typed', 'r')
            if file then file:close() end
            return file ~= nil
        end
    end
end
)lua";

class AskedKeys
{
public:
    // Types each key the report asks for once, then leaves "<name>.typed" in the folder the
    // driver watches.
    void TypeAsked(qint64 pid, const std::string& reportPath, const std::string& folder)
    {
        std::istringstream lines(ReadWholeFile(reportPath));
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string word;
            std::string name;
            int keycode = 0;
            int modifiers = 0;
            if (!(words >> word >> name >> keycode >> modifiers) || word != "type" || typed.count(name) != 0 ||
                !window.Find(pid))
                continue;
            window.TypeKey(static_cast<xcb_keycode_t>(keycode), static_cast<uint16_t>(modifiers));
            typed.insert(name);
            std::ofstream(folder + "/" + name + ".typed") << "typed\n";
        }
    }

    // For the next run of the program.
    void Forget()
    {
        typed.clear();
        window.Forget();
    }

private:
    ProgramWindow window;
    std::set<std::string> typed;
};

} // namespace Testing
} // namespace VARO
