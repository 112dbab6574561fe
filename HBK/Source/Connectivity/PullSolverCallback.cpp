/*
 * Carries the reference count of a solver callback, remembers the solver between its start and
 * stop, and leads from an anchor back to the rigid element it holds. The solver is kept as a plain
 * pointer without a reference, so it may be used only until the stop is reported.
 */
#include "Connectivity/PullSolverCallback.h"

#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"

namespace VARO {

u32 PullSolverCallback::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<AnchorPhysicsSolverCallback>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 PullSolverCallback::AddRef()
{
    return references.Increment();
}

u32 PullSolverCallback::Release()
{
    // The count is copied first, because no member may be read once the object has deleted itself.
    const u32 count = references.Decrement();
    if (count == 0)
        delete this;
    return count;
}

void PullSolverCallback::OnStart(PhysicsSolver* startedSolver)
{
    solver = startedSolver;
}

void PullSolverCallback::OnStopped(bool* /*accept*/)
{
    solver = nullptr;
}

InterfacePointer<AnchorPhysicsSolver> PullSolverCallback::GetAnchorSolver() const
{
    if (!solver)
        return {};
    void* answer = nullptr;
    if (solver->QueryInterface(AnchorPhysicsSolver::GetInterfaceId(), &answer) != InterfaceResult::Ok ||
        !answer)
        return {};
    // The query hands over a reference, which is adopted without counting it again.
    return InterfacePointer<AnchorPhysicsSolver>::Adopt(static_cast<AnchorPhysicsSolver*>(answer));
}

RigidElement* PullSolverCallback::GetAnchoredRigidElement(AnchorPhysicsSolverAnchor* anchor)
{
    BaseBrickPhysicsRigidElement* body = anchor->GetElement();
    // The cast is unchecked and relies on a RigidElement being the body's owner.
    return body ? static_cast<RigidElement*>(body->GetOwner()) : nullptr;
}

bool PullSolverCallback::IsOnAnchoredBody(const PrimitiveElement* element, AnchorPhysicsSolverAnchor* anchor)
{
    const PrimitiveRigidElement* group = element->GetPrimitiveRigidElement();
    const RigidElement* rigid = group ? group->GetRigidElement() : nullptr;
    // An element in no rigid element also gives true, and so is ruled out as a target.
    return !rigid || rigid->GetPhysicsElement() == anchor->GetElement();
}

} // namespace VARO
