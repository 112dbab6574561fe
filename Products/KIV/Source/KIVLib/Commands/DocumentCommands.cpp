/*
 * Builds command objects, wraps each in a Lua adapter and files it under a name in the nested
 * global table KIV.commands, in the editMode or common subtable. Both functions return early
 * without a Lua state, and a missing target skips the commands that depend on it, so scripts must
 * expect absent entries. Existing tables are extended in place, so one function leaves the other's
 * entries alone.
 */
#include "KIVLib/Commands/DocumentCommands.h"

#include "KIVLib/Commands/ExportCommand.h"
#include "KIVLib/Commands/FullScreenCommand.h"
#include "KIVLib/Commands/ImportCommand.h"
#include "KIVLib/Commands/NewCommand.h"
#include "KIVLib/Commands/OpenCommand.h"
#include "KIVLib/Commands/PrintCommand.h"
#include "KIVLib/Commands/SaveAsCommand.h"
#include "KIVLib/Commands/SaveCommand.h"
#include "KIVLib/Commands/ScreenShotCommand.h"
#include "KIVLib/Commands/UndoRedoCommand.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaObject.h"
#include "Script/LuaState.h"

namespace VARO {

namespace {

// Gets or creates: an existing table is reused with its entries, while nil or a value of another
// type under the name gives way to a new table.
LuaPlus::LuaObject ChildTable(LuaPlus::LuaObject parent, const char* name)
{
    LuaPlus::LuaObject child = parent.GetByName(name);
    return child.IsTable() ? child : parent.CreateTable(name);
}

void Store(LuaPlus::LuaState* state, LuaPlus::LuaObject& table, const char* name,
           const RefPointer<Command>& command)
{
    table.SetObject(name, LuaCommandAdapter::GetLuaObject(state, command.Get()));
}

} // namespace

void RegisterDocumentCommands(LuaPlus::LuaState* state, const DocumentCommandTargets& targets)
{
    if (!state)
        return;
    LuaPlus::LuaObject table = ChildTable(ChildTable(state->GetGlobals(), "KIV"), "commands");
    table = ChildTable(table, "editMode");
    if (targets.manager)
        Store(state, table, "new", Make<NewCommand>(targets.manager, targets.startHelp));
    // Opening takes no target, so it is registered whenever there is a Lua state; saveAs below is
    // the same.
    Store(state, table, "open", Make<OpenCommand>());
    if (targets.manager)
        Store(state, table, "import", Make<ImportCommand>(targets.manager, targets.importTool));
    if (targets.view)
    {
        Store(state, table, "export", Make<ExportCommand>(targets.view));
        Store(state, table, "save", Make<SaveCommand>(targets.view));
    }
    Store(state, table, "saveAs", Make<SaveAsCommand>());
    if (targets.undoSource)
    {
        // One class serves both directions; the flag picks undo (true) or redo (false).
        Store(state, table, "undo", Make<UndoRedoCommand>(targets.undoSource, true));
        Store(state, table, "redo", Make<UndoRedoCommand>(targets.undoSource, false));
    }
}

void RegisterCommonCommands(LuaPlus::LuaState* state, Window* mainWindow, BrickConnectSceneControl* view)
{
    if (!state)
        return;
    LuaPlus::LuaObject table = ChildTable(ChildTable(state->GetGlobals(), "KIV"), "commands");
    table = ChildTable(table, "common");
    if (mainWindow)
        Store(state, table, "fullScreen", Make<FullScreenCommand>(mainWindow));
    if (!view)
        return;
    Store(state, table, "screenShot", Make<ScreenShotCommand>(view));
    // Registered even when the main window is null, as just the view decides here.
    Store(state, table, "print", Make<PrintCommand>(mainWindow, view));
}

} // namespace VARO
