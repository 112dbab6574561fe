/*
 * Adds only a static interface id to the PhysicsSolver interface.
 */
#pragma once

#include "Physics/Interfaces/PhysicsSolver.h"

namespace VARO {

class AnchorPhysicsSolver : public PhysicsSolver
{
public:
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
