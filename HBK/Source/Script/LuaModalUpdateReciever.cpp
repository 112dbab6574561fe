/*
 * Holds a script callback and runs it once per modal update, asking for no results.
 */
#include "Script/LuaModalUpdateReciever.h"

#include "Script/LuaCall.h"

namespace VARO {

LuaModalUpdateReciever::LuaModalUpdateReciever(const LuaPlus::LuaObject& callback) : function(callback) {}

void LuaModalUpdateReciever::ModalUpdate()
{
    LuaCall call(function);
    call.Call(0);
}

} // namespace VARO
