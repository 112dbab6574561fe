#pragma once

#include "Platform/Qt/Window.h"
#include "Script/AdapterBindableLuaObjectBase.h"
#include "Script/LuaLayout.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// The program's window as the script class "Window" (base "Layout"):
// modal runs and the window's modal count, and a layout whose "Menu"
// element becomes the window's menu bar before the layout's own code runs.
// Only native code makes its object.
class LuaWindow : public AdapterBindableLuaObjectBase<Window, LuaLayout>
{
public:
    explicit LuaWindow(Window* window);

    static void RegisterLuaClass(LuaPlus::LuaState* state);
    // A new "Window" table bound to the window; nil when the window has one
    // already.
    static LuaPlus::LuaObject GetLuaObject(LuaPlus::LuaState* state, Window* window);

    void Load(const XMLDOMNode& node, LoadContext& context) override;
};

} // namespace VARO
