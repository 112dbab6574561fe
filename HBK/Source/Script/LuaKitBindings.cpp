/*
 * Registers the script classes of the kit and then publishes two native objects, the window and
 * its control manager, to scripts in the table "KIV". Registration comes first because the
 * published objects use two of those classes.
 */
#include "Script/LuaKitBindings.h"

#include "Script/LuaContainerControl.h"
#include "Script/LuaControlManager.h"
#include "Script/LuaRadioGroup.h"
#include "Script/LuaSliderControl.h"
#include "Script/LuaSlidingHideAugmentation.h"
#include "Script/LuaState.h"
#include "Script/LuaTextInputControl.h"
#include "Script/LuaToggleControl.h"
#include "Script/LuaWindow.h"
#include "Script/LuaWindowControl.h"
#include "UI/ControlManager.h"

namespace VARO {

namespace {

// A native object that already has a script table keeps it, so fields that scripts stored there
// survive; only otherwise is a binding made.
template <class Binding>
LuaPlus::LuaObject ExistingOrNew(LuaPlus::LuaState* state, typename Binding::AdapteeType* native)
{
    LuaPlus::LuaObject table = FindLuaObject(state, native);
    return table.IsNil() ? Binding::GetLuaObject(state, native) : table;
}

} // namespace

void RegisterLuaKitBindings(LuaPlus::LuaState* state, ControlManager* manager, const XMLDOMNode& layouts)
{
    LuaWindow::RegisterLuaClass(state);
    LuaControlManager::RegisterLuaClass(state);
    LuaToggleControl::RegisterLuaClass(state, manager);
    LuaWindowControl::RegisterLuaClass(state, manager);
    LuaTextInputControl::RegisterLuaClass(state, manager, layouts);
    LuaContainerControl::RegisterLuaClass(state, manager);
    LuaSliderControl::RegisterLuaClass(state, manager);
    LuaRadioGroup::RegisterLuaClass(state);
    LuaSlidingHideAugmentation::RegisterLuaClass(state);

    // An existing table is reused, which keeps its other entries.
    LuaPlus::LuaObject kiv = state->GetGlobal("KIV");
    if (!kiv.IsTable())
        kiv = state->GetGlobals().CreateTable("KIV");
    kiv.SetObject("window", ExistingOrNew<LuaWindow>(state, manager->GetWindow()));
    kiv.SetObject("controlManager", ExistingOrNew<LuaControlManager>(state, manager));
}

} // namespace VARO
