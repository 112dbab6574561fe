/*
 * Runs a free fall of a list of elements in the scene. Start gives the scene its gravity and sets
 * the elements in motion, each StepSimulation advances the physics and copies the resulting poses
 * back into the elements, and Stop takes gravity away and freezes them. The list may change in
 * between through OnElementAdded and OnElementRemoved.
 */
#include "PhysicsInterfaces/BaseBrickPhysicsAnimatingSolver.h"

#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

namespace VARO {

const Vector3& BaseBrickPhysicsAnimatingSolver::GetDefaultGravity()
{
    // Earth's pull in metres per second squared, with y pointing up.
    static const Vector3 gravity(0.0f, -9.82f, 0.0f);
    return gravity;
}

BaseBrickPhysicsAnimatingSolver::BaseBrickPhysicsAnimatingSolver(BaseBrickPhysicsScene* scene,
                                                                 BasicArray<BaseBrickPhysicsRigidElement*> falling)
    : BaseBrickPhysicsSimulationSolver(scene, nullptr), elements(std::move(falling)), gravity(GetDefaultGravity())
{
}

u32 BaseBrickPhysicsAnimatingSolver::AnswerSolverInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<AnimatePhysicsSolver>(id, GetAnimatePart(), out))
        return InterfaceResult::Ok;
    if (AnswerInterface<PhysicsSolver>(id, GetPhysicsSolverPart(), out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

void BaseBrickPhysicsAnimatingSolver::Start()
{
    BaseBrickPhysicsScene* scene = GetSimulationScene();
    scene->SetGravity(gravity);
    for (BaseBrickPhysicsRigidElement* element : elements)
        scene->EnableElementMotion(element);
}

void BaseBrickPhysicsAnimatingSolver::Stop(bool* /*accept*/)
{
    BaseBrickPhysicsScene* scene = GetSimulationScene();
    scene->SetGravity(Vector3());
    for (BaseBrickPhysicsRigidElement* element : elements)
        scene->FreezeElement(element);
    // The list is gone after a stop, so starting again moves nothing until elements are added.
    elements.Clear();
}

u32 BaseBrickPhysicsAnimatingSolver::StepSimulation(float timeStep)
{
    GetSimulationScene()->StepPhysics(timeStep);
    for (BaseBrickPhysicsRigidElement* element : elements)
    {
        Matrix3D pose;
        element->ReadTransformation(&pose);
        element->SetTransformation(pose);
    }
    // A fall has no goal to reach, so the solver never reports an end by itself.
    return SolverStatus::Running;
}

void BaseBrickPhysicsAnimatingSolver::OnStructureChanged(
    const BasicArray<BaseBrickPhysicsRigidElement*>& dirtyElements,
    const BasicArray<BaseBrickPhysicsConnectionHelper*>& /*dirtyHelpers*/)
{
    for (BaseBrickPhysicsRigidElement* element : dirtyElements)
    {
        // Changed elements that are not in the list are left alone.
        if (elements.Contains(element))
            GetSimulationScene()->EnableElementMotion(element);
    }
}

void BaseBrickPhysicsAnimatingSolver::OnElementAdded(BaseBrickPhysicsRigidElement* element,
                                                     const Matrix3D& /*transformation*/)
{
    // Only listed here; its motion is enabled by OnStructureChanged once it is among the dirty
    // elements, or by Start.
    elements.Append(element);
}

void BaseBrickPhysicsAnimatingSolver::OnElementRemoved(BaseBrickPhysicsRigidElement* element)
{
    // Frozen first, since Stop no longer reaches it once it is off the list.
    GetSimulationScene()->FreezeElement(element);
    elements.RemoveUnordered(element);
}

void BaseBrickPhysicsAnimatingSolver::SetGravity(const Vector3* newGravity)
{
    if (!newGravity)
        return;
    gravity = *newGravity;
    // While another solver is active, the scene's gravity is left alone and the new value waits
    // for Start.
    if (IsActive())
        GetSimulationScene()->SetGravity(gravity);
}

bool BaseBrickPhysicsAnimatingSolver::IsActive()
{
    return GetSimulationScene()->GetActiveSolver() == GetPhysicsSolverPart();
}

} // namespace VARO
