#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Script/BindableLuaObject.h"
#include "Script/LuaBinding.h"
#include "Script/LuaMethods.h"
#include "Script/LuaObject.h"

#include <lua.hpp>

namespace VARO {

// Base of the bindings that relay one subject's notifications to script
// callbacks. Scripts make a relay with New, Connect it to its subject and
// Disconnect it; unbinding (Destroy, or the collection of a dropped table)
// disconnects it. The subject keeps a plain entry, so a relay whose table
// is dropped stops hearing at the next collection.
//
// Relay derives from this with its observer interface (an Observer of one
// subject), is made with its default constructor, and supplies
//   static SubjectType* FindRelaySubject(lua_State* state);
// which names the subject that Connect attaches to (from an upvalue or a
// singleton; null connects nothing). It overrides the interface's
// notifications and forwards them with the CallLuaCallback shapes.
template <class Relay, class ObserverInterface>
class LuaObserverRelay : public ObserverInterface, public BindableLuaObject
{
public:
    using SubjectType = typename ObserverInterface::SubjectType;

    // Create: binds argument 1 to a new, disconnected relay.
    static int LuaCreate(lua_State* state)
    {
        LuaPlus::LuaObject self = GetUnboundSelf(state);
        const RefPointer<Relay> relay = Make<Relay>();
        BindLuaObject(self, relay.Get());
        return 0;
    }

    // Connect: attaches to the subject, once however often it is called.
    static int LuaConnect(lua_State* state)
    {
        Relay* relay = LuaCheckBoundObject<Relay>(state, 1);
        if (SubjectType* subject = Relay::FindRelaySubject(state))
            relay->Connect(subject);
        return 0;
    }

    // Disconnect: leaves the subject; nothing when not connected.
    static int LuaDisconnect(lua_State* state)
    {
        LuaCheckBoundObject<Relay>(state, 1)->Disconnect();
        return 0;
    }

    // The binding table of a relay class; the caller adds its upvalues.
    static constexpr luaL_Reg relayFunctions[] = {
        {"Create", LuaCreate},
        {"Connect", LuaConnect},
        {"Disconnect", LuaDisconnect},
        {nullptr, nullptr},
    };

    void OnUnbind() override { this->Disconnect(); }

protected:
    // The callback shapes: the relay table's method `name` called protected
    // as table:name(arguments). A missing callback is no error; a failing
    // one is reported. A callback may destroy the relay's table and with it
    // the relay: touch nothing of the relay after a call.
    void CallLuaCallback(const char* name) { CallBoundLuaMethod(this, name, false, 0); }
    void CallLuaCallback(const char* name, bool value)
    {
        CallLuaMethod(GetLuaObject(this), name, false, 0, value);
    }
    void CallLuaCallback(const char* name, const String& text)
    {
        LuaCallStringFunction(GetLuaObject(this), name, false, 0, text);
    }
    void CallLuaCallback(const char* name, const LuaPlus::LuaObject& first, const LuaPlus::LuaObject& second)
    {
        LuaCallBooleanFunction(GetLuaObject(this), name, false, 0, first, second);
    }

    // A native argument of a notification as scripts see it: the table of an
    // object that has one, else nil (also for null).
    LuaPlus::LuaObject LuaObjectOf(const void* native) const
    {
        if (native == nullptr)
            return LuaPlus::LuaObject();
        return FindLuaObject(GetLuaState(), const_cast<void*>(native));
    }
};

} // namespace VARO
