// A layout file as scripts use it: every top-level element is made as an
// object under a control of the window and loaded, with its controls,
// anchors, images, fonts, masks, buttons, toggles, sliders, containers,
// radio groups and augmentations. Layout code runs on an instruction budget.
// Whatever the file says, no binding is left on a control once the script
// state is gone.

#include "Base/RefPointer.h"
#include "Platform/Qt/Window.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaArrayLayoutControl.h"
#include "Script/LuaButtonControl.h"
#include "Script/LuaCall.h"
#include "Script/LuaCommand.h"
#include "Script/LuaControl.h"
#include "Script/LuaControlAugmentation.h"
#include "Script/LuaControlManagerObserver.h"
#include "Script/LuaDragAugmentation.h"
#include "Script/LuaKitBindings.h"
#include "Script/LuaLayout.h"
#include "Script/LuaMatrixLayoutControl.h"
#include "Script/LuaPopupAugmentation.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaSaveRectAugmentation.h"
#include "Script/LuaStandardTextTooltipAugmentation.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "Script/LuaTooltipAugmentation.h"
#include "Script/LuaValueConversions.h"
#include "Support/FuzzTarget.h"
#include "UI/Control.h"
#include "UI/ControlManager.h"

#include <string>

using namespace VARO;

namespace {

constexpr int kInstructionBudget = 200000;
constexpr u32 kMaximumLayouts = 32;

// Layout code that runs too long ends with an error.
void StopLongScripts(lua_State* state, lua_Debug*)
{
    luaL_error(state, "instruction budget spent");
}

void RegisterControlClasses(LuaPlus::LuaState* state, const XMLDOMNode& layouts, ControlManager* manager)
{
    LuaLayout::RegisterLuaClass(state, layouts);
    LuaControl::RegisterLuaClass(state, manager);
    LuaButtonControl::RegisterLuaClass(state, manager);
    LuaMatrixLayoutControl::RegisterLuaClass(state, manager);
    LuaArrayLayoutControl::RegisterLuaClass(state, manager);
    LuaControlManagerObserver::RegisterLuaClass(state, manager);
    LuaControlAugmentation::RegisterLuaClass(state);
    LuaDragAugmentation::RegisterLuaClass(state);
    LuaSaveRectAugmentation::RegisterLuaClass(state);
    LuaPopupAugmentation::RegisterLuaClass(state);
    LuaTooltipAugmentation::RegisterLuaClass(state);
    LuaStandardTextTooltipAugmentation::RegisterLuaClass(state);
    LuaCommand::RegisterLuaClass(state);
    RegisterLuaKitBindings(state, manager, layouts);
}

bool AnyControlKeepsABinding(Control* control)
{
    RefPointer<ControlAugmentation> binding;
    if (control->GetAugmentation(String(LuaControl::AugmentationName), binding))
        return true;
    for (Control* child = control->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    {
        if (AnyControlKeepsABinding(child))
            return true;
    }
    return false;
}

// The handles go before the state does.
void MakeEveryLayout(LuaPlus::LuaState* state, const XMLDOMNode& layouts)
{
    const LuaPlus::LuaObject make = state->GetGlobal("MakeFromLayout");
    u32 made = 0;
    for (const RefPointer<XMLDOMNode>& layout : layouts.GetChildren())
    {
        if (++made > kMaximumLayouts)
            break;
        LuaCall call(make);
        LuaCallPushString(call, layout->GetName());
        call.Call(0);
    }
}

} // namespace

KIVMAKER_FUZZ_TARGET(LuaControlLayoutFuzzer)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RefPointer<XMLDOM> layouts = Make<XMLDOM>();
    if (!layouts->Parse(AString(text.c_str())))
        return;
    const RefPointer<Window> window = Make<Window>();
    const RefPointer<ControlManager> manager = Make<ControlManager>(window.Get());
    if (!manager->Initialize())
        return;

    LuaPlus::LuaState* state = CreateLuaState();
    lua_sethook(state->GetCState(), StopLongScripts, LUA_MASKCOUNT, kInstructionBudget);
    RegisterControlClasses(state, *layouts, manager.Get());
    state->GetGlobals().SetObject("root",
                                  LuaControl::CreateLuaObjectForControl(state, manager->GetBackground()));
    LuaDoString(state, "function MakeFromLayout(name) Layout.NewFromLayout(Control, root, name, name) end");
    MakeEveryLayout(state, *layouts);
    LuaPlus::LuaState::Destroy(state);

    Fuzz::Check(!AnyControlKeepsABinding(manager->GetBackground()), "no binding outlives the script state");
    manager->FinalRelease();
}
