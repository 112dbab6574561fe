#pragma once

#include "KIVLib/Core/KIVApplicationObserver.h"
#include "Script/LuaObserverRelay.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// Lets a script hear the application's shared state: "OnRecentModelsChanged" with the
// file's full path, "OnBrandChanged" with the brand's word, "OnExtendedTooltipChanged" and
// "OnOnlineStatusChanged" with a boolean. Instances of the script class
// "KIVApplicationObserver"; Connect attaches to the application object. A relay never
// vetoes a model change.
class LuaKIVApplicationObserver : public LuaObserverRelay<LuaKIVApplicationObserver, KIVApplicationObserver>
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);
    static KIVApplication* FindRelaySubject(lua_State* state);

    void OnRecentModelsChanged(const Path& path) override;
    void OnBrandChanged(KIVBrands brand) override;
    void OnExtendedTooltipChanged(bool extended) override;
    void OnOnlineStatusChanged(bool online) override;
};

} // namespace VARO
