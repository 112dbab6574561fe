#pragma once

#include "Base/Types.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class StartupExtension;

// The one place where a build of the program adds to the start-up: filled before the
// start-up begins, read by the start-up. The shipped program leaves it empty.
class StartupExtensions
{
public:
    // Adds what the program being linked brings, before its start-up: each program defines
    // this once (the shipped program adds nothing, the test executable its hooks).
    static void AddProgramExtensions();

    // The extension lives as long as the program.
    static void Add(StartupExtension& extension);
    static u32 GetCount();

    static void StartAll();
    static void PublishAllToScripts(LuaPlus::LuaState& state);
};

} // namespace VARO
