#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerObserver.h"
#include "Script/LuaButtonControl.h"

namespace VARO {

class BrickConnectSceneControlTool;

// A button bound to an editing tool, the script class "ToolButtonControl" (base
// "ButtonControl"). A click makes its tool current; while its tool is current the button
// looks pressed in its up and over states. Its table hears "OnToolChanged" (old tool, new
// tool) at every change of the current tool, whatever tool the button carries. The layout
// names the tool with the attribute "tool", a path to a "Tool" object.
class LuaToolButtonControl : public LuaButtonControl, public BrickConnectSceneManagerObserver
{
public:
    LuaToolButtonControl();
    ~LuaToolButtonControl() override;

    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* controlManager,
                                 BrickConnectSceneManager* sceneManager);

    void FinalRelease() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;
    void DisconnectAll() override;
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;

    BrickConnectSceneControlTool* GetTool() const { return tool.Get(); }
    BrickConnectSceneManager* GetSceneManager() const { return BrickConnectSceneManagerObserver::GetSubject(); }

    // BrickConnectSceneManagerObserver.
    using LuaButtonControl::OnConnect;
    void OnConnect(BrickConnectSceneManager* manager) override;
    void OnCurrentToolChanged(BrickConnectSceneControlTool* previous, BrickConnectSceneControlTool* current) override;

private:
    void ReadTool(const LuaPlus::LuaObject& scope, const String& path);
    void ShowWhetherCurrent(const BrickConnectSceneControlTool* current);

    RefPointer<BrickConnectSceneControlTool> tool;
};

} // namespace VARO
