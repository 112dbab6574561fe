/*
 * Holds what all brick modes share in one object kept in the registry: the control around the
 * building view, the none tool and a set of commands. Create fills the object, takes some commands
 * from the Lua tables and publishes the native ones there. The static getters look the object up
 * anew on every call and give null when there is none. Shutdown empties the object but leaves it
 * registered, so a later Create can fill it again.
 */
#include "KIVLib/Modes/BrickModeGlobalObject.h"

#include "Base/Command.h"
#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/Tools/LuaTool.h"
#include "KIVLib/Commands/HelpCommands.h"
#include "KIVLib/Modes/WhatsThisCommand.h"
#include "Script/LuaBinding.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/Control.h"

namespace VARO {

namespace {

LuaPlus::LuaState* ScriptStateBrickModeGlobalObject()
{
    const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get();
    return scripts ? scripts->GetLuaState() : nullptr;
}

// An existing table is reused, so entries that scripts have already put there survive.
LuaPlus::LuaObject ChildTable(LuaPlus::LuaObject parent, const char* name)
{
    LuaPlus::LuaObject child = parent.GetByName(name);
    return child.IsTable() ? child : parent.CreateTable(name);
}

// The native command a script value stands for: a script command, or a native command's
// adapter.
Command* CommandOfValue(const LuaPlus::LuaObject& value)
{
    BindableLuaObject* bound = GetBoundObject(value);
    if (auto* command = dynamic_cast<Command*>(bound))
        return command;
    if (auto* adapter = dynamic_cast<LuaCommandAdapter*>(bound))
        return adapter->GetAdaptee();
    return nullptr;
}

void StoreCommand(LuaPlus::LuaState* state, LuaPlus::LuaObject& table, const char* name, Command* command)
{
    // A null command leaves any entry of that name in the table as it was.
    if (command)
        table.SetObject(name, LuaCommandAdapter::GetLuaObject(state, command));
}

} // namespace

RefPointer<BrickModeGlobalObject> BrickModeGlobalObject::Find()
{
    const RefPointer<Object> found = ObjectRegistry::Get()->Find(FourCharCode(kRegistryCode));
    // An entry of another type under the same code counts as not found.
    return RefPointer<BrickModeGlobalObject>(dynamic_cast<BrickModeGlobalObject*>(found.Get()));
}

bool BrickModeGlobalObject::Create(ControlManager* manager, Control* sceneControl)
{
    RefPointer<BrickModeGlobalObject> shared = Find();
    // The shared control is the sign of a filled object. Later calls end here, and the
    // sceneControl they pass is ignored.
    if (shared && shared->sharedControl)
        return true;
    // The registry keeps its entries: after a shutdown the same object is filled again.
    const bool registered = bool(shared);
    if (!registered)
        shared = Make<BrickModeGlobalObject>();
    shared->noneTool = new BrickConnectSceneControlTool(false);
    shared->whatsThisCommand = new WhatsThisCommand();
    shared->aboutCommand = new Command(false, false);
    shared->preferencesCommand = new Command(false, false);
    // Registration is tried when the object is new and its control was made; a refilled object is
    // still in the registry.
    if (!shared->MakeSharedControl(manager, sceneControl) ||
        (!registered && !ObjectRegistry::Get()->Register(FourCharCode(kRegistryCode), shared.Get())))
    {
        // Emptying the object resets sharedControl. A half-made one left in place would make the
        // next Create report success.
        shared->Shutdown();
        return false;
    }
    shared->TakeScriptCommands();
    shared->PublishToScripts();
    return true;
}

void BrickModeGlobalObject::ShutdownShared()
{
    if (const RefPointer<BrickModeGlobalObject> shared = Find())
        shared->Shutdown();
}

bool BrickModeGlobalObject::MakeSharedControl(ControlManager* manager, Control* sceneControl)
{
    sharedControl = Make<Control>(manager);
    if (!sharedControl->Create(nullptr, nullptr, Control::StyleShown, Rect(), 0, true))
        return false;
    // The control fills its parent's height by these anchors, which leaves BrickMode::Layout to
    // decide horizontal position and width.
    sharedControl->SetAxisMarginAnchors(Control::AxisVertical, 0.0f, 0.0f, nullptr);
    // A missing scene control is accepted and leaves the shared control empty. The shared control
    // itself has no parent until a brick mode is entered.
    return !sceneControl || sceneControl->SetParent(sharedControl.Get(), nullptr);
}

// The manual and privacy-policy commands are the help commands of "KIV.commands.common".
void BrickModeGlobalObject::TakeScriptCommands()
{
    LuaPlus::LuaState* state = ScriptStateBrickModeGlobalObject();
    if (!state)
        return;
    // The help commands must be registered before the lookups below, which expect to find them in
    // the common table.
    RegisterHelpCommands(state);
    const LuaPlus::LuaObject globals = state->GetGlobals();
    openManualCommand = CommandOfValue(LuaLookup(globals, String("KIV.commands.common.openManual")));
    openPrivacyPolicyCommand =
        CommandOfValue(LuaLookup(globals, String("KIV.commands.common.openPrivacyPolicyCommand")));
    // Lua names are case-sensitive, so this "kiv" is a different global table from the "KIV" used
    // above.
    showHideCameraControlCommand =
        CommandOfValue(LuaLookup(globals, String("kiv.commands.showHideCameraControl")));
}

void BrickModeGlobalObject::PublishToScripts()
{
    LuaPlus::LuaState* state = ScriptStateBrickModeGlobalObject();
    if (!state)
        return;
    LuaPlus::LuaObject kiv = ChildTable(state->GetGlobals(), "KIV");
    LuaPlus::LuaObject tools = ChildTable(kiv, "tools");
    tools.SetObject("noneTool", LuaTool::GetLuaObject(state, noneTool.Get()));
    // Going through ChildTable keeps the help commands registered earlier in this table beside the
    // three added here.
    LuaPlus::LuaObject common = ChildTable(ChildTable(kiv, "commands"), "common");
    StoreCommand(state, common, "whatsThis", whatsThisCommand.Get());
    StoreCommand(state, common, "about", aboutCommand.Get());
    StoreCommand(state, common, "preferences", preferencesCommand.Get());
}

// The pointer is borrowed: the shared object holds the reference and drops it in Shutdown, so
// callers should ask again instead of storing the result.
Control* BrickModeGlobalObject::GetSharedControl()
{
    const RefPointer<BrickModeGlobalObject> shared = Find();
    return shared ? shared->sharedControl.Get() : nullptr;
}

BrickConnectSceneControlTool* BrickModeGlobalObject::GetNoneTool()
{
    const RefPointer<BrickModeGlobalObject> shared = Find();
    return shared ? shared->noneTool.Get() : nullptr;
}

void BrickModeGlobalObject::FinalRelease()
{
    Shutdown();
    Object::FinalRelease();
}

// This can run more than once on the same object, after a failed Create, through ShutdownShared
// and at final release; members that are already null simply stay so.
void BrickModeGlobalObject::Shutdown()
{
    openManualCommand = nullptr;
    openPrivacyPolicyCommand = nullptr;
    whatsThisCommand = nullptr;
    showHideCameraControlCommand = nullptr;
    aboutCommand = nullptr;
    preferencesCommand = nullptr;
    noneTool = nullptr;
    sharedControl = nullptr;
}

} // namespace VARO
