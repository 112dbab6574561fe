/*
 * A script button that selects an editing tool and shows whether that tool is current. Load
 * resolves the tool from a script path, a click hands it to the scene manager, and the manager's
 * change notice comes back through the observer to update the look and call the script's
 * OnToolChanged. The look is thus driven by the manager, not by the click, so it also follows
 * changes made elsewhere.
 */
#include "KIVLib/Tools/LuaToolButtonControl.h"

#include "Base/Command.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Tools/LuaTool.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaMethods.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/ButtonControl.h"

namespace VARO {

namespace {

// Script constructor: argument 1 is the new object, argument 2 its parent, and the two managers
// come as upvalues in the order set by RegisterLuaClass.
int Create(lua_State* state)
{
    ControlManager* controls = static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    auto* sceneManager = static_cast<BrickConnectSceneManager*>(lua_touserdata(state, lua_upvalueindex(2)));
    bool created = false;
    {
        LuaPlus::LuaObject self = GetUnboundSelf(state);
        const RefPointer<ButtonControl> button = Make<ButtonControl>(controls);
        button->OnCreate();
        const RefPointer<LuaToolButtonControl> binding = Make<LuaToolButtonControl>();
        const LuaPlus::LuaObject parent(state, 2);
        created = binding->Create(self, parent, LuaPlus::LuaObject(), button.Get(), LuaControl::CreateStyle, Rect(),
                                  0, false);
        // Connected only once the button exists, since connecting is what lets the manager's
        // current tool set its look. Without a scene manager the button is still created.
        if (created && sceneManager)
            binding->BrickConnectSceneManagerObserver::Connect(sceneManager);
    }
    // Raised once nothing with a destructor is left in this frame.
    if (!created)
        return luaL_error(state, "ToolButtonControl: the button could not be created");
    return 0;
}

// Gives nil both for a button without a tool and for a tool that has no script table.
int GetTool(lua_State* state)
{
    LuaToolButtonControl* binding = LuaCheckBoundObject<LuaToolButtonControl>(state, 1);
    LuaTool::PushLuaObjectOfTool(state, binding->GetTool());
    return 1;
}

const luaL_Reg createFunction[] = {
    {"Create", Create},
    {nullptr, nullptr},
};

const luaL_Reg toolButtonControlMethods[] = {
    {"GetTool", GetTool},
    {nullptr, nullptr},
};

} // namespace

LuaToolButtonControl::LuaToolButtonControl() = default;

LuaToolButtonControl::~LuaToolButtonControl() = default;

void LuaToolButtonControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* controlManager,
                                            BrickConnectSceneManager* sceneManager)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "ToolButtonControl", "ButtonControl", toolButtonControlMethods);
    lua_State* raw = state->GetCState();
    // Light userdata is a bare pointer that Lua does not own, so both managers have to outlive the
    // registered Create function. Create reads them back by position: controls first, scene
    // manager second.
    lua_pushlightuserdata(raw, controlManager);
    lua_pushlightuserdata(raw, sceneManager);
    const LuaPlus::LuaObject upvalues[] = {LuaPlus::LuaObject(raw, -2), LuaPlus::LuaObject(raw, -1)};
    lua_pop(raw, 2);
    classTable.RegisterFunctions(createFunction, upvalues, 2);
}

void LuaToolButtonControl::FinalRelease()
{
    LuaButtonControl::FinalRelease();
}

void LuaToolButtonControl::Load(const XMLDOMNode& node, LoadContext& context)
{
    // Holds a reference, so the members used after the base call stay valid whatever that call
    // releases.
    const RefPointer<LuaToolButtonControl> keepAlive(this);
    LuaButtonControl::Load(node, context);
    DefineEventHandler(node, "OnToolChanged", "oldTool, newTool", context);
    String path;
    if (!node.GetAttribute("tool", path))
        return;
    ReadTool(context.GetCurrentObject(), path);
    // A connection made before the tool was read could not set the look, because
    // ShowWhetherCurrent does nothing without a tool; hence the refresh here.
    if (BrickConnectSceneManager* manager = GetSceneManager())
        ShowWhetherCurrent(manager->GetCurrentTool());
}

void LuaToolButtonControl::DisconnectAll()
{
    // Ends the manager's notices before the base class takes down its own connections.
    BrickConnectSceneManagerObserver::Disconnect();
    LuaButtonControl::DisconnectAll();
}

void LuaToolButtonControl::OnMouseClicked(Control* sender, const Vector2& point, int mouseButton)
{
    const RefPointer<LuaToolButtonControl> keepAlive(this);
    LuaButtonControl::OnMouseClicked(sender, point, mouseButton);
    // Only button 0 on the bound control itself switches tools; other clicks get just the base
    // handling.
    if (mouseButton != 0 || sender != GetBoundControl())
        return;
    BrickConnectSceneManager* manager = GetSceneManager();
    if (manager && tool)
    {
        // Changing the tool notifies observers and runs script handlers, which may replace this
        // button's tool; the local reference keeps it alive through the call.
        const RefPointer<BrickConnectSceneControlTool> keepTool(tool);
        manager->SetCurrentTool(keepTool.Get());
    }
}

// Shows the state at once, without waiting for the next tool change.
void LuaToolButtonControl::OnConnect(BrickConnectSceneManager* manager)
{
    ShowWhetherCurrent(manager->GetCurrentTool());
}

void LuaToolButtonControl::OnCurrentToolChanged(BrickConnectSceneControlTool* previous,
                                                BrickConnectSceneControlTool* current)
{
    // The script handler called below may drop the last other reference to this button.
    const RefPointer<LuaToolButtonControl> keepAlive(this);
    ShowWhetherCurrent(current);
    // An unbound button only changes its look.
    if (!GetLuaState())
        return;
    LuaPlus::LuaState* state = GetLuaState();
    LuaCallBooleanFunction(VARO::GetLuaObject(this), "OnToolChanged", false, 0,
                           LuaTool::FindLuaObjectOfTool(state, previous), LuaTool::FindLuaObjectOfTool(state, current));
}

void LuaToolButtonControl::ReadTool(const LuaPlus::LuaObject& scope, const String& path)
{
    // Reset first, so an empty path or a failed lookup does not leave the former tool in place.
    tool = nullptr;
    if (path.IsEmpty())
        return;
    // Anything but a "Tool" object leaves the button without a tool.
    if (auto* adapter = dynamic_cast<LuaTool*>(GetBoundObject(LuaLookup(scope, path))))
        tool = adapter->GetAdaptee();
}

// Marks the current tool by making the up and over states both show the down description;
// otherwise each shows its own. The down state needs no change, as it looks pressed either way. A
// button without a tool is left alone.
void LuaToolButtonControl::ShowWhetherCurrent(const BrickConnectSceneControlTool* current)
{
    ButtonControl* shown = GetButton();
    if (!shown || !tool)
        return;
    const bool isCurrent = tool.Get() == current;
    const int up = ButtonControl::StateUp;
    const int over = ButtonControl::StateOver;
    const int down = ButtonControl::StateDown;
    shown->SetStateDescriptionIndex(up, isCurrent ? down : up);
    shown->SetStateDescriptionIndex(over, isCurrent ? down : over);
}

} // namespace VARO
