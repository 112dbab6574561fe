/*
 * Offers the click sound to scripts as a control augmentation. Registration stores the sound as an
 * upvalue of Create, which makes the augmentation, binds it to the script's table and then
 * attaches it to the control; unbinding detaches it again.
 */
#include "Script/LuaButtonSoundAugmentation.h"

#include "Script/LuaClasses.h"
#include "Script/LuaState.h"

namespace VARO {

namespace {

int CreateButtonSoundAugmentation(lua_State* state)
{
    // The arguments are checked before the RefPointer exists, so a raised error skips no
    // destructor.
    Control* control = LuaControlAugmentation::CheckCreateArguments(state);
    SimpleSound* sound = static_cast<SimpleSound*>(lua_touserdata(state, lua_upvalueindex(1)));
    const RefPointer<LuaButtonSoundAugmentation> buttonSound = Make<LuaButtonSoundAugmentation>(sound);
    // Binding gives the table its own reference, so the augmentation outlives the local pointer.
    LuaControlAugmentation::BindSelf(state, buttonSound.Get());
    buttonSound->ControlAugmentationControlObserver::Attach(
        control, String(LuaButtonSoundAugmentation::AugmentationName));
    return 0;
}

const luaL_Reg buttonSoundAugmentationCreateFunction[] = {
    {"Create", CreateButtonSoundAugmentation},
    {nullptr, nullptr},
};

// Registered when there is no sound, so scripts can make the same calls without a null sound
// reaching the constructor.
const luaL_Reg inertFunctions[] = {
    {"Create", LuaNoOp},     {"Layout", LuaNoOp}, {"Connect", LuaNoOp},
    {"Disconnect", LuaNoOp}, {nullptr, nullptr},
};

} // namespace

LuaButtonSoundAugmentation::LuaButtonSoundAugmentation(SimpleSound* clickSound)
    : ButtonSoundAugmentation(clickSound)
{
}

void LuaButtonSoundAugmentation::RegisterLuaClass(LuaPlus::LuaState* state, SimpleSound* clickSound)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "ButtonSoundAugmentation", "ControlAugmentation");
    if (clickSound == nullptr)
    {
        classTable.RegisterFunctions(inertFunctions);
        return;
    }
    lua_pushlightuserdata(state->GetCState(), clickSound);
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(buttonSoundAugmentationCreateFunction, &upvalue, 1);
}

void LuaButtonSoundAugmentation::OnUnbind()
{
    // Detaching may drop references to this object, so one is held until it has finished.
    const RefPointer<LuaButtonSoundAugmentation> keepAlive(this);
    ControlAugmentationControlObserver::Detach();
}

} // namespace VARO
