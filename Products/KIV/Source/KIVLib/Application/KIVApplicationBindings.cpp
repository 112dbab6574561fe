/*
 * Publishes native objects to Lua: registers the script classes first, then stores the wrapped
 * application and web communicator in the KIV table, so that scripts find them with their classes
 * in place.
 */
#include "KIVLib/Application/KIVApplicationBindings.h"

#include "KIVLib/Application/LuaKIVApplication.h"
#include "KIVLib/Application/LuaKIVApplicationObserver.h"
#include "KIVLib/Web/LuaKIVWebCommunicator.h"
#include "Script/LuaPreferencesObserver.h"
#include "Script/LuaState.h"

namespace VARO {

namespace {

template <class Binding>
LuaPlus::LuaObject ExistingOrNew(LuaPlus::LuaState* state, typename Binding::AdapteeType* native)
{
    // One table per native object: a second wrapper would hide the fields that scripts set on the
    // first.
    LuaPlus::LuaObject table = FindLuaObject(state, native);
    return table.IsNil() ? Binding::GetLuaObject(state, native) : table;
}

} // namespace

void RegisterKIVApplicationBindings(LuaPlus::LuaState* state, KIVApplication* application)
{
    LuaKIVApplication::RegisterLuaClass(state);
    LuaKIVApplicationObserver::RegisterLuaClass(state);
    LuaKIVWebCommunicator::RegisterLuaClass(state);
    LuaPreferencesObserver::RegisterLuaClass(state);

    LuaPlus::LuaObject kiv = state->GetGlobal("KIV");
    if (!kiv.IsTable())
        kiv = state->GetGlobals().CreateTable("KIV");
    // Without an application, an entry already there stays as it is.
    if (application)
        kiv.SetObject("application", ExistingOrNew<LuaKIVApplication>(state, application));
    kiv.SetObject("webCommunicator", ExistingOrNew<LuaKIVWebCommunicator>(state, KIVWebCommunicator::Get()));
}

} // namespace VARO
