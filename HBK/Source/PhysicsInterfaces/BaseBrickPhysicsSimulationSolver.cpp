/*
 * Binds a solver to its scene and callback and answers interface queries for PhysicsSolver alone,
 * refusing every other identifier.
 */
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationSolver.h"

namespace VARO {

// A non-null callback gains a reference here, held until the solver dies; the scene is not
// counted.
BaseBrickPhysicsSimulationSolver::BaseBrickPhysicsSimulationSolver(BaseBrickPhysicsScene* scene,
                                                                   PhysicsSolverCallback* callback)
    : BaseBrickPhysicsSimulationCallback(scene), solverCallback(callback)
{
}

u32 BaseBrickPhysicsSimulationSolver::AnswerSolverInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<PhysicsSolver>(id, GetPhysicsSolverPart(), out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

} // namespace VARO
