#pragma once

#include "Base/BasicArray.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Script/LuaLayout.h"
#include "UI/ToggleControlObserver.h"

#include <lua.hpp>

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class Control;
class ToggleControl;

// Ties toggle buttons together so that one of them is on, and shows with
// each button an optional control only while that button is on. Script
// class "RadioGroup" (base "Layout"); its layout lists "Button" elements
// whose "control" names a toggle object and whose "show" names the control
// to show. Scripts hear every change of the selection as "OnChanged(index)".
class LuaRadioGroup : public LuaLayout, public ToggleControlObserver
{
public:
    using Button = Pair<RefPointer<ToggleControl>, RefPointer<Control>>;

    static void RegisterLuaClass(LuaPlus::LuaState* state);
    static LuaRadioGroup* CheckSelf(lua_State* state, int index);

    void OnUnbind() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;
    void FinalRelease() override;
    // Stops watching every toggle.
    void DisconnectAll();
    void OnToggledOn(ToggleControl* sender) override;

    // Switches the toggles and shown controls to the index and tells the
    // script; the same index again does nothing. An index past the buttons
    // leaves every toggle off.
    void SetCurrent(u32 index);
    u32 GetCurrent() const { return current; }
    u32 GetCount() const { return buttons.GetSize(); }

private:
    // The button of one "Button" element; false when it names no toggle.
    bool ReadButton(const XMLDOMNode& element, LoadContext& context, Button& button) const;
    void ShowCurrent();

    BasicArray<Button> buttons;
    u32 current = 0;
    bool changing = false;
};

} // namespace VARO
