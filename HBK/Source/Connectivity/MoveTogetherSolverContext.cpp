/*
 * Notes where the scene's elements stand when a solver starts and, once the solver stops with an
 * accepted result, has the scene commit the moves. The scene is handed this object, so it can read
 * the snapshot OnStart took.
 */
#include "Connectivity/MoveTogetherSolverContext.h"

#include "Connectivity/Scene.h"

namespace VARO {

MoveTogetherSolverContext::MoveTogetherSolverContext(Scene* owner) : scene(owner) {}

u32 MoveTogetherSolverContext::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<PhysicsSolverCallback>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 MoveTogetherSolverContext::AddRef()
{
    return references.Increment();
}

u32 MoveTogetherSolverContext::Release()
{
    // Copied first, as delete takes the counter away too.
    const u32 count = references.Decrement();
    if (count == 0)
        delete this;
    return count;
}

void MoveTogetherSolverContext::OnStart(PhysicsSolver* /*solver*/)
{
    scene->GetAllElementTransformations(snapshot);
}

void MoveTogetherSolverContext::OnStopping(bool* /*accept*/) {}

void MoveTogetherSolverContext::OnStopped(bool* accept)
{
    if (*accept)
        scene->CommitSolverMoves(this, accept);
}

void MoveTogetherSolverContext::OnStep(float /*timeStep*/) {}

} // namespace VARO
