/*
 * Brings up the scripted interface in stages that share one script manager and its Lua state.
 * StartScriptManager has to succeed first, because the stages that touch Lua need the manager it
 * makes. QueueInterface stores the request that WaitForInterface polls, and CreateInterface then
 * calls into what the scripts defined. The quit command and the console are handed to Lua while
 * this object keeps its own references to them until Stop.
 */
#include "KIVLib/Application/InterfaceScripts.h"

#include "Base/MainUpdater.h"
#include "Base/SystemUpdater.h"
#include "Base/TraceHook.h"
#include "KIVLib/Application/ExitCommand.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Application/KIVApplicationBindings.h"
#include "KIVLib/Application/KIVScriptClasses.h"
#include "KIVLib/Application/KIVScriptTable.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "Render/OpenGLRender/Texture.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaConsole.h"
#include "Script/LuaControl.h"
#include "Script/LuaMethods.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/KIVWindowControl.h"
#include "UI/RenderControlManager.h"
#include "UI/ScrollContainerControl.h"
#include "UI/StandardTextTooltipAugmentation.h"

#include <chrono>
#include <thread>

namespace VARO {

namespace {

// The piece of the edit screen's sheet that frames every plain tooltip.
const Rect kTooltipFrame(374, 27, 381, 34);

} // namespace

InterfaceScripts::InterfaceScripts() = default;

InterfaceScripts::~InterfaceScripts()
{
    // Stop may have run already; a second call finds only null references and changes nothing.
    Stop();
}

bool InterfaceScripts::StartScriptManager(RenderControlManager* manager, SimpleSound* clickSound)
{
    scripts = Make<LuaScriptManager>(nullptr, nullptr, true);
    LuaPlus::LuaState* state = scripts->GetLuaState();
    if (state == nullptr)
        return false;
    // Made with the state: chunks of the interface may run while start-up goes on.
    CreateKIVScriptTable(state);
    RegisterKIVScriptClasses(state, manager, *scripts->GetLayouts(), clickSound);
    return true;
}

bool InterfaceScripts::QueueInterface()
{
    // The request is kept because WaitForInterface asks the manager about this very load.
    loadRequest = scripts->QueueScript(String("Scripts/KIV.xml"), nullptr, false);
    return loadRequest != nullptr;
}

void InterfaceScripts::AttachConsole(RenderControlManager* manager)
{
    if (consoleWindow)
        consoleWindow->SetParent(manager->GetBackground(), nullptr);
}

void InterfaceScripts::Stop()
{
    // The load is told to stop while the manager that runs it is still held.
    if (scripts)
        scripts->StopLoading();
    loadRequest = nullptr;
    scripts = nullptr;
    quit = nullptr;
    consoleWindow = nullptr;
    console = nullptr;
}

bool InterfaceScripts::MakeSharedTooltip(RenderControlManager* manager)
{
    KIVUtilities* utilities = KIVUtilities::Get();
    if (!utilities)
        return false;
    RefPointer<Texture> sheet =
        utilities->LoadTexture(String("Graphics/EditScreen/EditMode_Final.png"), manager->GetRender());
    return sheet && StandardTextTooltipAugmentation::CreateSharedTooltipControl(
                        manager, sheet.Get(), kTooltipFrame, Vector3(2, 3, 2), Vector3(2, 3, 2), true);
}

void InterfaceScripts::PublishCommonCommands()
{
    LuaPlus::LuaState* state = scripts->GetLuaState();
    RegisterKIVApplicationBindings(state, KIVApplication::Get());
    // The mode, print, upload and screenshot commands join "common" with their classes.
    quit = Make<ExitCommand>();
    // Looks up KIV.commands.common, so these nested tables must exist before the command is
    // published.
    LuaPlus::LuaObject common = state->GetGlobal("KIV").GetByName("commands").GetByName("common");
    common.SetObject("quit", LuaCommandAdapter::GetLuaObject(state, quit.Get()));
}

namespace {

// console:Print(text): one line in the console's output.
int PrintToConsole(lua_State* state)
{
    // The console pointer is the closure's first upvalue, put there by MakeConsole. The colon call
    // passes the console table as argument 1, so the text is argument 2, and a call without it
    // prints nothing.
    auto* target = static_cast<LuaConsole*>(lua_touserdata(state, lua_upvalueindex(1)));
    if (target && lua_gettop(state) >= 2)
        target->Print(LuaToString(state, 2));
    return 0;
}

// The function looks up the global "console" each time Do runs, so it acts on the table that
// MakeConsole publishes.
const char* const kConsoleToggle = "consoleToggle = Command:New(true)\n"
                                   "function consoleToggle:Do()\n"
                                   "\tconsole:SetVisible( not console:GetVisible() )\n"
                                   "end\n";

} // namespace

// Only developer mode has a console: it runs any typed Lua with every library open.
bool InterfaceScripts::MakeConsole(RenderControlManager* manager)
{
    // Having no console outside developer mode counts as success, not as a failed stage.
    if (!LuaConsole::IsDeveloperMode())
        return true;
    LuaPlus::LuaState* state = scripts->GetLuaState();
    RefPointer<ScrollContainerControl> scroll = Make<ScrollContainerControl>(manager);
    if (!scroll->Create(ScrollContainerControl::VerticalBar, false, nullptr))
        return false;
    console = LuaConsole::CreateForDeveloper(manager, scroll.Get(), state);
    if (!console)
        return false;
    consoleWindow = Make<KIVWindowControl>(manager);
    consoleWindow->Create(true, false);
    consoleWindow->SetCaption(String("Lua console"));
    consoleWindow->SetContent(console.Get());
    consoleWindow->SetMinimumContentSize(console->GetMinSize());
    const u32 enabledAndActive = Control::StyleEnabled | Control::StyleActive;
    // The qualified name selects Control's own Create instead of the two-argument one called
    // above. The window gets its parent later, in AttachConsole.
    if (!consoleWindow->Control::Create(nullptr, nullptr, enabledAndActive, Rect(40, 10, 400, 200), 0, true))
        return false;
    LuaPlus::LuaObject table = LuaControl::CreateLuaObjectForControl(state, consoleWindow.Get());
    if (table.IsNil())
        return false;
    lua_State* raw = state->GetCState();
    // The closure takes the console pointer off the stack as its upvalue, lua_setfield takes the
    // closure, and the final lua_pop removes the table, so the stack ends as it began. Light
    // userdata does not keep the console alive; the member "console" does.
    table.Push();
    lua_pushlightuserdata(raw, console.Get());
    lua_pushcclosure(raw, PrintToConsole, 1);
    lua_setfield(raw, -2, "Print");
    lua_pop(raw, 1);
    state->GetGlobals().SetObject("console", table);
    return LuaDoString(state, kConsoleToggle);
}

// The scripts are parsed off the main thread and run on it as the updaters tick.
bool InterfaceScripts::WaitForInterface()
{
    if (!loadRequest)
        return false;
    RefPointer<Updater> main = MainUpdater::Get();
    RefPointer<Updater> system = SystemUpdater::Get();
    while (scripts->IsLoading(loadRequest.Get()))
    {
        if (main)
            main->Update();
        if (system)
            system->Update();
        // The pause keeps the wait from occupying a whole core between ticks.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The outcome is read before the request is dropped, because the request identifies the load.
    // Another call without a new QueueInterface returns false at once.
    const bool loaded = !scripts->HasLoadFailed(loadRequest.Get());
    loadRequest = nullptr;
    return loaded;
}

bool InterfaceScripts::CreateInterface()
{
    LuaPlus::LuaState* state = scripts->GetLuaState();
    // The stack height is restored below, which discards whatever the call left there, whether it
    // ran or failed.
    const int top = state->GetTop();
    const bool ran = CallLuaMethod(state->GetGlobal("kiv"), "Create", false, 1);
    // The result is looked at only when the call ran. Lua counts just nil and false as false, so a
    // returned 0 is a success.
    const bool created = ran && lua_toboolean(state->GetCState(), -1) != 0;
    state->SetTop(top);
    if (!created)
        Trace(String("The interface scripts could not create the interface."));
    return created;
}

} // namespace VARO
