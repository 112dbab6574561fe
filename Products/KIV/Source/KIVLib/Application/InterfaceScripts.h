#pragma once

#include "Base/RefPointer.h"

namespace VARO {

class Command;
class KIVWindowControl;
class LuaConsole;
class LuaScriptManager;
class RenderControlManager;
class SimpleSound;

// The interface that scripts build over the building view: the script
// manager with every script class, the table "KIV" with the common "quit"
// command, the shared tooltip, in developer mode the script console in its
// window ("console", shown and hidden by "consoleToggle"), and
// "Scripts/KIV.xml" loaded and asked to Create. The Lua state goes, and with
// it the scripted controls, on Stop.
class InterfaceScripts
{
public:
    InterfaceScripts();
    ~InterfaceScripts();
    InterfaceScripts(const InterfaceScripts&) = delete;
    InterfaceScripts& operator=(const InterfaceScripts&) = delete;

    // False when a part cannot be made, the scripts do not load, or kiv:Create fails.
    bool Start(RenderControlManager* manager, SimpleSound* clickSound);
    void Stop();

    LuaScriptManager* GetScriptManager() const { return scripts.Get(); }

private:
    bool MakeSharedTooltip(RenderControlManager* manager);
    void PublishCommonCommands();
    bool MakeConsole(RenderControlManager* manager);
    bool LoadInterface();
    bool CreateInterface();

    RefPointer<LuaScriptManager> scripts;
    RefPointer<Command> quit;
    RefPointer<LuaConsole> console;
    RefPointer<KIVWindowControl> consoleWindow;
};

} // namespace VARO
