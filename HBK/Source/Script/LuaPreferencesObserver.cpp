#include "Script/LuaPreferencesObserver.h"

#include "Script/LuaClasses.h"

namespace VARO {

void LuaPreferencesObserver::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "PreferencesObserver", "Object", relayFunctions);
}

Preferences* LuaPreferencesObserver::FindRelaySubject(lua_State*)
{
    // The singleton outlives every script, so the uncounted pointer stays good.
    return Preferences::Get().Get();
}

void LuaPreferencesObserver::OnPreferenceChanged(const String& key)
{
    const String copy = key;
    CallLuaCallback("OnPreferenceChanged", copy);
}

} // namespace VARO
