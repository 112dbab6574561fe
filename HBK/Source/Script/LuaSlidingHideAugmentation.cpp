/*
 * Lets scripts create the sliding show and hide: Create binds a new native augmentation to the
 * script's table and then, when a control is passed, attaches it to that control under the default
 * name. Unbinding runs the other way, taking the object off its control before the script side is
 * dropped.
 */
#include "Script/LuaSlidingHideAugmentation.h"

#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaControl.h"

namespace VARO {

namespace {

// The table is bound before argument 2 is checked, so a wrong control
// leaves a bound augmentation that is attached to nothing.
int CreateSlidingHideAugmentation(lua_State* state)
{
    GetUnboundSelf(state);
    {
        const RefPointer<LuaSlidingHideAugmentation> augmentation = Make<LuaSlidingHideAugmentation>();
        LuaControlAugmentation::BindSelf(state, augmentation.Get());
    }
    if (lua_isnoneornil(state, 2))
        return 0;
    Control* control = LuaControl::CheckBoundControlArg(state, 2);
    // The block above has given up its own reference, so the object is looked up again through the
    // table.
    auto* augmentation = dynamic_cast<LuaSlidingHideAugmentation*>(GetBoundObject(state, 1));
    if (augmentation != nullptr)
        augmentation->Attach(control, String(SlidingHideAugmentation::DefaultName));
    return 0;
}

const luaL_Reg slidingHideAugmentationMethods[] = {
    {"Create", CreateSlidingHideAugmentation},
    {nullptr, nullptr},
};

} // namespace

void LuaSlidingHideAugmentation::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "SlidingHideAugmentation", "ControlAugmentation",
                           slidingHideAugmentationMethods);
}

void LuaSlidingHideAugmentation::OnUnbind()
{
    // Holds the object until the method ends, so neither step below can delete it halfway.
    const RefPointer<LuaSlidingHideAugmentation> keepAlive(this);
    SlidingHideAugmentation::Detach();
    LuaControlAugmentation::OnUnbind();
}

void LuaSlidingHideAugmentation::FinalRelease()
{
    SlidingHideAugmentation::FinalRelease();
}

} // namespace VARO
