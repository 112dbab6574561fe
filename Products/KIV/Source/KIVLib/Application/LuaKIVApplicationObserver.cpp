/*
 * Forwards the application's notifications to script callbacks of the same names. Each override
 * turns its argument into a value Lua can take, a string or a boolean, and hands it to
 * CallLuaCallback. Connecting from a script goes through the relay base, which asks here for the
 * subject.
 */
#include "KIVLib/Application/LuaKIVApplicationObserver.h"

#include "KIVLib/Application/KIVApplication.h"
#include "Script/LuaClasses.h"
#include "Storage/Path.h"

namespace VARO {

void LuaKIVApplicationObserver::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "KIVApplicationObserver", "Object", relayFunctions);
}

// The Lua state is not needed, since the subject is the one global application object.
KIVApplication* LuaKIVApplicationObserver::FindRelaySubject(lua_State*)
{
    return KIVApplication::Get();
}

void LuaKIVApplicationObserver::OnRecentModelsChanged(const Path& path)
{
    CallLuaCallback("OnRecentModelsChanged", path.GetString(true));
}

void LuaKIVApplicationObserver::OnBrandChanged(KIVBrands brand)
{
    String name;
    ToString(brand, name);
    CallLuaCallback("OnBrandChanged", name);
}

void LuaKIVApplicationObserver::OnExtendedTooltipChanged(bool extended)
{
    CallLuaCallback("OnExtendedTooltipChanged", extended);
}

void LuaKIVApplicationObserver::OnOnlineStatusChanged(bool online)
{
    CallLuaCallback("OnOnlineStatusChanged", online);
}

} // namespace VARO
