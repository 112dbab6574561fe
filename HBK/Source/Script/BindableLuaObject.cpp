/*
 * Supplies empty bind and unbind hooks for derived classes to call.
 */
#include "Script/BindableLuaObject.h"

namespace VARO {

void BindableLuaObject::OnBind(const LuaPlus::LuaObject& /*table*/) {}

void BindableLuaObject::OnUnbind() {}

} // namespace VARO
