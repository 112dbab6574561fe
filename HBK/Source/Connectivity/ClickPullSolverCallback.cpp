/*
 * Keeps the single grab of a click pull and links it to the anchor solver. AddAnchor has the
 * solver create its anchor and wraps it in an Anchor, which PickAll then feeds with pointer rays
 * and OnStep with time steps. GetStatus and GetConnections read the first entry of the list.
 * OnAnchorRemoved takes the wrapper out again, after which a new grab can be added.
 */
#include "Connectivity/ClickPullSolverCallback.h"

#include "Connectivity/ClickPullSolverCallbackAnchor.h"
#include "Connectivity/RigidElement.h"
#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

ClickPullSolverCallback::ClickPullSolverCallback(Scene* owner) : PullSolverCallback(owner) {}

ClickPullSolverCallback::~ClickPullSolverCallback() = default;

AnchorPhysicsSolverAnchor* ClickPullSolverCallback::AddAnchor(
    BaseBrickPhysicsRigidElement* body, const Matrix3D& attachFrame, const Matrix3D& targetFrame,
    u32 bodyCount, BaseBrickPhysicsRigidElement* const* bodies, const Vector3& rayOrigin,
    const Vector3& rayDirection, PrimitiveElement* /*element*/, const Vector3& grabPoint)
{
    // One grab per pull.
    if (!anchors.IsEmpty())
        return nullptr;
    const InterfacePointer<AnchorPhysicsSolver> anchorSolver = GetAnchorSolver();
    if (!anchorSolver)
        return nullptr;
    AnchorPhysicsSolverAnchor* solverAnchor =
        anchorSolver->AddAnchor(body, attachFrame, targetFrame, bodyCount, bodies);
    // The wrapper already picks along the ray in its constructor, so the solver anchor's target
    // may have moved by the time it is returned.
    if (solverAnchor)
        anchors.Append(
            Make<Anchor>(scene, solverAnchor, rayOrigin, rayDirection, grabPoint));
    return solverAnchor;
}

void ClickPullSolverCallback::PickAll(const Vector3& rayOrigin, const Vector3& rayDirection)
{
    // The copy holds references of its own, so an entry that OnAnchorRemoved erases during the
    // loop stays alive and the iteration is not disturbed.
    const BasicArray<RefPointer<Anchor>> picking = anchors;
    for (const RefPointer<Anchor>& anchor : picking)
        anchor->Pick(rayOrigin, rayDirection);
}

u32 ClickPullSolverCallback::GetStatus() const
{
    if (anchors.IsEmpty())
        return AnchorPhysicsSolverAnchor::AtRest;
    // A brick that could not go in where the pointer is has not reached anything: a
    // release puts it back.
    const u32 state = anchors[0]->GetSolverAnchor()->GetState();
    if (state == AnchorPhysicsSolverAnchor::Reached && anchors[0]->HasGivenUp())
        return AnchorPhysicsSolverAnchor::AtRest;
    return state;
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
        // An owner met twice is passed on once, and bodies without an owner are left out.
        if (bodies[i] && bodies[i]->GetOwner())
            rigids.AppendUnique(static_cast<RigidElement*>(bodies[i]->GetOwner()));
    }
    return scene->GetConnectionsAt(rigids, result);
}

void ClickPullSolverCallback::OnStopping(bool* /*accept*/) {}

void ClickPullSolverCallback::OnStep(float timeStep)
{
    // Copied for the same reason as in PickAll.
    const BasicArray<RefPointer<Anchor>> stepped = anchors;
    for (const RefPointer<Anchor>& anchor : stepped)
        anchor->Step(timeStep);
}

void ClickPullSolverCallback::OnAnchorAdded(AnchorPhysicsSolverAnchor* /*anchor*/) {}

void ClickPullSolverCallback::OnAnchorRemoved(AnchorPhysicsSolverAnchor* anchor)
{
    for (u32 i = 0; i < anchors.GetSize(); ++i)
    {
        // Matched by the solver's pointer; an anchor that is not in the list changes nothing.
        if (anchors[i]->GetSolverAnchor() == anchor)
        {
            anchors.Erase(i);
            return;
        }
    }
}

void ClickPullSolverCallback::OnTargetChanged(AnchorPhysicsSolverAnchor* /*anchor*/) {}

} // namespace VARO
