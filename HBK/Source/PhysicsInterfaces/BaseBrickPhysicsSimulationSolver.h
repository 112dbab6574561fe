#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationCallback.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsSolver.h"
#include "PhysicsInterfaces/PhysicsSolverCallback.h"
#include "PhysicsInterfaces/SolverInterfacePart.h"

namespace VARO {

class BaseBrickPhysicsConnectionHelper;
class BaseBrickPhysicsRigidElement;
class Matrix3D;

// The common base of every solver. Its count is the VARO::Object count, 0 after
// construction: whoever keeps it takes a reference through the Object part.
class BaseBrickPhysicsSimulationSolver : public BaseBrickPhysicsSimulationCallback,
                                         public Object,
                                         public SolverInterfacePart<PhysicsSolver>
{
public:
    BaseBrickPhysicsSimulationSolver(BaseBrickPhysicsScene* scene, PhysicsSolverCallback* callback);

    virtual void Start() {}
    // May change the decision.
    virtual void Stop(bool* /*accept*/) {}
    // A SolverStatus: running, done and accepted, or failed and rejected.
    virtual u32 StepSimulation(float timeStep) = 0;
    // The scene's outermost BeginUpdate.
    virtual void Pause() {}
    virtual void OnStructureChanged(const BasicArray<BaseBrickPhysicsRigidElement*>& /*dirtyElements*/,
                                    const BasicArray<BaseBrickPhysicsConnectionHelper*>& /*dirtyHelpers*/)
    {
    }
    virtual void OnElementAdded(BaseBrickPhysicsRigidElement* /*element*/, const Matrix3D& /*transformation*/)
    {
    }
    virtual void OnElementRemoved(BaseBrickPhysicsRigidElement* /*element*/) {}
    // A connection leaves the scene.
    virtual void OnConnectionRemoved(BaseBrickPhysicsConnectionHelper* /*connection*/) {}
    virtual void OnSceneryAdded() {}
    virtual void OnSceneryRemoved() {}
    virtual void OnSnapshotRestored() {}

    PhysicsSolver* GetPhysicsSolverPart() { return static_cast<SolverInterfacePart<PhysicsSolver>*>(this); }
    PhysicsSolverCallback* GetSolverCallbackInterface() const { return solverCallback.Get(); }

protected:
    Object& GetSolverObject() override { return *this; }
    u32 AnswerSolverInterface(const InterfaceId& id, void** out) override;
    PhysicsSolverCallback* GetSolverCallback() override { return solverCallback.Get(); }

private:
    InterfacePointer<PhysicsSolverCallback> solverCallback;
};

} // namespace VARO
