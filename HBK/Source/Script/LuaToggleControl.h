#pragma once

#include "Script/LuaButtonControl.h"
#include "UI/ToggleControlObserver.h"

namespace VARO {

class ToggleControl;

// Binds a toggle button to a table of the script class "ToggleControl"
// (base "Control"). It reads the layout as a button does, plus the four
// looks while on ("ToggledUp" and the others) and the handler "OnToggled",
// and keeps the toggle's position and its command's toggled flag equal in
// both directions; both setters are silent for an unchanged value, so the
// two sides stop by themselves.
class LuaToggleControl : public LuaButtonControl, private ToggleControlObserver
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager);
    // The binding of argument `index`, which must be on a toggle.
    static LuaToggleControl* CheckSelf(lua_State* state, int index);

    void FinalRelease() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;
    void DisconnectAll() override;
    void DefineEventHandlers(const XMLDOMNode& node, LoadContext& context) override;
    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;

    // Null while the binding is on no toggle.
    ToggleControl* GetToggle() const { return toggle; }

protected:
    using ControlObserver::OnConnect;
    using UpdateObserver::OnConnect;
    using ToggleControlObserver::OnConnect;
    void OnConnect(Command* command) override;
    void OnCommandToggled(bool toggled) override;

private:
    void OnToggledOn(ToggleControl* sender) override;
    void OnToggledOff(ToggleControl* sender) override;
    void Toggled(ToggleControl* sender, bool on);
    void FollowCommand();

    ToggleControl* toggle = nullptr;
};

} // namespace VARO
