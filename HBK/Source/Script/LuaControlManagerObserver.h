#pragma once

#include "Script/LuaObserverRelay.h"
#include "UI/ControlManagerObserver.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class ControlManager;

// Lets a script hear the window as a whole: keys pressed and released
// anywhere, modality, the window's keyboard focus and its menu loop, as the
// methods "OnManagerKeyPressed" and the like of its table. Instances of the
// script class "ControlManagerObserver"; they connect to the one control
// manager given at registration.
class LuaControlManagerObserver : public LuaObserverRelay<LuaControlManagerObserver, ControlManagerObserver>
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager);
    static ControlManager* FindRelaySubject(lua_State* state);

    void OnManagerKeyPressed(KeyCode key, u32 modifiers, bool repeat) override;
    void OnManagerKeyReleased(KeyCode key, u32 modifiers) override;
    void OnManagerModalControl(bool modal, Control* control) override;
    void OnManagerWindowKeyboardFocusChanged(bool hasFocus, u32 modifiers) override;
    void OnManagerWindowEnterMenuLoop() override;
    void OnManagerWindowExitMenuLoop() override;
};

} // namespace VARO
