/*
 * Script methods resolve their first argument to the native window and act on it or on the
 * Application singleton; with no application, the calls that start or stop a modal run do nothing.
 * Loading a layout builds the native menu first and then hands the same node to the base class.
 */
#include "Script/LuaWindow.h"

#include "Base/Menu.h"
#include "Platform/Qt/Application.h"
#include "Script/LuaClasses.h"
#include "Script/LuaModalUpdateReciever.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "Script/MenuFromLayout.h"

namespace VARO {

namespace {

Window* CheckWindow(lua_State* state)
{
    return LuaCheckAdaptee<LuaWindow>(state, 1);
}

int ModalRun(lua_State* state)
{
    Window* window = CheckWindow(state);
    // Stays null unless argument 2 is a function, so a script may start a modal run without an
    // update callback.
    RefPointer<LuaModalUpdateReciever> receiver;
    if (lua_isfunction(state, 2))
        receiver = Make<LuaModalUpdateReciever>(LuaPlus::LuaObject(state, 2));
    // Holds the window until the modal run returns, even if a script drops the other references
    // meanwhile.
    const RefPointer<Window> keepWindow(window);
    if (Application* application = Application::Get())
        application->ModalRun(window, receiver.Get());
    return 0;
}

int ModalStop(lua_State* state)
{
    // Called only for its argument check: the stop goes to the application, not to this window.
    CheckWindow(state);
    if (Application* application = Application::Get())
        application->ModalStop();
    return 0;
}

int SetModal(lua_State* state)
{
    Window* window = CheckWindow(state);
    // A missing argument counts in. SetModal(false) is passed on at depth 1 but ignored at depth
    // 0.
    const bool modal = LuaOptBoolean(state, 2, true);
    // A script that counts out more often than in must not upset the count.
    if (modal || window->GetModalDepth() > 0)
        window->SetModal(modal);
    return 0;
}

int IsModalWindow(lua_State* state)
{
    lua_pushboolean(state, CheckWindow(state)->GetModalDepth() != 0);
    return 1;
}

const luaL_Reg windowMethods[] = {
    {"ModalRun", ModalRun},     {"ModalStop", ModalStop}, {"SetModal", SetModal},
    {"IsModal", IsModalWindow}, {nullptr, nullptr},
};

} // namespace

LuaWindow::LuaWindow(Window* window) : AdapterBindableLuaObjectBase<Window, LuaLayout>(window) {}

void LuaWindow::RegisterLuaClass(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "Window", "Layout", windowMethods);
    MakeLuaClassNotCreatable(classTable);
}

LuaPlus::LuaObject LuaWindow::GetLuaObject(LuaPlus::LuaState* state, Window* window)
{
    return GetAdapterLuaObject<LuaWindow>(state, "Window", window);
}

void LuaWindow::Load(const XMLDOMNode& node, LoadContext& context)
{
    // Access scripts run while the menu is built, so this object must not depend on outside
    // references until Load ends.
    const RefPointer<LuaWindow> keepAlive(this);
    if (const XMLDOMNode* menuNode = node.FindChild(String("Menu")))
    {
        RefPointer<Menu> menu;
        const LuaPlus::LuaObject& scope = context.GetCurrentObject();
        if (CreateMenuFromLayout(context.GetLuaState(), *menuNode, menu, &scope))
            adaptee->SetMenu(menu.Get());
    }
    LuaLayout::Load(node, context);
}

} // namespace VARO
