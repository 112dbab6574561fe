#include "KIVLib/TestHooks/PointerTestHooks.h"

#include "Base/Key.h"
#include "KIVLib/TestHooks/SceneControlArgument.h"
#include "Platform/Qt/OpenGLWindow.h"
#include "Script/LuaState.h"
#include "UI/ControlManager.h"

#include <chrono>

namespace VARO {

namespace {

// The view's point (x, y) in the manager's root coordinates, where the window's pointer
// events arrive.
Vector2 CheckViewPointInRoot(lua_State* state, BrickConnectSceneControl* view)
{
    const Vector2 local(static_cast<float>(luaL_checknumber(state, 2)), static_cast<float>(luaL_checknumber(state, 3)));
    return view->GetAbsolutePosition() + local;
}

ControlManager* CheckManagerOfView(lua_State* state, BrickConnectSceneControl* view)
{
    ControlManager* manager = view->GetManager();
    if (manager == nullptr)
        luaL_error(state, "the view has no control manager");
    return manager;
}

int MovePointer(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControlArgument(state);
    const Vector2 point = CheckViewPointInRoot(state, view);
    CheckManagerOfView(state, view)->OnMouseMove(point);
    return 0;
}

// The button of a pointer call: 0 primary (the default), 1 secondary.
u32 OptionalButton(lua_State* state, int index)
{
    const lua_Number button = luaL_optnumber(state, index, 0);
    if (button != 0 && button != 1)
        luaL_argerror(state, index, "the button is 0 (primary) or 1 (secondary)");
    return static_cast<u32>(button);
}

// Modifier keys held from here on, told to the manager as the window tells it: each change
// as the press or release of its key, carrying the new modifiers.
void HoldModifiers(ControlManager* manager, u32 held)
{
    static const struct
    {
        u32 modifier;
        Key key;
    } keys[] = {{KeyModifierShift, Key::Shift}, {KeyModifierCommand, Key::MacCommand}, {KeyModifierOption, Key::Alt}};
    for (const auto& row : keys)
    {
        const u32 before = manager->GetModifiers();
        if ((before & row.modifier) == (held & row.modifier))
            continue;
        const u32 after = (before & ~row.modifier) | (held & row.modifier);
        if (held & row.modifier)
            manager->OnKeyDown(row.key, after, false);
        else
            manager->OnKeyUp(row.key, after);
    }
}

// (x, y [, button [, modifiers]]): modifiers are the keys held from the press to the release.
u32 OptionalModifiers(lua_State* state, int index)
{
    return static_cast<u32>(luaL_optnumber(state, index, 0));
}

// Where a press went down, for the release that ends it.
struct PointerPress
{
    ControlManager* manager;
    Vector2 point;
    u32 button;
};

PointerPress PressAtArguments(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControlArgument(state);
    const Vector2 point = CheckViewPointInRoot(state, view);
    const u32 button = OptionalButton(state, 4);
    const u32 modifiers = OptionalModifiers(state, 5);
    ControlManager* manager = CheckManagerOfView(state, view);
    HoldModifiers(manager, modifiers);
    manager->OnMouseMove(point);
    manager->OnMouseDown(point, button);
    return {manager, point, button};
}

int ClickPointer(lua_State* state)
{
    const PointerPress press = PressAtArguments(state);
    press.manager->OnMouseUp(press.point, press.button);
    HoldModifiers(press.manager, 0);
    return 0;
}

// A drag is a press, moves, and a release.
int PressPointer(lua_State* state)
{
    PressAtArguments(state);
    return 0;
}

int ReleasePointer(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControlArgument(state);
    const Vector2 point = CheckViewPointInRoot(state, view);
    const u32 button = OptionalButton(state, 4);
    ControlManager* manager = CheckManagerOfView(state, view);
    manager->OnMouseMove(point);
    manager->OnMouseUp(point, button);
    HoldModifiers(manager, 0);
    return 0;
}

// The frames the window has shown so far and the seconds of a monotonic clock, for a driver
// that measures how smoothly the view turns.
int GetPresentedFrames(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControlArgument(state);
    const auto* window = dynamic_cast<const OpenGLWindow*>(CheckManagerOfView(state, view)->GetWindow());
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    lua_pushnumber(state, window != nullptr ? static_cast<lua_Number>(window->GetPresentedFrameCount()) : 0);
    lua_pushnumber(state, std::chrono::duration<lua_Number>(now).count());
    return 2;
}

const luaL_Reg pointerFunctions[] = {
    {"MovePointer", MovePointer},
    {"ClickPointer", ClickPointer},
    {"PressPointer", PressPointer},
    {"ReleasePointer", ReleasePointer},
    {"GetPresentedFrames", GetPresentedFrames},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* PointerTestHooks::GetFunctions()
{
    return pointerFunctions;
}

} // namespace VARO
