/*
 * Ties a mode to its script table. Attaching casts the control to a Mode and observes it, so that
 * entering and leaving the mode call OnEnter and OnExit on the table, while the Lua functions
 * query the mode directly. Detaching, disconnecting and the final release stop the observation
 * before the base class does its own part.
 */
#include "KIVLib/Modes/LuaMode.h"

#include "Base/Menu.h"
#include "KIVLib/Modes/Mode.h"
#include "Resources/XMLDOMNode.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaMethods.h"
#include "Script/MenuFromLayout.h"

namespace VARO {

namespace {

Mode* CheckMode(lua_State* state, int index)
{
    return LuaCheckBoundNative<Mode, LuaMode>(state, index, [](LuaMode& binding) { return binding.GetMode(); });
}

int IsCurrent(lua_State* state)
{
    lua_pushboolean(state, CheckMode(state, 1)->IsCurrent() ? 1 : 0);
    return 1;
}

int CanEnter(lua_State* state)
{
    lua_pushboolean(state, CheckMode(state, 1)->CanEnter() ? 1 : 0);
    return 1;
}

int CanExit(lua_State* state)
{
    lua_pushboolean(state, CheckMode(state, 1)->CanExit() ? 1 : 0);
    return 1;
}

const luaL_Reg modeMethods[] = {
    {"IsCurrent", IsCurrent},
    {"CanEnter", CanEnter},
    {"CanExit", CanExit},
    {nullptr, nullptr},
};

} // namespace

void LuaMode::RegisterLuaClass(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "Mode", "Control", modeMethods);
    MakeLuaClassNotCreatable(classTable);
}

void LuaMode::FinalRelease()
{
    StopObservingMode();
    LuaControl::FinalRelease();
}

void LuaMode::DisconnectAll()
{
    StopObservingMode();
    LuaControl::DisconnectAll();
}

// The menu is read before the rest of the node.
void LuaMode::ReadControlProperties(const XMLDOMNode& node, LoadContext& context)
{
    LuaControl::ReadControlProperties(node, context);
    const XMLDOMNode* menuNode = node.FindChild(String("Menu"));
    // Without a Menu node or an attached mode nothing is built, and a mode keeps the menu it
    // already has.
    if (!menuNode || !mode)
        return;
    RefPointer<Menu> menu;
    const LuaPlus::LuaObject& scope = context.GetCurrentObject();
    if (CreateMenuFromLayout(context.GetLuaState(), *menuNode, menu, &scope))
        mode->SetMenu(menu.Get());
}

bool LuaMode::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    mode = dynamic_cast<Mode*>(target);
    // Attaching again to the mode already observed keeps the connection. Two nulls also match: a
    // control that is no mode, with nothing observed so far, is done here.
    if (ModeObserver::GetSubject() == mode)
        return true;
    StopObservingMode();
    // A control that is no mode has nothing to observe.
    if (mode)
        ModeObserver::Connect(mode);
    return true;
}

void LuaMode::DetachFromControl()
{
    StopObservingMode();
    mode = nullptr;
    LuaControl::DetachFromControl();
}

void LuaMode::StopObservingMode()
{
    // Several teardown paths lead here, one after another for the same object, so only a subject
    // that is still connected is let go.
    if (ModeObserver::GetSubject())
        ModeObserver::Disconnect();
}

void LuaMode::OnModeEntered(Mode* entered)
{
    // After a detach the stored mode is null, so a late notification no longer reaches the table.
    if (entered == mode)
        CallBoundLuaMethod(this, "OnEnter", false, 0);
}

void LuaMode::OnModeExited(Mode* exited)
{
    if (exited == mode)
        CallBoundLuaMethod(this, "OnExit", false, 0);
}

} // namespace VARO
