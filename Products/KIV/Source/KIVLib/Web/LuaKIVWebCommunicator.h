#pragma once

#include "KIVLib/Web/KIVWebCommunicator.h"
#include "Script/AdapterBindableLuaObjectBase.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// The web communicator as the script class "KIVWebCommunicator" (base "Object"), an object
// scripts can hold and extend; it offers no method of its own. Only native code makes it.
class LuaKIVWebCommunicator : public AdapterBindableLuaObject<KIVWebCommunicator>
{
public:
    explicit LuaKIVWebCommunicator(KIVWebCommunicator* communicator);

    static void RegisterLuaClass(LuaPlus::LuaState* state);
    // A new table bound to the communicator; nil when it has one already.
    static LuaPlus::LuaObject GetLuaObject(LuaPlus::LuaState* state, KIVWebCommunicator* communicator);
};

} // namespace VARO
