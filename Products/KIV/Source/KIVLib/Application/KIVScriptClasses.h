#pragma once

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class ControlManager;
class SimpleSound;
class XMLDOMNode;

// Registers the script functions and classes of the interface on the
// application's script state, bases before the classes derived from them: the
// global functions, commands, layouts, controls and their augmentations, and
// the kit's bindings with "KIV.window" and "KIV.controlManager". The layout
// root is the script manager's; the click sound may be null.
void RegisterKIVScriptClasses(LuaPlus::LuaState* state, ControlManager* manager, const XMLDOMNode& layoutRoot,
                              SimpleSound* clickSound);

} // namespace VARO
