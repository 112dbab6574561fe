#pragma once

#include "Base/Object.h"

namespace VARO {

// Told once when a script load request has completed.
class LuaScriptManagerLoadCallback : public virtual Object
{
public:
    // `request` is the object that LuaScriptManager::QueueScript returned;
    // success is false when anything of the request failed.
    virtual void OnLoaded(Object* request, bool success) = 0;
};

} // namespace VARO
