#pragma once

#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

class PhysicsSolver;

// What a solver's owner hears; the order of the calls is the physics scene's.
class PhysicsSolverCallback : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual void OnStart(PhysicsSolver* solver) = 0;
    // May change the decision.
    virtual void OnStopping(bool* accept) = 0;
    virtual void OnStopped(bool* accept) = 0;
    virtual void OnStep(float timeStep) = 0;
};

} // namespace VARO
