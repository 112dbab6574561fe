#pragma once

#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

class PhysicsSolverCallback;

// The interface part of every solver. Solvers count in their own object: AddRef and
// Release answer 0xFFFFFFFF.
class PhysicsSolver : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();
    static constexpr u32 UncountedAnswer = 0xFFFFFFFF;

    virtual PhysicsSolverCallback* GetCallback() = 0;
};

} // namespace VARO
