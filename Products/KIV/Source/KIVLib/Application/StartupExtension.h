#pragma once

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// What a build of the program adds to its start-up. The shipped program adds nothing; the
// test executable adds the hooks through which process tests drive and read it.
class StartupExtension
{
public:
    virtual ~StartupExtension() = default;

    // The first thing the start-up does, before any window, alert or panel.
    virtual void Start() = 0;
    // Once the interface's script state knows every class and the table "KIV", before the
    // interface's scripts run.
    virtual void PublishToScripts(LuaPlus::LuaState& state) = 0;
};

} // namespace VARO
