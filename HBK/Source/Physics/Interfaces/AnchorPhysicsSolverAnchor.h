/*
 * Adds only a static interface id to the IUnknown interface.
 */
#pragma once

#include "Physics/Interfaces/IUnknown.h"

namespace VARO {

class AnchorPhysicsSolverAnchor : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
