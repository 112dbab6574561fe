#include "Connectivity/ClickPullSolverCallback.h"

#include "Connectivity/ClickPullSolverCallbackAnchor.h"
#include "Connectivity/RigidElement.h"
#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

ClickPullSolverCallback::ClickPullSolverCallback(Scene* owner) : scene(owner) {}

ClickPullSolverCallback::~ClickPullSolverCallback() = default;

AnchorPhysicsSolverAnchor* ClickPullSolverCallback::AddAnchor(
    BaseBrickPhysicsRigidElement* body, const Matrix3D& attachFrame, const Matrix3D& targetFrame, u32 bodyCount,
    BaseBrickPhysicsRigidElement* const* bodies, const Vector3& rayOrigin, const Vector3& rayDirection,
    PrimitiveElement* /*element*/, const Vector3& grabPoint)
{
    // One grab per pull.
    if (!solver || !anchors.IsEmpty())
        return nullptr;
    void* answer = nullptr;
    if (solver->QueryInterface(AnchorPhysicsSolver::GetInterfaceId(), &answer) != InterfaceResult::Ok || !answer)
        return nullptr;
    auto anchorSolver = InterfacePointer<AnchorPhysicsSolver>::Adopt(static_cast<AnchorPhysicsSolver*>(answer));
    AnchorPhysicsSolverAnchor* solverAnchor =
        anchorSolver->AddAnchor(body, attachFrame, targetFrame, bodyCount, bodies);
    if (solverAnchor)
        anchors.Append(RefPointer<Anchor>(new Anchor(scene, solverAnchor, rayOrigin, rayDirection, grabPoint)));
    return solverAnchor;
}

void ClickPullSolverCallback::PickAll(const Vector3& rayOrigin, const Vector3& rayDirection)
{
    const BasicArray<RefPointer<Anchor>> picking = anchors;
    for (const RefPointer<Anchor>& anchor : picking)
        anchor->Pick(rayOrigin, rayDirection);
}

u32 ClickPullSolverCallback::GetStatus() const
{
    if (anchors.IsEmpty())
        return AnchorPhysicsSolverAnchor::AtRest;
    return anchors[0]->GetSolverAnchor()->GetState();
}

bool ClickPullSolverCallback::GetConnections(Scene::ConnectionResult& result) const
{
    if (anchors.IsEmpty())
        return false;
    AnchorPhysicsSolverAnchor* solverAnchor = anchors[0]->GetSolverAnchor();
    const u32 count = solverAnchor->GetElementCount();
    BaseBrickPhysicsRigidElement* const* bodies = solverAnchor->GetElements();
    BasicArray<RigidElement*> rigids;
    for (u32 i = 0; bodies && i < count; ++i)
    {
        if (bodies[i] && bodies[i]->GetOwner())
            rigids.AppendUnique(static_cast<RigidElement*>(bodies[i]->GetOwner()));
    }
    return scene->GetConnectionsAt(rigids, result);
}

u32 ClickPullSolverCallback::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<AnchorPhysicsSolverCallback>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 ClickPullSolverCallback::AddRef()
{
    return references.Increment();
}

u32 ClickPullSolverCallback::Release()
{
    const u32 count = references.Decrement();
    if (count == 0)
        delete this;
    return count;
}

void ClickPullSolverCallback::OnStart(PhysicsSolver* startedSolver)
{
    solver = startedSolver;
}

void ClickPullSolverCallback::OnStopping(bool* /*accept*/) {}

void ClickPullSolverCallback::OnStopped(bool* /*accept*/)
{
    // The solver goes away now; no anchor may be added to it afterwards.
    solver = nullptr;
}

void ClickPullSolverCallback::OnStep(float timeStep)
{
    const BasicArray<RefPointer<Anchor>> stepped = anchors;
    for (const RefPointer<Anchor>& anchor : stepped)
        anchor->Step(timeStep);
}

void ClickPullSolverCallback::OnAnchorAdded(AnchorPhysicsSolverAnchor* /*anchor*/) {}

void ClickPullSolverCallback::OnAnchorRemoved(AnchorPhysicsSolverAnchor* anchor)
{
    for (u32 i = 0; i < anchors.GetSize(); ++i)
    {
        if (anchors[i]->GetSolverAnchor() == anchor)
        {
            anchors.Erase(i);
            return;
        }
    }
}

void ClickPullSolverCallback::OnTargetChanged(AnchorPhysicsSolverAnchor* /*anchor*/) {}

} // namespace VARO
