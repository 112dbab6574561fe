/*
 * Makes array layout controls usable from Lua as the class "ArrayControl", derived from "Control".
 * The functions in the method table resolve their first argument to the native control, read any
 * further arguments and forward the call, while two creation paths join a new binding to a
 * control. The binding keeps a plain pointer to that control, set on attaching and cleared on
 * detaching, and both the script functions and the XML loading work through it.
 */
#include "Script/LuaArrayLayoutControl.h"

#include "Base/ValueText.h"
#include "Script/LuaArgumentErrors.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/ArrayLayoutControl.h"

namespace VARO {

namespace {

// Modes 0 to 2 are accepted; SetAutoSizeMode refuses anything from this value on.
constexpr u32 kAutoSizeModeCount = 3;

int Create(lua_State* state)
{
    LuaPlus::LuaObject self = GetUnboundSelf(state);
    // The manager is the upvalue that RegisterLuaClass attached to this function, so Create
    // depends on being registered there.
    ControlManager* manager = static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    // Local references hold the control and the binding while CompleteCreate ties them together.
    const RefPointer<ArrayLayoutControl> control = Make<ArrayLayoutControl>(manager);
    const RefPointer<LuaArrayLayoutControl> binding = Make<LuaArrayLayoutControl>();
    LuaControl::CompleteCreate(state, binding.Get(), control.Get());
    return 0;
}

int GetColumnMode(lua_State* state)
{
    lua_pushboolean(state, LuaArrayLayoutControl::CheckSelf(state, 1)->GetColumnMode());
    return 1;
}

int SetColumnMode(lua_State* state)
{
    ArrayLayoutControl* array = LuaArrayLayoutControl::CheckSelf(state, 1);
    // True is the default, so a call without the argument switches the mode on.
    array->SetColumnMode(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetAutoSizeMode(lua_State* state)
{
    // Scripts learn only whether auto sizing is on, while the setter takes a number; the value
    // read here does not tell which mode was set.
    lua_pushboolean(state, LuaArrayLayoutControl::CheckSelf(state, 1)->GetAutoSizeMode() !=
                               ArrayLayoutControl::AutoSizeOff);
    return 1;
}

int SetAutoSizeMode(lua_State* state)
{
    ArrayLayoutControl* array = LuaArrayLayoutControl::CheckSelf(state, 1);
    // The cast to unsigned turns -1 into 4294967295, so the single comparison below refuses it
    // along with numbers that are too large.
    const u32 mode = static_cast<u32>(luaL_optinteger(state, 2, ArrayLayoutControl::AutoSizeSingle));
    if (mode >= kAutoSizeModeCount)
        LuaArgError(state, 2, "invalid auto size mode");
    array->SetAutoSizeMode(mode);
    return 0;
}

int GetReverseMode(lua_State* state)
{
    lua_pushboolean(state, LuaArrayLayoutControl::CheckSelf(state, 1)->GetReverseMode());
    return 1;
}

int SetReverseMode(lua_State* state)
{
    ArrayLayoutControl* array = LuaArrayLayoutControl::CheckSelf(state, 1);
    array->SetReverseMode(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetSpacing(lua_State* state)
{
    lua_pushnumber(state, LuaArrayLayoutControl::CheckSelf(state, 1)->GetSpacing());
    return 1;
}

int SetSpacing(lua_State* state)
{
    ArrayLayoutControl* array = LuaArrayLayoutControl::CheckSelf(state, 1);
    array->SetSpacing(static_cast<float>(luaL_optnumber(state, 2, 0)));
    return 0;
}

int GetNumberOfControls(lua_State* state)
{
    lua_pushnumber(state, LuaArrayLayoutControl::CheckSelf(state, 1)->GetNumberOfControls());
    return 1;
}

int AddControl(lua_State* state)
{
    ArrayLayoutControl* array = LuaArrayLayoutControl::CheckSelf(state, 1);
    array->AddControl(LuaControl::CheckBoundControlArg(state, 2));
    return 0;
}

int InsertControl(lua_State* state)
{
    ArrayLayoutControl* array = LuaArrayLayoutControl::CheckSelf(state, 1);
    Control* control = LuaControl::CheckBoundControlArg(state, 2);
    // The index is required, and it is checked before the array changes. With three controls in
    // the array, -1 becomes 3.
    const lua_Integer index = luaL_checkinteger(state, 3);
    // A negative index appends, as one past the end does.
    array->InsertControl(control, index < 0 ? array->GetNumberOfControls() : static_cast<u32>(index));
    return 0;
}

int RemoveControl(lua_State* state)
{
    ArrayLayoutControl* array = LuaArrayLayoutControl::CheckSelf(state, 1);
    array->RemoveControl(LuaControl::CheckBoundControlArg(state, 2));
    return 0;
}

int RemoveControls(lua_State* state)
{
    LuaArrayLayoutControl::CheckSelf(state, 1)->RemoveControls();
    return 0;
}

// The null pair is the usual end mark of a luaL_Reg list, so new entries go before it.
const luaL_Reg methods[] = {
    {"GetColumnMode", GetColumnMode},
    {"SetColumnMode", SetColumnMode},
    {"GetAutoSizeMode", GetAutoSizeMode},
    {"SetAutoSizeMode", SetAutoSizeMode},
    {"GetReverseMode", GetReverseMode},
    {"SetReverseMode", SetReverseMode},
    {"GetSpacing", GetSpacing},
    {"SetSpacing", SetSpacing},
    {"GetNumberOfControls", GetNumberOfControls},
    {"AddControl", AddControl},
    {"InsertControl", InsertControl},
    {"RemoveControl", RemoveControl},
    {"RemoveControls", RemoveControls},
    {nullptr, nullptr},
};

// Kept apart from the methods because this function is registered with the manager as its upvalue.
const luaL_Reg createFunction[] = {
    {"Create", Create},
    {nullptr, nullptr},
};

// Compares addresses one by one, so the cost grows with the number of controls laid out.
bool IsLaidOut(const ArrayLayoutControl& array, const Control* control)
{
    for (auto it = array.GetControlsBegin(); it != array.GetControlsEnd(); ++it)
    {
        if (it->Get() == control)
            return true;
    }
    return false;
}

} // namespace

void LuaArrayLayoutControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager)
{
    // The namespace is written out because the member function of the same name would otherwise
    // hide the one meant.
    LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "ArrayControl", "Control", methods);
    lua_pushlightuserdata(state->GetCState(), manager);
    // Built from the top of the stack before the pop, which then brings the stack back to its
    // earlier height.
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(createFunction, &upvalue, 1);
}

LuaPlus::LuaObject LuaArrayLayoutControl::CreateLuaObject(LuaPlus::LuaState* state,
                                                          ArrayLayoutControl* control)
{
    LuaPlus::LuaObject table = NewLuaInstance(state, "ArrayControl");
    const RefPointer<LuaArrayLayoutControl> binding = Make<LuaArrayLayoutControl>();
    // The tests run left to right, so BindToControl is never reached with a null control or
    // without a table. A failure in any of them returns an empty object, and the new binding goes
    // with its local reference.
    if (!table.IsTable() || control == nullptr || !BindToControl(binding.Get(), control, table))
        return LuaPlus::LuaObject();
    return table;
}

ArrayLayoutControl* LuaArrayLayoutControl::CheckSelf(lua_State* state, int index)
{
    // The pointer is read from the binding at each call, so after a detach the lookup yields null
    // instead of the former control's address.
    return LuaCheckBoundNative<ArrayLayoutControl, LuaArrayLayoutControl>(
        state, index, [](LuaArrayLayoutControl& binding) { return binding.array; });
}

void LuaArrayLayoutControl::Load(const XMLDOMNode& node, LoadContext& context)
{
    // Keeps the binding alive to the end of the function, since its members are still read after
    // calls that may drop other references to it.
    const RefPointer<LuaArrayLayoutControl> keepAlive(this);
    String value;
    u32 mode = 0;
    u32 pos = 0;
    // This attribute is applied before the base class loads, the others after it. A missing or
    // unreadable value leaves the mode as it was.
    if (array != nullptr && node.GetAttribute("autoSizeMode", value) &&
        ArrayLayoutControl::ParseAutoSizeMode(mode, value, pos))
        array->SetAutoSizeMode(mode);
    LuaControl::Load(node, context);
    // Tested again because the binding may have been detached during the base class's loading,
    // which sets the pointer to null.
    if (array == nullptr)
        return;
    // `flag` is used only right after a successful conversion, so a value left from one attribute
    // never reaches the next setter.
    bool flag = false;
    if (node.GetAttribute("columnMode", value) && FromString(flag, value))
        array->SetColumnMode(flag);
    if (node.GetAttribute("reverseMode", value) && FromString(flag, value))
        array->SetReverseMode(flag);
    float spacing = 0.0f;
    if (node.GetAttribute("spacing", value) && FromString(spacing, value))
        array->SetSpacing(spacing);
    for (Control* laidOut : CreateContentControls(node, context))
    {
        // The pointer is tested on every pass in case adding a control detached the binding.
        // Controls already in the array are skipped, so none is added twice here.
        if (array != nullptr && !IsLaidOut(*array, laidOut))
            array->AddControl(laidOut);
    }
}

bool LuaArrayLayoutControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    // A target of another type still attaches successfully but leaves `array` null, and Load then
    // skips everything specific to arrays.
    array = dynamic_cast<ArrayLayoutControl*>(target);
    return true;
}

void LuaArrayLayoutControl::DetachFromControl()
{
    // Cleared before the base class detaches, so nothing run from there can reach the control
    // through this pointer.
    array = nullptr;
    LuaControl::DetachFromControl();
}

} // namespace VARO
