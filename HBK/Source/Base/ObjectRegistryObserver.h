#pragma once

#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

class ObjectRegistry;

// Optional interface of registered objects.
class ObjectRegistryObserver : public virtual Object
{
public:
    // False refuses the registration.
    virtual bool OnRegister(ObjectRegistry* registry, u32 code) = 0;
    virtual void OnUnregister(ObjectRegistry* registry, u32 code) = 0;
};

} // namespace VARO
