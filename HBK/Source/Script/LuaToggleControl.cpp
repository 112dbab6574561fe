/*
 * Lets scripts create, read and flip a toggle button, and ties the button's position to a
 * connected command. A change of the toggle comes in through OnToggledOn or OnToggledOff and meets
 * in Toggled, which tells the script first and the command second. A change of the command comes
 * in through OnCommandToggled, and FollowCommand takes over the command's flag when either side is
 * newly attached. The toggle pointer is the shared state: it is set in AttachToControl, cleared in
 * DetachFromControl, and null on a control that is no toggle.
 */
#include "Script/LuaToggleControl.h"

#include "Base/Command.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaEvent.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/ToggleControl.h"

namespace VARO {

namespace {

// The position in this array is the offset that Load adds to StateCount, so the order carries
// meaning.
const char* const kToggledStateElements[ButtonControl::StateCount] = {"ToggledUp", "ToggledOver",
                                                                      "ToggledDown", "ToggledDisabled"};

int CreateToggleControl(lua_State* state)
{
    GetUnboundSelf(state);
    ControlManager* manager = static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    const RefPointer<ToggleControl> control = Make<ToggleControl>(manager);
    control->OnCreate();
    const RefPointer<LuaToggleControl> binding = Make<LuaToggleControl>();
    LuaControl::CompleteCreate(state, binding.Get(), control.Get());
    // The third argument is the starting position, off when absent. It is applied after
    // CompleteCreate, and only if the binding ended up on this very control.
    if (binding->GetToggle() == control.Get())
        control->SetToggled(lua_toboolean(state, 3) != 0);
    return 0;
}

int GetToggledToggleControl(lua_State* state)
{
    lua_pushboolean(state, LuaToggleControl::CheckSelf(state, 1)->GetToggle()->GetToggled());
    return 1;
}

int ToggleToggleControl(lua_State* state)
{
    ToggleControl* toggle = LuaToggleControl::CheckSelf(state, 1)->GetToggle();
    // Toggle() and Toggle(nil) flip the position; Toggle(false) is an explicit off.
    const bool on = lua_isnoneornil(state, 2) ? !toggle->GetToggled() : LuaCheckBoolean(state, 2);
    toggle->SetToggled(on);
    return 0;
}

const luaL_Reg toggleControlMethods[] = {
    {"GetToggled", GetToggledToggleControl},
    {"Toggle", ToggleToggleControl},
    {nullptr, nullptr},
};

const luaL_Reg toggleControlCreateFunction[] = {
    {"Create", CreateToggleControl},
    {nullptr, nullptr},
};

} // namespace

void LuaToggleControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "ToggleControl", "Control", toggleControlMethods);
    // Create receives the manager as upvalue 1, a bare pointer, so the manager must live as long
    // as scripts can call Create.
    lua_pushlightuserdata(state->GetCState(), manager);
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(toggleControlCreateFunction, &upvalue, 1);
}

LuaToggleControl* LuaToggleControl::CheckSelf(lua_State* state, int index)
{
    BindableLuaObject* bound = GetBoundObject(state, index);
    auto* binding = dynamic_cast<LuaToggleControl*>(bound);
    // Once this check has passed, GetToggle is not null, which is why the script functions use it
    // unchecked.
    if (binding == nullptr || binding->GetToggle() == nullptr)
        LuaArgTypeError(state, index, bound != nullptr ? typeid(*bound).name() : nullptr,
                        typeid(ToggleControl).name());
    return binding;
}

void LuaToggleControl::FinalRelease()
{
    // The base stops observing through DisconnectAll.
    LuaButtonControl::FinalRelease();
}

void LuaToggleControl::Load(const XMLDOMNode& node, LoadContext& context)
{
    const RefPointer<LuaToggleControl> keepAlive(this);
    LuaButtonControl::Load(node, context);
    // Only a toggle has the four looks while on.
    if (toggle == nullptr)
        return;
    for (u32 index = 0; index < ButtonControl::StateCount; ++index)
        ReadStateDescription(static_cast<int>(ButtonControl::StateCount + index),
                             kToggledStateElements[index], node, context);
}

void LuaToggleControl::DisconnectAll()
{
    while (!ToggleControlObserver::GetSubjects().IsEmpty())
        ToggleControlObserver::Disconnect(ToggleControlObserver::GetSubjects().GetLast());
    LuaButtonControl::DisconnectAll();
}

void LuaToggleControl::DefineEventHandlers(const XMLDOMNode& node, LoadContext& context)
{
    LuaButtonControl::DefineEventHandlers(node, context);
    DefineEventHandler(node, "OnToggled", "toggled", context);
}

bool LuaToggleControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaButtonControl::AttachToControl(target, augmentationName))
        return false;
    toggle = dynamic_cast<ToggleControl*>(target);
    if (toggle != nullptr)
    {
        ToggleControlObserver::Connect(toggle);
        // A command connected before toggle was set could not move it through OnConnect, so its
        // flag is taken over here, with the observer already in place.
        FollowCommand();
    }
    return true;
}

void LuaToggleControl::DetachFromControl()
{
    if (toggle != nullptr)
        ToggleControlObserver::Disconnect(toggle);
    // Cleared before the base detaches, so that a late toggle or command notice finds null and is
    // ignored.
    toggle = nullptr;
    LuaButtonControl::DetachFromControl();
}

void LuaToggleControl::FollowCommand()
{
    if (toggle == nullptr)
        return;
    if (Command* command = GetCommand())
        toggle->SetToggled(command->GetToggled());
}

void LuaToggleControl::OnConnect(Command* command)
{
    LuaButtonControl::OnConnect(command);
    FollowCommand();
}

void LuaToggleControl::OnCommandToggled(bool toggled)
{
    if (toggle != nullptr)
        toggle->SetToggled(toggled);
}

void LuaToggleControl::OnToggledOn(ToggleControl* sender)
{
    Toggled(sender, true);
}

void LuaToggleControl::OnToggledOff(ToggleControl* sender)
{
    Toggled(sender, false);
}

void LuaToggleControl::Toggled(ToggleControl* sender, bool on)
{
    if (sender != toggle || toggle == nullptr)
        return;
    // The handler may drop the last reference to this binding. The command is fetched only after
    // the event, because the script may have changed it.
    const RefPointer<LuaToggleControl> keepAlive(this);
    CallBoundLuaEvent(this, "OnToggled", [on](LuaCall& call) { call.PushBoolean(on); });
    if (Command* command = GetCommand())
    {
        const RefPointer<Command> keepCommand(command);
        command->SetToggled(on);
    }
}

} // namespace VARO
