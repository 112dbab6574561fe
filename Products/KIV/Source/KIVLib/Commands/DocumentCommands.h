#pragma once

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class BrickConnectSceneControl;
class BrickConnectSceneControlTool;
class BrickConnectSceneManager;
class Command;
class UndoManagerSource;
class Window;

// What the document commands work on. Null members leave out the commands that need them.
struct DocumentCommandTargets
{
    BrickConnectSceneManager* manager = nullptr;
    BrickConnectSceneControl* view = nullptr;
    // Run after a new model; may be null.
    Command* startHelp = nullptr;
    // Receives imported models; made current for an import.
    BrickConnectSceneControlTool* importTool = nullptr;
    UndoManagerSource* undoSource = nullptr;
};

// Makes the commands "new", "open", "import", "export", "save", "saveAs", "undo" and "redo"
// and stores them through their script adapters in the table "KIV.commands.editMode"
// (made when missing), which keeps them alive. "CommandAdapter" must be registered.
void RegisterDocumentCommands(LuaPlus::LuaState* state, const DocumentCommandTargets& targets);

// Makes the command "fullScreen" of the main window and the commands "screenShot" and
// "print" of the building view and stores them in the table "KIV.commands.common" (made
// when missing). Each only with what it works on.
void RegisterCommonCommands(LuaPlus::LuaState* state, Window* mainWindow, BrickConnectSceneControl* view);

} // namespace VARO
