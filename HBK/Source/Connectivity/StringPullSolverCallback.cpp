#include "Connectivity/StringPullSolverCallback.h"

#include "Connectivity/StringPullSolverCallbackAnchor.h"
#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

StringPullSolverCallback::StringPullSolverCallback(Scene* owner) : scene(owner) {}

StringPullSolverCallback::~StringPullSolverCallback() = default;

AnchorPhysicsSolverAnchor* StringPullSolverCallback::AddAnchor(BaseBrickPhysicsRigidElement* body,
                                                               const Matrix3D& attachFrame,
                                                               const Matrix3D& targetFrame, u32 bodyCount,
                                                               BaseBrickPhysicsRigidElement* const* bodies)
{
    if (!solver)
        return nullptr;
    void* answer = nullptr;
    if (solver->QueryInterface(AnchorPhysicsSolver::GetInterfaceId(), &answer) != InterfaceResult::Ok || !answer)
        return nullptr;
    auto anchorSolver = InterfacePointer<AnchorPhysicsSolver>::Adopt(static_cast<AnchorPhysicsSolver*>(answer));
    // The solver tells OnAnchorAdded, which makes the string's Anchor.
    return anchorSolver->AddAnchor(body, attachFrame, targetFrame, bodyCount, bodies);
}

u32 StringPullSolverCallback::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<AnchorPhysicsSolverCallback>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 StringPullSolverCallback::AddRef()
{
    return references.Increment();
}

u32 StringPullSolverCallback::Release()
{
    const u32 count = references.Decrement();
    if (count == 0)
        delete this;
    return count;
}

void StringPullSolverCallback::OnStart(PhysicsSolver* startedSolver)
{
    solver = startedSolver;
}

void StringPullSolverCallback::OnStopping(bool* /*accept*/)
{
    anchors.Clear();
}

void StringPullSolverCallback::OnStopped(bool* /*accept*/)
{
    // The solver goes away now; no anchor may be added to it afterwards.
    solver = nullptr;
}

void StringPullSolverCallback::OnStep(float timeStep)
{
    // A step may drop anchors; the ones being stepped stay alive meanwhile.
    const BasicArray<RefPointer<Anchor>> stepped = anchors;
    for (const RefPointer<Anchor>& anchor : stepped)
        anchor->Step(timeStep);
}

void StringPullSolverCallback::OnAnchorAdded(AnchorPhysicsSolverAnchor* anchor)
{
    anchors.Append(RefPointer<Anchor>(new Anchor(scene, anchor)));
}

void StringPullSolverCallback::OnAnchorRemoved(AnchorPhysicsSolverAnchor* anchor)
{
    const s32 index = FindAnchor(anchor);
    if (index >= 0)
        anchors.Erase(static_cast<u32>(index));
}

void StringPullSolverCallback::OnTargetChanged(AnchorPhysicsSolverAnchor* anchor)
{
    const s32 index = FindAnchor(anchor);
    if (index >= 0)
    {
        const RefPointer<Anchor> picking = anchors[static_cast<u32>(index)];
        picking->PickTarget();
    }
}

s32 StringPullSolverCallback::FindAnchor(const AnchorPhysicsSolverAnchor* anchor) const
{
    for (u32 i = 0; i < anchors.GetSize(); ++i)
    {
        if (anchors[i]->GetSolverAnchor() == anchor)
            return static_cast<s32>(i);
    }
    return -1;
}

} // namespace VARO
