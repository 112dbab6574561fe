#pragma once

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// A state prepared for the program's scripts: the standard libraries, the
// panic handler, the registry tables _GarbageCollector and objectMap (weak
// values), the class Object with Destroy, New, Create, FindMember and
// CallMethod, and the globals Trace, ReleaseTrace and _ERRORREPORTER. Null
// when Lua cannot make a state; the caller destroys it with
// LuaState::Destroy. The main state and the compile states are made alike.
LuaPlus::LuaState* CreateLuaState();

} // namespace VARO
