/*
 * Exposes the web communicator to Lua through an adapter object. The class has to be registered
 * under the same name that GetLuaObject passes when it binds an instance.
 */
#include "KIVLib/Web/LuaKIVWebCommunicator.h"

#include "Script/LuaClasses.h"

namespace VARO {

LuaKIVWebCommunicator::LuaKIVWebCommunicator(KIVWebCommunicator* communicator)
    : AdapterBindableLuaObject<KIVWebCommunicator>(communicator)
{
}

void LuaKIVWebCommunicator::RegisterLuaClass(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "KIVWebCommunicator", "Object");
    // Scripts get no constructor; instances reach them from native code.
    MakeLuaClassNotCreatable(classTable);
}

LuaPlus::LuaObject LuaKIVWebCommunicator::GetLuaObject(LuaPlus::LuaState* state,
                                                       KIVWebCommunicator* communicator)
{
    return GetAdapterLuaObject<LuaKIVWebCommunicator>(state, "KIVWebCommunicator", communicator);
}

} // namespace VARO
