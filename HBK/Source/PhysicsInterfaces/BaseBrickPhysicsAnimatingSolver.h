/*
 * Declares the solver that drops a list of elements and keeps their gravity. It joins the shared
 * simulation solver with the AnimatePhysicsSolver interface, whose SetGravity works before and
 * during a run. The scene's element and structure notifications keep the list in step with the
 * model.
 */
#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector3.h"
#include "PhysicsInterfaces/AnimatePhysicsSolver.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationSolver.h"

namespace VARO {

// Lets a set of rigid elements fall under gravity until it is stopped.
class BaseBrickPhysicsAnimatingSolver : public BaseBrickPhysicsSimulationSolver,
                                        public SolverInterfacePart<AnimatePhysicsSolver>
{
public:
    static const Vector3& GetDefaultGravity();

    // Nothing moves until Start; the list is taken by value, so the caller's array is independent
    // of it.
    BaseBrickPhysicsAnimatingSolver(BaseBrickPhysicsScene* scene, BasicArray<BaseBrickPhysicsRigidElement*> elements);

    void Start() override;
    void Stop(bool* accept) override;
    u32 StepSimulation(float timeStep) override;
    void OnStructureChanged(const BasicArray<BaseBrickPhysicsRigidElement*>& dirtyElements,
                            const BasicArray<BaseBrickPhysicsConnectionHelper*>& dirtyHelpers) override;
    void OnElementAdded(BaseBrickPhysicsRigidElement* element, const Matrix3D& transformation) override;
    void OnElementRemoved(BaseBrickPhysicsRigidElement* element) override;
    void SetGravity(const Vector3* newGravity) override;

    AnimatePhysicsSolver* GetAnimatePart() { return static_cast<SolverInterfacePart<AnimatePhysicsSolver>*>(this); }
    const BasicArray<BaseBrickPhysicsRigidElement*>& GetElements() const { return elements; }
    const Vector3& GetGravity() const { return gravity; }

protected:
    Object& GetSolverObject() override { return *this; }
    u32 AnswerSolverInterface(const InterfaceId& id, void** out) override;
    PhysicsSolverCallback* GetSolverCallback() override { return GetSolverCallbackInterface(); }

private:
    // Whether this is the solver the scene is running at present.
    bool IsActive();

    // Plain pointers that do not keep the elements alive, so an element has to be reported through
    // OnElementRemoved before it goes.
    BasicArray<BaseBrickPhysicsRigidElement*> elements;
    // Kept across Stop, unlike the list.
    Vector3 gravity;
};

} // namespace VARO
