/*
 * Keeps one Anchor for each anchor the physics solver reports and passes the solver's events on to
 * it. AddAnchor only asks the solver; the Anchor itself is made in OnAnchorAdded, stepped by
 * OnStep, re-aimed by OnTargetChanged and dropped by OnAnchorRemoved or OnStopping. The solver
 * anchor's pointer ties the two together, and FindAnchor searches by it.
 */
#include "Connectivity/StringPullSolverCallback.h"

#include "Connectivity/StringPullSolverCallbackAnchor.h"
#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

StringPullSolverCallback::StringPullSolverCallback(Scene* owner) : PullSolverCallback(owner) {}

StringPullSolverCallback::~StringPullSolverCallback() = default;

AnchorPhysicsSolverAnchor* StringPullSolverCallback::AddAnchor(BaseBrickPhysicsRigidElement* body,
                                                               const Matrix3D& attachFrame,
                                                               const Matrix3D& targetFrame, u32 bodyCount,
                                                               BaseBrickPhysicsRigidElement* const* bodies)
{
    const InterfacePointer<AnchorPhysicsSolver> anchorSolver = GetAnchorSolver();
    if (!anchorSolver)
        return nullptr;
    // The solver tells OnAnchorAdded, which makes the string's Anchor.
    return anchorSolver->AddAnchor(body, attachFrame, targetFrame, bodyCount, bodies);
}

void StringPullSolverCallback::OnStopping(bool* /*accept*/)
{
    anchors.Clear();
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
    anchors.Append(Make<Anchor>(scene, anchor));
}

// An anchor that is not in the list is ignored, as for one removed after OnStopping has emptied
// it.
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
        // The counted copy keeps the Anchor alive through PickTarget, which steps it and so may
        // have it dropped from the list.
        const RefPointer<Anchor> picking = anchors[static_cast<u32>(index)];
        picking->PickTarget();
    }
}

// Compares pointers only; -1 means that no Anchor stands for it, so callers test the sign before
// casting to u32.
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
