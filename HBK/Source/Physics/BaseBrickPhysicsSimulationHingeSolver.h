#pragma once

#include "Physics/BaseBrickPhysicsBaseHingeSolver.h"

namespace VARO {

// A hinge solver that turns by simulating the connections' loops; the scene reuses only
// these for ball connections.
class BaseBrickPhysicsSimulationHingeSolver : public BaseBrickPhysicsBaseHingeSolver
{
public:
    using BaseBrickPhysicsBaseHingeSolver::BaseBrickPhysicsBaseHingeSolver;
};

} // namespace VARO
