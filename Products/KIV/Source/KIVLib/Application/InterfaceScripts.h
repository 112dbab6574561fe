#pragma once

#include "Base/RefPointer.h"

namespace VARO {

class Command;
class KIVWindowControl;
class LuaConsole;
class LuaScriptManager;
class Object;
class RenderControlManager;
class SimpleSound;

// The interface that scripts build over the building view: the script
// manager with every script class, the table "KIV" with the common "quit"
// command, the shared tooltip, in developer mode the script console in its
// window ("console", shown and hidden by "consoleToggle"), and
// "Scripts/KIV.xml" loaded and asked to Create. Start-up calls the parts in
// the order they are declared, with its own work in between: the scripts are
// parsed off the main thread meanwhile. The Lua state goes, and with it the
// scripted controls, on Stop.
class InterfaceScripts
{
public:
    InterfaceScripts();
    ~InterfaceScripts();
    InterfaceScripts(const InterfaceScripts&) = delete;
    InterfaceScripts& operator=(const InterfaceScripts&) = delete;

    // The script manager with "KIV" and every script class; false without a script state.
    bool StartScriptManager(RenderControlManager* manager, SimpleSound* clickSound);
    // Queues "Scripts/KIV.xml"; false when it cannot be (the file is missing).
    bool QueueInterface();
    // False when the edit screen's sheet cannot be loaded.
    static bool MakeSharedTooltip(RenderControlManager* manager);
    // The application's bindings and the common commands in "KIV".
    void PublishCommonCommands();
    // Only in developer mode; false when a part of it cannot be made.
    bool MakeConsole(RenderControlManager* manager);
    // Runs the updaters until the queued scripts have run; false when they failed to load.
    bool WaitForInterface();
    // kiv:Create(); false when it fails or answers neither true nor a value.
    bool CreateInterface();
    // The console window, made without a parent so that the scripts' controls lie below
    // it, goes into the background now.
    void AttachConsole(RenderControlManager* manager);
    void Stop();

    LuaScriptManager* GetScriptManager() const { return scripts.Get(); }

private:
    RefPointer<LuaScriptManager> scripts;
    RefPointer<Object> loadRequest;
    RefPointer<Command> quit;
    RefPointer<LuaConsole> console;
    RefPointer<KIVWindowControl> consoleWindow;
};

} // namespace VARO
