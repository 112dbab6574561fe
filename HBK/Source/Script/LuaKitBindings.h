#pragma once

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class ControlManager;
class XMLDOMNode;

// Registers the script classes of the window, the control manager and the
// kit's toggles, window panels, text inputs, containers, sliders, radio
// groups and sliding panels; text inputs find font descriptions below
// `layouts`. The
// base classes ("Object", "Layout", "Control", "ButtonControl",
// "ControlAugmentation") must be registered first. Then publishes the
// objects of the manager's window and of the manager in the global table
// "KIV" (made when missing) as "window" and "controlManager".
void RegisterLuaKitBindings(LuaPlus::LuaState* state, ControlManager* manager, const XMLDOMNode& layouts);

} // namespace VARO
