#pragma once

#include "Base/Object.h"
#include "Base/RefPointer.h"

namespace VARO {

// Makes the single instance of one service when the registry first needs it.
class ObjectRegistryInstantiator
{
public:
    virtual ~ObjectRegistryInstantiator() = default;
    // A new instance, or null.
    virtual RefPointer<Object> Create() = 0;
};

} // namespace VARO
