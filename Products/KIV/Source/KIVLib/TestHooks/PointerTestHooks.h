#pragma once

struct luaL_Reg;

namespace VARO {

// The building view's pointer as a script drives it: "MovePointer", "ClickPointer",
// "PressPointer" and "ReleasePointer" of a SceneControl, in the view's coordinates. Each
// takes the window's own route through the control manager, as a user's pointer does.
class PointerTestHooks
{
public:
    static const luaL_Reg* GetFunctions();
};

} // namespace VARO
