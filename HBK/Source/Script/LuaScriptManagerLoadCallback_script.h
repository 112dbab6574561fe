#pragma once

#include "Script/LuaObject.h"
#include "Script/LuaScriptManagerLoadCallback.h"

namespace VARO {

// Calls a script function with the success flag as its only argument, in a
// protected call; its results are dropped. Made, called and released on the
// thread that owns the function's state.
class LuaScriptManagerLoadCallback_script : public LuaScriptManagerLoadCallback
{
public:
    explicit LuaScriptManagerLoadCallback_script(const LuaPlus::LuaObject& function);

    void OnLoaded(Object* request, bool success) override;

private:
    LuaPlus::LuaObject function;
};

} // namespace VARO
