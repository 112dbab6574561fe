#pragma once

struct luaL_Reg;

namespace VARO {

// What a test that walks a model from its guide to its exports needs beyond the pointer:
// "KIV.ChooseMenuItem(title, entry)" picks an entry of the window's menu bar as a click on it
// does, once the script that asked has returned; "KIV.CountPartsInFlight()" tells how many
// parts of the building guide are still on their way; "SceneControl:WatchProgressDialogs()" writes
// every progress dialog that comes up in the view's window to stderr as
// "Progress dialog: <message>", for a run whose screen nobody watches.
class ExportTestHooks
{
public:
    static const luaL_Reg* GetKIVFunctions();
    static const luaL_Reg* GetSceneControlFunctions();
};

} // namespace VARO
