#pragma once

#include "Base/Preferences.h"
#include "Base/PreferencesObserver.h"
#include "Script/LuaObserverRelay.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// Lets a script hear that a preference was set or removed, as the method
// "OnPreferenceChanged" of its table with the key. Instances of the script
// class "PreferencesObserver"; Connect attaches to the preferences singleton.
class LuaPreferencesObserver : public LuaObserverRelay<LuaPreferencesObserver, PreferencesObserver>
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);
    static Preferences* FindRelaySubject(lua_State* state);

    void OnPreferenceChanged(const String& key) override;
};

} // namespace VARO
